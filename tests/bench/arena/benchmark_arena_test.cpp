/*
 * Holds the generated benchmark arena and its moving target to fixed numbers, so that a change in
 * the generator's arithmetic or order of draws fails here. The argument of MakeBenchmarkArena is
 * the number of spawn points; the boxes are there even when it is zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bench/arena/benchmark_arena.h"

namespace arena::bench {
namespace {

TEST(BenchmarkArena, BoxesFollowTheStatedGenerator) {
    BenchmarkArena arena = MakeBenchmarkArena(0);
    ASSERT_EQ(arena.boxes.size(), 50u);
    // The first and last boxes, worked out by hand from seed 12345.
    struct Expected {
        std::size_t index;
        float sizeX, sizeZ, x, z;
    } expected[] = {{0, 2.96546f, 1.91444f, 15.74646f, -35.39084f},
                    {49, 3.28920f, 1.45506f, 31.40336f, 42.34404f}};
    for (const Expected& e : expected) {
        const ArenaBox& b = arena.boxes[e.index];
        // The table holds full sizes and the arena half extents: 2.96546 wide is stored as
        // 1.48273.
        EXPECT_NEAR(b.halfExtents.x * 2, e.sizeX, 1e-4f);
        EXPECT_NEAR(b.halfExtents.z * 2, e.sizeZ, 1e-4f);
        EXPECT_NEAR(b.centre.x, e.x, 1e-4f);
        EXPECT_NEAR(b.centre.z, e.z, 1e-4f);
        EXPECT_FLOAT_EQ(b.centre.y - b.halfExtents.y, 0.0f);  // standing on the floor
        EXPECT_FLOAT_EQ(b.halfExtents.y * 2, kArenaBoxHeight);
    }
    EXPECT_FLOAT_EQ(arena.floor.centre.y + arena.floor.halfExtents.y, 0.0f);
    EXPECT_FLOAT_EQ(arena.floor.halfExtents.x * 2, 100.0f);
}

TEST(BenchmarkArena, SpawnPointsKeepClearOfEveryBoxAndExtendTheSameSequence) {
    BenchmarkArena small = MakeBenchmarkArena(60);
    BenchmarkArena large = MakeBenchmarkArena(240);
    ASSERT_EQ(large.spawnPoints.size(), 240u);
    for (std::size_t i = 0; i < large.spawnPoints.size(); ++i) {
        Vector3 p = large.spawnPoints[i];
        // Exact equality, not nearness: asking for 240 points must leave the first 60 as they
        // were.
        if (i < small.spawnPoints.size()) {
            EXPECT_EQ(p, small.spawnPoints[i]);
        }
        EXPECT_LE(std::fabs(p.x), 45.0f);
        EXPECT_LE(std::fabs(p.z), 45.0f);
        for (const ArenaBox& b : large.boxes) {
            ASSERT_GE(FootprintDistance(b, p), kArenaSpawnClearance) << i;
        }
    }
}

TEST(BenchmarkArena, TargetFollowsItsPath) {
    Vector3 start = BenchmarkTarget(0);
    EXPECT_NEAR(start.x, 0.0f, 1e-5f);
    EXPECT_NEAR(start.z, 35.0f * std::sin(1.0f), 1e-4f);
    Vector3 later = BenchmarkTarget(10);
    // The two times agree with angles of 0.21t for x and 1 + 0.13t for z: at t = 10 they are 2.1
    // and 2.3, which puts the target near (30.2, 26.1).
    EXPECT_NEAR(later.x, 35.0f * std::sin(2.1f), 1e-4f);
    EXPECT_NEAR(later.z, 35.0f * std::sin(2.3f), 1e-4f);
}

}  // namespace
}  // namespace arena::bench
