/*
 * Hands one world to the menu, lobby, online game and tap arena Register functions in turn, making
 * their scenes available there.
 */
#include "scenes/register_scenes.h"

#include "scenes/arena/game_online.h"
#include "scenes/lobby/lobby_scenes.h"
#include "scenes/menu/main_menu.h"
#include "scenes/tap_arena/tap_arena.h"

namespace arena::scenes {

void RegisterScenes(World& world) {
    RegisterMainMenu(world);
    RegisterLobbyScenes(world);
    RegisterGameOnline(world);
    RegisterTapArena(world);
}

}  // namespace arena::scenes
