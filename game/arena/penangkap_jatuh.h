#pragma once

#include "platform/core/component.h"

namespace arena::game {

// The floor of last resort: a trigger volume well below the arena. A character that falls
// into it (past a wall, through a gap) is put back on a spawn point by the copy that acts for
// it, still moving as it was not; an enemy is removed for the room by its master, and its
// spawners count it gone as they count a destroyed one (it is not a kill).
class PenangkapJatuh : public Component {
public:
    int Tertangkap = 0;  // characters and enemies caught by this game's copy

protected:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace arena::game
