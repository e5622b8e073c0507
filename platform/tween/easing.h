#pragma once

#include <cstdint>

namespace arena::tween {

// Easing numbers as scene data stores them. Families come in triples ordered in, out, in-out.
enum class Easing : int {
    Default = 0,  // none chosen: the facility's default, out-quad
    Linear = 1,
    InSine = 2,
    OutSine,
    InOutSine,
    InQuad = 5,
    OutQuad,
    InOutQuad,
    InCubic = 8,
    OutCubic,
    InOutCubic,
    InQuart = 11,
    OutQuart,
    InOutQuart,
    InQuint = 14,
    OutQuint,
    InOutQuint,
    InExpo = 17,
    OutExpo,
    InOutExpo,
    InCirc = 20,
    OutCirc,
    InOutCirc,
    InElastic = 23,
    OutElastic,
    InOutElastic,
    InBack = 26,
    OutBack,
    InOutBack,
    InBounce = 29,
    OutBounce,
    InOutBounce,
    Flash = 32,
    InFlash,
    OutFlash,
    InOutFlash,
};

inline constexpr int kEasingCount = 36;

// The curve used for 0 and for any number outside the table. Out-quad starts fast and settles
// without overshoot, which suits bars and pop-ups that name no curve.
inline constexpr Easing kDefaultEasing = Easing::OutQuad;

// Eased progress for t in [0, 1] (t is clamped). Every curve gives 0 at 0 and 1 at 1; elastic
// and back overshoot in between, and the flash curves blink between 0 and 1 (see easing.cpp).
float Ease(int number, float t);
inline float Ease(Easing easing, float t) {
    return Ease(static_cast<int>(easing), t);
}

enum class LoopType : int { Restart = 0, Yoyo = 1, Incremental = 2 };

// Where an endless loop stands after `elapsed` seconds of loops of `duration` seconds each.
struct LoopPhase {
    std::int64_t loop = 0;  // 0 for the first pass
    float t = 0.0f;         // time through this pass, in [0, 1)
    int direction = 1;      // +1 start to end, -1 end to start (odd yoyo passes)
    // The value to feed to Ease: t going forward, 1 - t going back. Incremental passes run
    // forward and shift by `loop` whole spans: value = start + (loop + Ease(progress)) * span.
    float progress = 0.0f;
};

// Restart replays start to end; yoyo alternates directions; incremental always runs forward.
// A non-positive or non-finite duration reads as finished at once (loop 0, t 1), and a negative
// elapsed time reads as the start, so a bad value from scene data never divides by zero.
LoopPhase PhaseAt(float elapsed, float duration, LoopType type);

}  // namespace arena::tween
