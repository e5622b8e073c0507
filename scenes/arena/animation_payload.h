#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace arena::scenes {

// The animation state an owner sends after its pose: its float parameters, up to eight bools
// as bits, the state it is in (255: none) and the time into it.
struct AnimationPayload {
    std::vector<float> floats;
    std::uint8_t bits = 0;
    std::uint8_t state = 255;
    float time = 0.0f;
};

// Another player's numbers, within what an owner writes: float parameters are blend axes (a
// joystick's -1..1, with room to spare) and a state's time is seconds into it.
inline constexpr float kMaxAnimationFloat = 4.0f;
inline constexpr float kMaxStateTime = 1e6f;

void WriteAnimationPayload(std::vector<std::uint8_t>& out, const AnimationPayload& a);
// False when the payload is shorter than `floatCount` floats and the rest, a float or the
// time is out of bounds (NaN and infinities included), a bit past `boolCount` is set, or the
// state is neither one of `stateCount` nor 255.
bool ReadAnimationPayload(std::span<const std::uint8_t> in, std::size_t floatCount,
                          std::size_t boolCount, std::size_t stateCount, AnimationPayload& out);

}  // namespace arena::scenes
