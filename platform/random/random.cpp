/*
 * Draws numbers from four 32-bit words of state that Seed fills. Every draw advances that state by
 * one NextU32 step, except an integer Range that is empty, which returns early and leaves it
 * alone. The order and number of draws therefore decide all that follows from a seed.
 */
#include "platform/random/random.h"

#include <random>

namespace arena {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

}  // namespace

Random Random::Unshared() {
    std::random_device device;
    const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return Random(seed);
}

void Random::Seed(std::uint64_t seed) {
    // Each call advances seed through its reference, so the second gives different bits.
    std::uint64_t a = SplitMix64(seed);
    std::uint64_t b = SplitMix64(seed);
    s_[0] = static_cast<std::uint32_t>(a);
    s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b);
    s_[3] = static_cast<std::uint32_t>(b >> 32);
    // The xor, shift and rotate steps can never leave an all-zero state.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t Random::NextU32() {
    std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    // Taken before s_[1] changes; reordering these steps changes every sequence.
    std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened first, as the span can exceed an int. For Range(0, 6), a draw of 0x80000000 gives 3.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Multiply-shift maps 32 random bits onto the span without modulo bias worth noticing.
    std::uint64_t r = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r));
}

float Random::Value() {
    // 24 bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace arena
