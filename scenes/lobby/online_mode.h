#pragma once

#include <string>

namespace arena {
class World;
}

namespace arena::scenes {

// Points the world's networking layer at a room service ("host:port") and switches the game
// to room play, for the apps' --online (the window and the headless runner alike). The application
// key comes from the settings (ARENA_APP_KEY).
bool GoOnline(World& world, const std::string& hostPort, std::string* error);

}  // namespace arena::scenes
