#pragma once

#include <cstdint>

namespace arena {

// One seeded source per world, so a run is reproducible from its seed. The generator is
// xoshiro128** seeded through splitmix64; the draws below are the only ones the game uses.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    // A source seeded from the operating system's entropy, not from the run's seed: for names
    // that must differ between games on other machines which may well share a seed.
    static Random Unshared();

    void Seed(std::uint64_t seed);
    std::uint32_t NextU32();

    // Integer in [min, maxExclusive); returns min when the range is empty.
    int Range(int min, int maxExclusive);
    // Real in [min, max], both ends included.
    float Range(float min, float max);
    // Real in [0, 1], both ends included.
    float Value();

    // A pick from a designer list of n entries: 0 .. n-2, so the last entry is never chosen
    // and a list of one entry always gives it. n <= 0 gives 0.
    int PickExcludingLast(int n) { return Range(0, n - 1); }
    // A pick over the whole list: 0 .. n-1.
    int PickAny(int n) { return Range(0, n); }

private:
    std::uint32_t s_[4] = {};
};

}  // namespace arena
