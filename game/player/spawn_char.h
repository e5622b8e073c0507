#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/world_local.h"

namespace arena::game {

// The switch between single-player play and play in a room, and the creation of the
// character when the arena starts.
class SpawnChar : public Component {
public:
    // True for single-player play. Written by the menu's online switch; survives scene loads.
    static inline WorldLocal<bool> Offline{true};

    // The room path of the arena: the switch says room and a session is in one. Anything else
    // acts locally, as a room message would with nobody to tell.
    static bool DalamRoom(World& world);

    std::string Play;  // the character's template, also its networked name

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
};

}  // namespace arena::game
