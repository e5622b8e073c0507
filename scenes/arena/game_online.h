#pragma once

namespace arena {
class World;
}

namespace arena::scenes {

inline constexpr const char* kGameOnlineScene = "GameOnline";

// Registers the online arena and the templates it uses (character, attack effect, weapons,
// pick-ups and hazards).
void RegisterGameOnline(World& world);

}  // namespace arena::scenes
