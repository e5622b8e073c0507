/*
 * Builds rotations from an axis and angle, Euler angles or directions, reads Euler angles back,
 * and blends or steps between rotations. LookRotation makes an orthonormal basis and hands it to
 * FromBasis, or uses FromToRotation when up gives no sideways direction. RotateTowards measures
 * with Angle and moves with Slerp, which itself falls back on LerpUnclamped for close rotations.
 * Degenerate axes and directions lead to a valid rotation instead of a division by zero.
 */
#include "platform/math/quaternion.h"

#include <cmath>

#include "platform/math/mathf.h"

namespace arena {
namespace {

// Rotation whose matrix has the given columns (an orthonormal, right-handed basis).
Quaternion FromBasis(Vector3 c0, Vector3 c1, Vector3 c2) {
    float m00 = c0.x, m10 = c0.y, m20 = c0.z;
    float m01 = c1.x, m11 = c1.y, m21 = c1.z;
    float m02 = c2.x, m12 = c2.y, m22 = c2.z;
    Quaternion q;
    float trace = m00 + m11 + m22;
    // Each branch first finds a component that is at least about one half in size, where s is four
    // times that component, so the divisions stay well away from zero. A half turn about up has
    // diagonal -1, 1, -1 and trace -1; it takes the m11 branch with s = 4 and y = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    // Normalized gives a zero vector for a very short axis, which has no direction to turn about.
    if (n.SqrMagnitude() < 1e-12f) return Identity();
    // A quaternion stores half the angle: 90 degrees about up gives y and w of about 0.707.
    float half = degrees * mathf::kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // The rightmost factor acts first. EulerAngles relies on this order, so change both together.
    return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) *
           AngleAxis(z, Vector3::Forward());
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() < 1e-12f) return Identity();
    Vector3 r = Cross(up, f);
    // When up is parallel to forward, or zero, there is no sideways axis, so the shortest turn
    // from +z is used and up is ignored.
    if (r.SqrMagnitude() < 1e-10f) return FromToRotation(Vector3::Forward(), f);
    r = r.Normalized();
    // f and r are perpendicular unit vectors, so u has unit length already.
    Vector3 u = Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized();
    Vector3 b = to.Normalized();
    float d = Dot(a, b);
    if (d >= 1.0f - 1e-6f) return Identity();
    // For opposite directions both the cross product and 1 + d vanish, yet any perpendicular axis
    // will do. Right serves unless a lies along it, and then up does.
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = Cross(Vector3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Cross(Vector3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Cross(a, b);
    // The sine of the angle beside 1 + cosine is in the same ratio as the sine and cosine of half
    // the angle, so normalising gives the rotation without trigonometry. A zero-length input has a
    // zero cross product and d = 0, which gives the identity.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Vector3 Quaternion::EulerAngles() const {
    Quaternion q = Normalized();
    // These are the entries of the rotation matrix, by row and column, that the y, x, z order
    // needs: m12 is minus the sine of x, and the other pairs share the cosine of x as a factor.
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    // Rounding can push the value just past 1, where asin returns NaN.
    float sx = mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: fold the roll into the yaw.
        float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        // Here yaw and roll turn about the same line, so only their combination can be recovered.
        // Euler(90, 30, 10) comes back as about (90, 20, 0).
        ey = std::atan2(-m20, m00);
        ez = 0.0f;
    }
    return {mathf::NormalizeAngle360(ex * mathf::kRad2Deg),
            mathf::NormalizeAngle360(ey * mathf::kRad2Deg),
            mathf::NormalizeAngle360(ez * mathf::kRad2Deg)};
}

Quaternion Quaternion::Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    // A quaternion of almost no length has no direction to keep, so it becomes the identity.
    if (m < 1e-12f) return Identity();
    return {x / m, y / m, z / m, w / m};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    // This equals q * v * inverse(q) with fewer multiplications, but only for a unit quaternion;
    // another length would distort the result.
    Vector3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    // Rotations closer than about 0.16 degrees count as equal, and RotateTowards then goes
    // straight to its target.
    if (d > 1.0f - 1e-6f) return 0.0f;
    return 2.0f * std::acos(mathf::Clamp(d, 0.0f, 1.0f)) * mathf::kRad2Deg;
}

Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // A negative dot product means b lies on the far side; blending toward -b, the same rotation,
    // takes the shorter arc.
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    Quaternion r{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
                 a.z + (sign * b.z - a.z) * t, a.w + (sign * b.w - a.w) * t};
    // A straight blend cuts inside the unit sphere, so its length must be restored.
    return r.Normalized();
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, mathf::Clamp01(t));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    t = mathf::Clamp01(t);
    Quaternion bb = b;
    float d = Dot(a, b);
    if (d < 0.0f) {
        d = -d;
        bb = {-b.x, -b.y, -b.z, -b.w};
    }
    // Near d = 1 the sine of theta approaches zero and the weights below would divide by it; over
    // so small an arc a straight blend is almost the same.
    if (d > 0.9995f) return LerpUnclamped(a, bb, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + bb.x * wb, a.y * wa + bb.y * wb, a.z * wa + bb.z * wb,
                      a.w * wa + bb.w * wb}
        .Normalized();
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    // This also keeps the division below away from zero. With 90 degrees to go and a limit of 30,
    // t is 1/3; a limit above the angle clamps to 1 and lands on the target.
    if (angle < 1e-4f) return to;
    return Slerp(from, to, mathf::Clamp01(maxDegrees / angle));
}

}  // namespace arena
