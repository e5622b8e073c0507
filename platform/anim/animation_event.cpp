/*
 * Keeps event lists in time order and calls the operations bound to an event's name.
 */
#include "platform/anim/animation_event.h"

#include <algorithm>

namespace arena {

void InsertEventSorted(std::vector<AnimationEvent>& events, AnimationEvent event) {
    // upper_bound lands past equal times, so two events at 0.5 stay in the order they were added.
    auto at = std::upper_bound(events.begin(), events.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(at, std::move(event));
}

bool AnimationEventBindings::Invoke(std::string_view eventName, int argument) const {
    bool found = false;
    // The index and the re-read size allow a call to bind more entries; growing the deque would
    // invalidate iterators.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name != eventName) continue;
        found = true;
        entries_[i].call(argument);
    }
    return found;
}

}  // namespace arena
