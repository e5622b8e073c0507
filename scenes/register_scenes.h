#pragma once

namespace arena {
class World;
}

namespace arena::scenes {

// Registers every scene and template of the game on a world. Each scene file adds its own
// Register function here.
void RegisterScenes(World& world);

}  // namespace arena::scenes
