// The state sync's payload decoders: the pose every networked transform sends and the
// character's animation state after it. What they accept must be finite, within its bounds,
// and read back the same once written again.
#include <cmath>
#include <cstdlib>

#include <fuzzer/FuzzedDataProvider.h>

#include "platform/net/engine/pose_payload.h"
#include "scenes/arena/animation_payload.h"

using namespace arena;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The three expected counts are drawn apart from the payload, so the animation decoder also
    // meets bytes that do not fit the layout it is told to expect.
    const size_t floats = in.ConsumeIntegralInRange<size_t>(0, 4);
    const size_t bools = in.ConsumeIntegralInRange<size_t>(0, 8);
    const size_t states = in.ConsumeIntegralInRange<size_t>(0, 12);
    const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
    const Vector3 lo{-130.0f, -100.0f, -130.0f}, hi{130.0f, 100.0f, 130.0f};

    net::Pose pose;
    if (net::ReadPose(bytes, lo, hi, pose)) {
        const Vector3 p = pose.position;
        const Quaternion q = pose.rotation;
        // Each check states what must hold and negates it. A NaN fails every comparison and so
        // aborts, whereas a test such as p.x < lo.x would let it through.
        if (!(p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z &&
              p.z <= hi.z))
            std::abort();
        if (!(pose.time >= 0.0f && pose.time <= net::kMaxSenderTime)) std::abort();
        const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        // The tolerance is on the squared length: a length of 1.0004 gives about 1.0008 and
        // passes, 1.001 gives about 1.002 and aborts.
        if (!(std::fabs(n - 1.0f) < 1e-3f)) std::abort();
        std::vector<uint8_t> again;
        net::WritePose(again, pose);
        net::Pose back;
        if (!net::ReadPose(again, lo, hi, back) || back.time != pose.time ||
            back.position.x != p.x || back.position.y != p.y || back.position.z != p.z)
            std::abort();
    }

    // The animation payload follows the pose. Input no longer than a pose is used whole, so short
    // inputs still reach the second decoder.
    const std::span<const uint8_t> extra =
        bytes.size() > net::kPoseBytes ? std::span<const uint8_t>(bytes).subspan(net::kPoseBytes)
                                       : std::span<const uint8_t>(bytes);
    scenes::AnimationPayload a;
    if (scenes::ReadAnimationPayload(extra, floats, bools, states, a)) {
        if (a.floats.size() != floats) std::abort();
        for (float f : a.floats)
            if (!(std::fabs(f) <= scenes::kMaxAnimationFloat)) std::abort();
        if (!(a.time >= 0.0f && a.time <= scenes::kMaxStateTime)) std::abort();
        // 255 is accepted whatever the number of states; with states at 0 it is the only value
        // that passes.
        if (a.state != 255 && a.state >= states) std::abort();
        // No bit may be set beyond the declared bools: with bools at 3, bits of 8 shifts down to 1
        // and aborts.
        if (bools < 8 && (a.bits >> bools) != 0) std::abort();
        std::vector<uint8_t> again;
        scenes::WriteAnimationPayload(again, a);
        // The size is compared first so that std::equal cannot run past extra. A shorter result
        // passes, since the payload may have bytes left over after it.
        if (again.size() > extra.size() || !std::equal(again.begin(), again.end(), extra.begin()))
            std::abort();
    }
    return 0;
}
