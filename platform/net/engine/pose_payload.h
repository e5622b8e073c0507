#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace arena::net {

// The pose a NetworkTransform sends: the sender's time, its position and rotation, as
// little-endian IEEE floats; extra state follows it.
struct Pose {
    float time = 0.0f;
    Vector3 position;
    Quaternion rotation;
};
inline constexpr std::size_t kPoseBytes = 4 * 8;
// A sender's clock in seconds: its game's running time, well under four months.
inline constexpr float kMaxSenderTime = 1e7f;

void PutFloat(std::vector<std::uint8_t>& out, float f);
float GetFloat(const std::uint8_t* p);
void WritePose(std::vector<std::uint8_t>& out, const Pose& pose);

// A rotation from another player, made unit length; false when it is not finite or so far
// from unit length that it cannot have been a rotation.
bool UnitRotation(Quaternion q, Quaternion& out);
// Another player's pose: false when the payload is shorter than a pose, its time is not a
// plausible clock, a number is not finite, the position lies outside [min, max] or the
// rotation is none. NaN fails every test.
bool ReadPose(std::span<const std::uint8_t> payload, Vector3 min, Vector3 max, Pose& out);

}  // namespace arena::net
