#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/ref.h"

namespace arena {

// Callbacks bound in scene data and invoked together. Bound component operations are held
// through a Ref, so a destroyed target is skipped rather than called.
class ActionList {
public:
    void Add(std::function<void()> action) { actions_.push_back(std::move(action)); }

    template <class T, class... Params, class... Args>
    void Add(T* target, void (T::*op)(Params...), Args... args) {
        Ref<T> ref(target);
        actions_.push_back([ref, op, args...]() {
            if (T* t = ref.Get()) (t->*op)(args...);
        });
    }

    void Invoke() const {
        // By index: an action may add to the list it belongs to.
        for (std::size_t i = 0; i < actions_.size(); ++i) actions_[i]();
    }
    std::size_t Size() const { return actions_.size(); }
    bool Empty() const { return actions_.empty(); }
    void Clear() { actions_.clear(); }

private:
    std::vector<std::function<void()>> actions_;
};

}  // namespace arena
