#pragma once

#include <string>

#include "game/common/room_path.h"
#include "platform/core/component.h"
#include "platform/core/world_local.h"

namespace arena::game {

// The switch between single-player play and play in a room, and the creation of the
// character when the arena starts.
class SpawnChar : public Component {
public:
    // True for single-player play: the mode switch every subsystem reads through RoomPath.
    static inline WorldLocal<bool>& Offline = RoomPath::Offline;

    std::string Play;  // the character's template, also its networked name

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
};

}  // namespace arena::game
