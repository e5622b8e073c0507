#pragma once

#include <memory>

#include "bench/engine/arena_workload.h"

namespace arena::bench {

// The same workload written straight on the libraries, as a careful programmer would without
// the engine: one btDiscreteDynamicsWorld, one dtCrowd on a mesh baked with the same settings
// (through NavMesh::Bake), contact starts found by diffing Bullet's manifolds, and sensors as
// a query of Bullet's broadphase trees followed by an exact shape test. The yardstick the
// engine side is measured by.
class RawArena {
public:
    explicit RawArena(int count);
    ~RawArena();
    RawArena(const RawArena&) = delete;
    RawArena& operator=(const RawArena&) = delete;

    bool Ready() const;
    void Step();
    ArenaStats Stats() const;
    double BakeMilliseconds() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace arena::bench
