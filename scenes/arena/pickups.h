#pragma once

#include "platform/math/vector.h"

namespace arena {
class SceneObject;
class World;
namespace game {
class PlayerControl;
}
}  // namespace arena

namespace arena::scenes {

// Pick-up templates; each carries the tag of the same name, which the character's pick-up
// table matches. In a room they are networked templates that the master client creates.
inline constexpr const char* kKoin = "Koin";
inline constexpr const char* kGem = "Gem";
inline constexpr const char* kBintang = "Bintang";  // score
inline constexpr const char* kDarah = "Darah";      // health: the trigger is a child
inline constexpr const char* kAmunisiPistol = "AmunisiPistol";
inline constexpr const char* kAmunisiSenapan = "AmunisiSenapan";
// Damaging hazards, by tag: spikes that stay, and a fire trap used up by its hit.
inline constexpr const char* kDuri = "Duri";
inline constexpr const char* kApi = "Api";

void RegisterPickUpTemplates(World& world);

// The character's tables: what each pick-up tag pays and what each damaging tag costs.
void AddPickUpTable(game::PlayerControl& pc);
void AddDamageTable(game::PlayerControl& pc);

}  // namespace arena::scenes
