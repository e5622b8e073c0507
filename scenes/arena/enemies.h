#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/ref.h"

namespace arena {
class SceneObject;
class World;
namespace game {
class SpawnerMusuhOnline;
}
}  // namespace arena

namespace arena::scenes {

// Enemy templates, networked by the same names in a room: a quick, frail biter and a slow,
// heavy brute. Both carry the tag "Enemy".
inline constexpr const char* kMusuhCepat = "MusuhCepat";
inline constexpr const char* kMusuhKuat = "MusuhKuat";
// Where an enemy appears, and what is left when its body goes.
inline constexpr const char* kEfekSpawnMusuh = "EfekSpawnMusuh";
inline constexpr const char* kEfekMatiMusuh = "EfekMatiMusuh";
// The damage number over a hit enemy (a pop-up in the world).
inline constexpr const char* kTeksDamageMusuh = "TeksDamageMusuh";
// The tags of the enemies' blows, which the character's damage table matches: the biter's
// bite (used up with the biter) and the brute's punch.
inline constexpr const char* kTagSeranganMusuh = "SeranganMusuh";
inline constexpr const char* kTagSeranganMusuhKuat = "SeranganMusuhKuat";
// Volumes that wake the enemies that touch them.
inline constexpr const char* kTagAktivator = "Aktivator";

// The wave spawner's own scene id in a room: the kill count travels on it.
inline constexpr std::uint32_t kSceneIdSpawnerMusuh = 101;

void RegisterEnemyTemplates(World& world);

// The arena's wave spawner with its levels, at the given spawn points.
game::SpawnerMusuhOnline& BuildWaveSpawner(World& world, std::vector<Ref<SceneObject>> points);
// The enemies' spawn points of the arena, near its walls (the last one is never drawn).
std::vector<Ref<SceneObject>> BuildEnemySpawnPoints(World& world);

}  // namespace arena::scenes
