#pragma once

#include <string>

namespace arena {
class World;
}

namespace arena::scenes {

// The address of the remote advertisement number: ARENA_REMOTE_NUMBER_URL, or none. The game
// knows no address of its own, so by default it asks nothing of the network.
std::string RemoteNumberUrl();

// The scene's "AmbilDataNama": fetches the remote number on the scene's first frames.
void PlaceRemoteNumber(World& world);

}  // namespace arena::scenes
