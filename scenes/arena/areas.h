#pragma once

#include <cstdint>

namespace arena {
class World;
}

namespace arena::scenes {

// The pick-up areas by the names SpawnerAktivator looks for, and the enemy area.
inline constexpr const char* kSpawnerGem = "SpawnerGem";
inline constexpr const char* kSpawnerPeluru = "SpawnerPeluru";
inline constexpr const char* kSpawnerDarah = "SpawnerDarah";
inline constexpr const char* kSpawnerMusuhArea = "SpawnerMusuhArea";
// SpawnerAktivator's own scene id in a room: the word to prune travels on it.
inline constexpr std::uint32_t kSceneIdSpawnerAktivator = 102;

// The three pick-up areas with their SpawnerAktivator, and an area that keeps a pair of
// enemies in the arena's west end. Pick-up templates and enemy templates must be registered.
void BuildAreaSpawners(World& world);

// The seats against the east wall, tagged "Enemy" like the seats they are, each with a label
// that shows while it is taken, and a walker that goes to a free one.
void BuildSeatCorner(World& world);

}  // namespace arena::scenes
