#pragma once

#include <memory>

#include "bench/engine/arena_workload.h"

namespace arena {
class World;
class NavSystem;
}  // namespace arena

namespace arena::bench {

// The workload on the engine: a World with the physics and navigation facilities, the arena
// as a registered scene built from templates, every behaviour in components.
class EngineArena {
public:
    explicit EngineArena(int count);
    ~EngineArena();
    EngineArena(const EngineArena&) = delete;
    EngineArena& operator=(const EngineArena&) = delete;

    // False (with a message on stderr) when the scene did not load or bake.
    bool Ready() const { return ready_; }
    void Step();
    World& GetWorld() { return *world_; }
    NavSystem& Nav();
    // Sums the components' counters; meanAgentDistance is measured now.
    ArenaStats Stats() const;

private:
    std::unique_ptr<World> world_;
    bool ready_ = false;
};

}  // namespace arena::bench
