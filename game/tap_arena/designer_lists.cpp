/*
 * Logs an error for scene lists that are too short, and draws random indices and clips by one
 * shared rule.
 */
#include "game/tap_arena/designer_lists.h"

#include <string>

#include "platform/core/world.h"

namespace arena::game::designer {

bool Require(const Component& owner, std::string_view component, std::string_view list,
             std::size_t entries, std::size_t least) {
    if (entries >= least) return true;
    std::string line =
        std::string(component) + " on '" + owner.Object().Name() + "': " + std::string(list);
    if (least == 1)
        line += " is empty";
    else
        line += " needs " + std::to_string(least) + " entries, has " + std::to_string(entries);
    owner.GetWorld().GetLog().Error(line);
    return false;
}

int Pick(World& world, std::size_t n) {
    // For n = 4 the draw gives 0, 1 or 2. An empty list also gives 0, so a caller that indexes
    // with the result must rule out emptiness first, as PickClip does.
    return n <= 1 ? 0 : world.GetRandom().PickExcludingLast(static_cast<int>(n));
}

audio::ClipPtr PickClip(World& world, std::span<const audio::ClipPtr> clips) {
    if (clips.empty()) return nullptr;
    return clips[static_cast<std::size_t>(Pick(world, clips.size()))];
}

}  // namespace arena::game::designer
