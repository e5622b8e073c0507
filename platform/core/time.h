#pragma once

#include <cstdint>

namespace arena {

// The clocks of one world. Game time obeys the time scale; real time does not.
struct Time {
    float deltaTime = 0.0f;          // this frame's game time step (scaled)
    float unscaledDeltaTime = 0.0f;  // this frame's real time step
    double time = 0.0;               // game time since the world started
    double realtime = 0.0;           // real time since the world started
    float timeScale = 1.0f;          // 0 pauses game time
    float fixedDeltaTime = 1.0f / 60.0f;
    int maxFixedStepsPerFrame = 8;
    std::int64_t frameCount = 0;
};

}  // namespace arena
