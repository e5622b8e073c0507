/*
 * Builds the benchmark scene deterministically: a flat floor, boxes at random spots and spawn
 * points picked clear of them. One generator with a fixed seed feeds every draw, so the order and
 * number of draws decide the layout, and changing either moves whatever is drawn later. Spawn
 * points come last, so a larger count keeps the boxes and the earlier points.
 */
#include "bench/arena/benchmark_arena.h"

#include <algorithm>
#include <cmath>

namespace arena::bench {

double ArenaGenerator::Next() {
    constexpr std::uint64_t kModulus = std::uint64_t{1} << 31;
    // The 64-bit state keeps the product from overflowing; from seed 12345 the first new state is
    // 1406932606, giving about 0.655.
    state_ = (state_ * 1103515245u + 12345u) % kModulus;
    return static_cast<double>(state_) / static_cast<double>(kModulus);
}

float FootprintDistance(const ArenaBox& box, Vector3 p) {
    float dx = std::max(std::fabs(p.x - box.centre.x) - box.halfExtents.x, 0.0f);
    float dz = std::max(std::fabs(p.z - box.centre.z) - box.halfExtents.z, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

BenchmarkArena MakeBenchmarkArena(int spawnCount) {
    BenchmarkArena arena;
    float half = kArenaFloorSize * 0.5f;
    arena.floor = {{0.0f, -kArenaFloorThickness * 0.5f, 0.0f},
                   {half, kArenaFloorThickness * 0.5f, half}};

    ArenaGenerator gen;
    arena.boxes.reserve(kArenaBoxCount);
    for (int i = 0; i < kArenaBoxCount; ++i) {
        float sizeX = static_cast<float>(1.0 + 3.0 * gen.Next());
        float sizeZ = static_cast<float>(1.0 + 3.0 * gen.Next());
        float x = static_cast<float>(-45.0 + 90.0 * gen.Next());
        float z = static_cast<float>(-45.0 + 90.0 * gen.Next());
        arena.boxes.push_back(
            {{x, kArenaBoxHeight * 0.5f, z}, {sizeX * 0.5f, kArenaBoxHeight * 0.5f, sizeZ * 0.5f}});
    }

    arena.spawnPoints.reserve(static_cast<std::size_t>(std::max(spawnCount, 0)));
    for (int i = 0; i < spawnCount; ++i) {
        Vector3 p;
        bool clear = false;
        // Redraws until no box is nearer than the clearance; a rejected try still uses up two
        // draws, x first, since braces evaluate left to right.
        while (!clear) {
            p = {static_cast<float>(-45.0 + 90.0 * gen.Next()), 0.0f,
                 static_cast<float>(-45.0 + 90.0 * gen.Next())};
            clear = std::none_of(arena.boxes.begin(), arena.boxes.end(), [&](const ArenaBox& b) {
                return FootprintDistance(b, p) < kArenaSpawnClearance;
            });
        }
        arena.spawnPoints.push_back(p);
    }
    return arena;
}

Vector3 BenchmarkTarget(float t) {
    return {35.0f * std::sin(0.21f * t), 0.0f, 35.0f * std::sin(0.13f * t + 1.0f)};
}

}  // namespace arena::bench
