#pragma once

namespace arena {
class World;
}

namespace arena::scenes {

// The tap arena's templates: two enemies (a quick one that one touch kills, a slow one of three
// hit points worth more), the hit effect and the spawn-and-vanish puff.
inline constexpr const char* kMusuhKecil = "MusuhKecil";
inline constexpr const char* kMusuhBesar = "MusuhBesar";
inline constexpr const char* kEfekHit = "EfekHit";
inline constexpr const char* kEfekAsap = "EfekAsap";

void RegisterTapArenaTemplates(World& world);

}  // namespace arena::scenes
