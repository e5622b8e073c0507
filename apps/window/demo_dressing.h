#pragma once

#include "platform/core/system.h"

namespace arena {

// Gives the headless demo scene's objects something to look at (the floor, the walker, its
// markers) until the game's own scenes carry their mesh renderers.
class DemoDressing final : public System {
public:
    void OnLateFrame(World& world, float dt) override;
    void OnSceneLoaded(World& world) override { OnLateFrame(world, 0.0f); }
};

}  // namespace arena
