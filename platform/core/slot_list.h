#pragma once

#include <cstddef>
#include <vector>

namespace arena {

// The components a system steps every frame. Each keeps its own index in its `Slot` member (-1
// while out of the list), so leaving costs no search. One that leaves while the list is walked
// leaves a hole (null) so the walk's indices hold; the list closes up once the walk ends.
template <class T, int T::*Slot>
class SlotList {
public:
    void Add(T& c) {
        if (c.*Slot >= 0) return;
        c.*Slot = static_cast<int>(items_.size());
        items_.push_back(&c);
    }

    void Remove(T& c) {
        if (c.*Slot < 0) return;
        items_[static_cast<std::size_t>(c.*Slot)] = nullptr;
        c.*Slot = -1;
        ++holes_;
        if (!walking_) Compact();
    }

    // Calls `step(c)` for each component in the list when the walk starts and still in it when
    // its turn comes; those added during the walk wait for the next one.
    template <class Step>
    void Walk(Step&& step) {
        walking_ = true;
        const std::size_t n = items_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (T* c = items_[i]) step(*c);
        walking_ = false;
        Compact();
    }

    std::size_t Count() const { return items_.size() - holes_; }
    // In list order; a hole reads as null.
    const std::vector<T*>& Items() const { return items_; }

private:
    void Compact() {
        if (holes_ == 0) return;
        std::size_t w = 0;
        for (T* c : items_) {
            if (!c) continue;
            c->*Slot = static_cast<int>(w);
            items_[w++] = c;
        }
        items_.resize(w);
        holes_ = 0;
    }

    std::vector<T*> items_;
    std::size_t holes_ = 0;
    bool walking_ = false;
};

}  // namespace arena
