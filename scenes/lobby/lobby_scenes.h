#pragma once

namespace arena {
class World;
}

namespace arena::scenes {

inline constexpr const char* kConnectScene = "Connecting";
inline constexpr const char* kLobbyScene = "JoinRoom";

// The scene the menu opens for online play (it connects) and the lobby that joins or
// creates a room.
void RegisterLobbyScenes(World& world);

}  // namespace arena::scenes
