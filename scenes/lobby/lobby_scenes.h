#pragma once

namespace arena {
class SceneObject;
class World;
}  // namespace arena

namespace arena::game {
class PenjagaKoneksi;
}

namespace arena::scenes {

inline constexpr const char* kConnectScene = "Connecting";
inline constexpr const char* kLobbyScene = "JoinRoom";
// How long the connect and lobby scenes wait on the room service before they give up.
inline constexpr float kBatasTungguKoneksi = 12.0f;

// The scene the menu opens for online play (it connects) and the lobby that joins or
// creates a room.
void RegisterLobbyScenes(World& world);

// The notice over `canvas` that tells a player the room service is lost or does not answer,
// with its button (`tombol`) back to the menu, and the guard that opens it (no time limit
// when `batasTunggu` is 0).
game::PenjagaKoneksi& BuildPenjagaKoneksi(SceneObject& canvas, float batasTunggu,
                                          const char* tombol);

}  // namespace arena::scenes
