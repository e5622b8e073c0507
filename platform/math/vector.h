/*
 * Plain 2D and 3D vector values with arithmetic, lengths, products and blends, used by the input
 * and rotation code. Both types start at zero and are passed by value. The short operations are
 * defined here so they can be inlined, and many can run at compile time; the longer Vector3
 * helpers are only declared here. Lengths go through Magnitude, which takes a square root, or
 * SqrMagnitude, which avoids one.
 */
#pragma once

#include <cmath>

namespace arena {

// 2D and 3D vectors of single-precision reals. y is up.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // There is no test for a zero divisor: the result would hold infinities or NaN, so callers
    // check first.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Components are compared exactly, with no tolerance. InputSystem uses this to tell a
    // Stationary touch from a Moved one.
    constexpr bool operator==(const Vector2&) const = default;

    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Limits compared with this must be squared too: 1e-12 here stands for a length of 1e-6.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    Vector2 Normalized() const {
        float m = Magnitude();
        // A vector of length 1e-5 or less gives zero instead of a division by almost nothing, so
        // the result isn't certain to have length 1.
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
};

// Lets the factor stand on the left as well, as in 2.0f * v.
constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

// Directions follow x right, y up and z forward, as the named constants below show.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 Normalized() const {
        float m = Magnitude();
        // The same cut-off as in Vector2. Quaternion::AngleAxis and LookRotation test for the zero
        // result to spot an unusable axis or direction.
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
};

constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

// For unit vectors this is the cosine of the angle between them: 1 when aligned, 0 when
// perpendicular and -1 when opposite.
constexpr float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}
// The order of arguments matters, since swapping them negates the result. Cross(Up, Forward) is
// (1, 0, 0), which is Right, and LookRotation depends on that.
constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Multiplies component by component, unlike Dot, which adds the products up: (1, 2, 3) and (2, 2,
// 2) give (2, 4, 6).
constexpr Vector3 Scale(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float Distance(Vector3 a, Vector3 b) {
    return (a - b).Magnitude();
}
inline float Distance(Vector2 a, Vector2 b) {
    return (a - b).Magnitude();
}
constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    // With t held to 0..1 the result stays between the ends: from x = 0 to 10, t = 1.5 gives 10.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}
// Here t may pass either end: from x = 0 to 10, t = 1.5 gives 15.
constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}
// Goes at most maxDelta along the straight line and returns the target itself once it is in reach,
// so repeated calls settle there: from x = 0 to 10 by 4 they give 4, 8 and 10.
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
// Unsigned angle in degrees between two directions, 0 to 180.
float Angle(Vector3 from, Vector3 to);
// Angle from `from` to `to`, positive when the turn about `axis` is positive
// (about up: +z toward +x).
float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
// Removes the part of v along the normal, so (3, 5, 0) with normal up becomes (3, 0, 0). A normal
// of almost no length returns v unchanged.
Vector3 ProjectOnPlane(Vector3 v, Vector3 normal);
// Shortens a vector that is too long and keeps its direction: (6, 8, 0) limited to 5 becomes (3,
// 4, 0). Shorter ones come back unchanged.
Vector3 ClampMagnitude(Vector3 v, float maxLength);

}  // namespace arena
