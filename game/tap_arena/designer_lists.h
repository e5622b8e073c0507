#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace arena {
class Component;
class World;
}  // namespace arena

// Lists that the tap arena's scene data fills: checked once when their component is created,
// and picked from as designers expect (the last entry is a spare that is never drawn).
namespace arena::game::designer {

// False, with an error naming the component, its object and the list, when `list` has fewer
// than `least` entries.
bool Require(const Component& owner, std::string_view component, std::string_view list,
             std::size_t entries, std::size_t least = 1);

// An index from 0 to n - 2 (0 for a list of one entry).
int Pick(World& world, std::size_t n);

// A drawn clip, or null for an empty list.
audio::ClipPtr PickClip(World& world, std::span<const audio::ClipPtr> clips);

}  // namespace arena::game::designer
