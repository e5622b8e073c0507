#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena {
class Text3D;
}

namespace arena::game {

// One seat: taken or free, with a 3D label on it or below it that shows while it is taken.
class KumbraTestDuduk : public Component {
public:
    Ref<Text3D> Teks;
    bool UdahKeIsiBosKuh = false;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace arena::game
