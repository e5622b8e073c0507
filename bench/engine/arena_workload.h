#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/arena/benchmark_arena.h"
#include "platform/math/vector.h"

namespace arena::bench {

// What the engine side and the raw side both simulate, so their figures compare: N spheres
// steered toward points orbiting the centre, then N capsule agents chasing the benchmark
// target, each with a range sensor, an animator and a little per-frame logic.
inline constexpr float kFrameDt = 1.0f / 60.0f;

inline constexpr float kBallRadius = 0.5f;
inline constexpr float kBallMass = 1.0f;
inline constexpr float kBallSpeed = 5.0f;

inline constexpr float kAgentRadius = 0.4f;
inline constexpr float kAgentHeight = 1.8f;
inline constexpr float kAgentSpeed = 4.0f;
inline constexpr float kSensorRange = 10.0f;

// Each agent's animator: idle and walk loops switched on its speed; a walk loop puts a foot
// down at two moments, each an event the agent's logic counts.
inline constexpr float kWalkAbove = 0.1f;  // m/s
inline constexpr float kIdleLoop = 1.0f;   // s
inline constexpr float kWalkLoop = 0.8f;   // s
inline constexpr float kStepTimes[2] = {0.2f, 0.6f};

// Sphere i's goal at time t: a circle of radius 10 + (i mod 30) about the centre, swept at
// 0.3 rad/s, each sphere starting a golden angle after the last.
inline Vector3 OrbitPoint(int i, float t) {
    float radius = 10.0f + static_cast<float>(i % 30);
    float angle = 0.3f * t + 2.39996f * static_cast<float>(i);
    return {radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
}

// Horizontal velocity toward `goal` at the sphere speed; the vertical part is left to gravity.
inline Vector3 SteerToward(Vector3 position, Vector3 velocity, Vector3 goal) {
    Vector3 d{goal.x - position.x, 0.0f, goal.z - position.z};
    float length = d.Magnitude();
    if (length < 1e-3f) return {0.0f, velocity.y, 0.0f};
    d = d * (kBallSpeed / length);
    return {d.x, velocity.y, d.z};
}

// The spawn points of one run: spheres take the first `count`, agents the next `count`.
struct ArenaLayout {
    BenchmarkArena arena;
    std::vector<Vector3> balls;   // centres, resting on the floor
    std::vector<Vector3> agents;  // feet
};

inline ArenaLayout MakeLayout(int count) {
    ArenaLayout layout;
    layout.arena = MakeBenchmarkArena(2 * count);
    for (int i = 0; i < count; ++i) {
        Vector3 p = layout.arena.spawnPoints[static_cast<std::size_t>(i)];
        layout.balls.push_back({p.x, kBallRadius, p.z});
        layout.agents.push_back(layout.arena.spawnPoints[static_cast<std::size_t>(count + i)]);
    }
    return layout;
}

// What both sides count, to show they did the same work.
struct ArenaStats {
    std::uint64_t contactsBegun = 0;  // collision starts heard by the spheres
    std::uint64_t detections = 0;     // objects seen by all sensors, summed over frames
    std::uint64_t sensorFrames = 0;   // sensor reads, summed over frames
    std::uint64_t nearestFound = 0;   // sensor reads that found something
    std::uint64_t steps = 0;          // walk-loop step events heard by the agents
    float meanAgentDistance = 0.0f;   // from the target, at the end
};

}  // namespace arena::bench
