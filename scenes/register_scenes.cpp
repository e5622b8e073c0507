#include "scenes/register_scenes.h"

#include "scenes/lobby/lobby_scenes.h"

namespace arena::scenes {

void RegisterScenes(World& world) {
    RegisterLobbyScenes(world);
}

}  // namespace arena::scenes
