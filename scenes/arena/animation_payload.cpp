/*
 * Packs an animation state into bytes and unpacks it again: the floats first, four bytes apart,
 * then a byte of bools, a byte for the state and a four-byte time. No counts are written, so the
 * reader has to be given the same float count as the writer held.
 */
#include "scenes/arena/animation_payload.h"

#include "platform/net/engine/pose_payload.h"

namespace arena::scenes {
namespace {

bool Within(float f, float lo, float hi) {
    return f >= lo && f <= hi;
}

}  // namespace

void WriteAnimationPayload(std::vector<std::uint8_t>& out, const AnimationPayload& a) {
    for (float f : a.floats) net::PutFloat(out, f);
    out.push_back(a.bits);
    out.push_back(a.state);
    net::PutFloat(out, a.time);
}

bool ReadAnimationPayload(std::span<const std::uint8_t> in, std::size_t floatCount,
                          std::size_t boolCount, std::size_t stateCount, AnimationPayload& out) {
    // Two floats need 2 * 4 + 6 = 14 bytes. Longer input passes and its tail is ignored.
    if (in.size() < floatCount * 4 + 6) return false;
    out.floats.resize(floatCount);
    for (std::size_t i = 0; i < floatCount; ++i) {
        // Values land in out before they are checked, so after a false it may hold refused ones.
        out.floats[i] = net::GetFloat(in.data() + 4 * i);
        if (!Within(out.floats[i], -kMaxAnimationFloat, kMaxAnimationFloat)) return false;
    }
    out.bits = in[floatCount * 4];
    out.state = in[floatCount * 4 + 1];
    out.time = net::GetFloat(in.data() + floatCount * 4 + 2);
    // With three bools, bits of 8 gives 8 >> 3 = 1 and is refused.
    return (boolCount >= 8 || (out.bits >> boolCount) == 0) &&
           Within(out.time, 0.0f, kMaxStateTime) && (out.state < stateCount || out.state == 255);
}

}  // namespace arena::scenes
