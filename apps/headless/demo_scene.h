#pragma once

namespace arena {
class World;
// A small scene that exercises the engine until the game's own scenes exist.
void RegisterDemoScene(World& world);
}  // namespace arena
