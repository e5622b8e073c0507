#pragma once

#include <cstdint>
#include <string>

namespace arena {
class World;
}

namespace arena::headless {

// A digest of everything a frame leaves behind: the clocks, the random source, and for every
// object its name, tag, layer, activity and local transform, each component's enabled state
// and the fields it shows, and each moving body's velocities. Floats enter by their bits, so
// two runs agree only when they computed exactly the same numbers.
std::uint64_t StateHash(World& world);
// Sixteen lowercase hex digits.
std::string HashText(std::uint64_t hash);

}  // namespace arena::headless
