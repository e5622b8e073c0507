#pragma once

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace arena::game {

// A bullet's end: removed after its lifetime, or earlier when a hit asks for it; in a room
// only the player who fired removes it, for everyone.
class SirakAutoDestroy : public Component {
public:
    float Timer = 3.0f;

    void PeluruHancur();

protected:
    void OnEnable() override;

private:
    Routine Auto();
};

}  // namespace arena::game
