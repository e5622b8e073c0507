/*
 * Small scalar helpers for clamping, blending, stepping and wrapping angles in degrees. The angle
 * blend builds on DeltaAngle, which builds on Repeat.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace arena::mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero, so they give 0. The ends may run downward: 2.5 between 10
    // and 0 gives 0.75.
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
// Wraps t into [0, length).
inline float Repeat(float t, float length) {
    // Floor rounds toward minus infinity, so negatives wrap upward: -30 with length 360 gives 330.
    // The clamp catches rounding error, and length must not be zero.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Shortest difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
inline float LerpAngle(float a, float b, float t) {
    // The result isn't wrapped: halfway from 350 to 10 is 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}
inline float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself prevents overshoot and makes arrival exact.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline bool Approximately(float a, float b) {
    // The tolerance grows with the larger value but doesn't drop below 8e-6, so values near zero
    // can still match.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}
// Euler angle component into [0, 360).
inline float NormalizeAngle360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign, so -90 becomes 270. A tiny negative can round to exactly 360 here,
    // which the next test turns into 0.
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

}  // namespace arena::mathf
