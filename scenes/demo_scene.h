#pragma once

namespace arena {
class World;
}

namespace arena::scenes {

// A small scene that exercises the engine until the game's own scenes exist.
void RegisterDemoScene(World& world);

}  // namespace arena::scenes
