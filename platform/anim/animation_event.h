#pragma once

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/recycled_memory.h"
#include "platform/core/ref.h"

namespace arena {

// A named call placed at a time (seconds from the start) of a state or clip, with the integer
// argument handed to the bound operation.
struct AnimationEvent {
    float time = 0.0f;
    std::string name;
    int argument = 0;
};

// Inserts keeping the list in time order (equal times keep the order they were added).
void InsertEventSorted(std::vector<AnimationEvent>& events, AnimationEvent event);

// The operations an animated component's events call, by event name. Component operations are
// held through a Ref, so a destroyed target is skipped rather than called.
class AnimationEventBindings {
public:
    // `op` takes nothing, or one value made from the event's integer (int, bool, float...).
    template <class T, class... Params>
    void Bind(std::string eventName, T* target, void (T::*op)(Params...)) {
        static_assert(sizeof...(Params) <= 1, "an event operation takes at most one argument");
        Ref<T> ref(target);
        Bind(std::move(eventName), [ref, op](int argument) {
            T* t = ref.Get();
            if (!t) return;
            if constexpr (sizeof...(Params) == 0) {
                (void)argument;
                (t->*op)();
            } else {
                (t->*op)(static_cast<std::remove_cvref_t<Params>>(argument)...);
            }
        });
    }
    void Bind(std::string eventName, std::function<void(int)> call) {
        entries_.push_back({std::move(eventName), std::move(call)});
    }

    // Calls every binding of `eventName` in binding order; false when there is none.
    bool Invoke(std::string_view eventName, int argument) const;
    std::size_t Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::string name;
        std::function<void(int)> call;
    };
    // A deque, so a binding added by an event's own call does not move the one running; its
    // blocks are recycled, as every animated component of a template copy has one.
    std::deque<Entry, RecyclingAllocator<Entry>> entries_;
};

namespace detail {

// At most this many passes of a looping timeline are walked in one step; a longer span (a huge
// frame over a tiny loop) fires only the last passes.
inline constexpr long long kMaxPassesPerStep = 1000;

// Calls `fire(event)` for every pass of every event through the span (from, to] of a timeline
// of `duration` seconds, in time order. A looping timeline repeats: an event at time e passes
// at e, duration + e, 2 duration + e... Stops early, returning false, when `fire` does.
template <class Fire>
bool FireEventsInSpan(const std::vector<AnimationEvent>& events, double duration, bool loop,
                      double from, double to, Fire&& fire) {
    if (events.empty() || !(to > from)) return true;
    if (!loop || duration <= 0.0) {
        for (const AnimationEvent& e : events)
            if (e.time > from && e.time <= to)
                if (!fire(e)) return false;
        return true;
    }
    auto first = static_cast<long long>(std::floor(from / duration));
    auto last = static_cast<long long>(std::floor(to / duration));
    if (first < 0) first = 0;
    if (last - first > kMaxPassesPerStep) first = last - kMaxPassesPerStep;
    for (long long pass = first; pass <= last; ++pass) {
        double base = static_cast<double>(pass) * duration;
        for (const AnimationEvent& e : events) {
            double at = base + e.time;
            if (at > from && at <= to)
                if (!fire(e)) return false;
        }
    }
    return true;
}

// How far through its timeline a component `time` seconds in is, 0..1: the fraction of the
// current loop when it loops, else held at 1 past the end.
inline float TimelineFraction(double time, double duration, bool loop) {
    double n = time / duration;
    if (loop) return static_cast<float>(n - std::floor(n));
    return static_cast<float>(n < 1.0 ? n : 1.0);
}

}  // namespace detail
}  // namespace arena
