#pragma once

// The road into a room that a run takes, shared by the room tests and the room benchmark.

#include <functional>
#include <string>
#include <string_view>

#include "game/arena/stored_profile.h"
#include "game/player/spawn_char.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"
#include "platform/ui/dropdown.h"
#include "scenes/arena/game_online.h"
#include "scenes/game_world.h"
#include "scenes/lobby/lobby_scenes.h"

namespace arena::testing {

// What the menu leaves for play in a room: the game's world (its store in memory), the online
// switch on, and `name`, unless empty, saved as the player's name.
inline void SetUpRoomPlayer(World& world, const std::string& name) {
    scenes::SetUpGameWorld(world, {.inMemoryStore = true});
    game::SpawnChar::Offline.In(world) = false;  // the menu's online switch
    if (!name.empty())
        game::profile::SetSavedNama(world.GetSystem<store::StoreSystem>()->Store(), name);
}

// From the connect scene to the lobby, where `skin` is chosen before the lobby joins or makes a
// room and loads the arena. `frame` steps every game with the service between them. False when
// a stage has not come after `maxFrames` frames.
inline bool EnterThroughLobby(World& world, int skin, const std::function<void()>& frame,
                              int maxFrames = 600) {
    auto reach = [&](std::string_view scene) {
        for (int i = 0; i < maxFrames && world.SceneName() != scene; ++i) frame();
        return world.SceneName() == scene;
    };
    if (!world.LoadSceneNow(scenes::kConnectScene) || !reach(scenes::kLobbyScene)) return false;
    if (SceneObject* d = world.Find("DropDownSkin")) d->GetComponent<Dropdown>()->SetValue(skin);
    return reach(scenes::kGameOnlineScene);
}

}  // namespace arena::testing
