/*
 * The longer Vector3 helpers for stepping, angles, projection and length limits, each with a guard
 * for degenerate input.
 */
#include "platform/math/vector.h"

#include "platform/math/mathf.h"

namespace arena {

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float dist = d.Magnitude();
    // The second test avoids dividing by zero when the points coincide and maxDelta is negative.
    if (dist <= maxDelta || dist < 1e-6f) return target;
    return current + d / dist * maxDelta;
}

float Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding may carry the ratio past 1, where acos gives NaN.
    float c = mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * mathf::kRad2Deg;
}

float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float unsignedAngle = Angle(from, to);
    // A zero dot product counts as positive, so parallel vectors and an axis lying in their plane
    // give an unsigned result.
    float sign = Dot(axis, Cross(from, to)) < 0.0f ? -1.0f : 1.0f;
    return unsignedAngle * sign;
}

Vector3 ProjectOnPlane(Vector3 v, Vector3 normal) {
    float sqr = normal.SqrMagnitude();
    if (sqr < 1e-12f) return v;
    // Dividing by the squared length lets the normal have any length.
    return v - normal * (Dot(v, normal) / sqr);
}

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float sqr = v.SqrMagnitude();
    // Comparing squares saves a square root for vectors that are already short enough.
    if (sqr > maxLength * maxLength) return v.Normalized() * maxLength;
    return v;
}

}  // namespace arena
