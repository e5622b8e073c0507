/*
 * Turns a pose into 32 bytes and back, checking the values on the way in. WritePose puts out eight
 * floats in the order ReadPose expects: time, position, rotation. ReadPose tests them in turn and
 * leaves the last four to UnitRotation, so the two layouts must change together.
 */
#include "platform/net/engine/pose_payload.h"

#include <bit>

namespace arena::net {

void PutFloat(std::vector<std::uint8_t>& out, float f) {
    const auto u = std::bit_cast<std::uint32_t>(f);
    // Low byte first whatever the host's order: 1.0f, or 0x3F800000, becomes 00 00 80 3F.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

float GetFloat(const std::uint8_t* p) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return std::bit_cast<float>(u);
}

void WritePose(std::vector<std::uint8_t>& out, const Pose& pose) {
    for (float f : {pose.time, pose.position.x, pose.position.y, pose.position.z, pose.rotation.x,
                    pose.rotation.y, pose.rotation.z, pose.rotation.w})
        PutFloat(out, f);
}

bool UnitRotation(Quaternion q, Quaternion& out) {
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // n is the squared length, so lengths from 0.5 to 2 pass and are then normalised.
    if (!(n >= 0.25f && n <= 4.0f)) return false;  // NaN and infinities fail too
    out = q.Normalized();
    return true;
}

bool ReadPose(std::span<const std::uint8_t> p, Vector3 min, Vector3 max, Pose& out) {
    if (p.size() < kPoseBytes) return false;
    const float time = GetFloat(p.data());
    if (!(time >= 0.0f && time <= kMaxSenderTime)) return false;
    const Vector3 at{GetFloat(p.data() + 4), GetFloat(p.data() + 8), GetFloat(p.data() + 12)};
    if (!(at.x >= min.x && at.x <= max.x && at.y >= min.y && at.y <= max.y && at.z >= min.z &&
          at.z <= max.z))
        return false;
    Quaternion rotation;
    if (!UnitRotation({GetFloat(p.data() + 16), GetFloat(p.data() + 20), GetFloat(p.data() + 24),
                       GetFloat(p.data() + 28)},
                      rotation))
        return false;
    // Written last, so a refused payload leaves the caller's pose untouched.
    out = {time, at, rotation};
    return true;
}

}  // namespace arena::net
