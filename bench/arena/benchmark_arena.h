#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/vector.h"

namespace arena::bench {

// The shared benchmark arena: a 100 x 100 floor whose top is at y = 0 and 50 axis-aligned
// boxes 2 m high standing on it, with spawn points clear of the boxes. Physics, navigation
// and whole-engine benchmarks build the same scene from it so their figures compare.
struct ArenaBox {
    Vector3 centre;
    Vector3 halfExtents;
};

struct BenchmarkArena {
    ArenaBox floor;
    std::vector<ArenaBox> boxes;
    std::vector<Vector3> spawnPoints;  // on the floor (y = 0)
};

inline constexpr std::uint32_t kArenaSeed = 12345;
inline constexpr int kArenaBoxCount = 50;
inline constexpr float kArenaBoxHeight = 2.0f;
inline constexpr float kArenaFloorSize = 100.0f;
inline constexpr float kArenaFloorThickness = 1.0f;
// Spawn points keep at least this far from every box's footprint.
inline constexpr float kArenaSpawnClearance = 1.0f;

// The arena's generator: s = (s * 1103515245 + 12345) mod 2^31, each draw giving s / 2^31.
class ArenaGenerator {
public:
    explicit ArenaGenerator(std::uint32_t seed = kArenaSeed) : state_(seed) {}
    // Next real in [0, 1).
    double Next();

private:
    std::uint64_t state_;
};

// The boxes (sizes x and z in [1, 4], centres x and z in [-45, 45], drawn in that order per
// box) followed by `spawnCount` spawn points drawn from the same generator.
BenchmarkArena MakeBenchmarkArena(int spawnCount);

// The moving target every benchmark agent chases, at time `t` seconds.
Vector3 BenchmarkTarget(float t);

// Horizontal distance from `p` to the footprint (x-z rectangle) of `box`; 0 inside.
float FootprintDistance(const ArenaBox& box, Vector3 p);

}  // namespace arena::bench
