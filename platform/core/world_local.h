#pragma once

#include <memory>
#include <utility>

namespace arena {

class World;
World* CurrentWorld();

namespace detail {
int NextWorldLocalIndex();
struct WorldLocalSlotBase {
    virtual ~WorldLocalSlotBase() = default;
};
template <class T>
struct WorldLocalSlot final : WorldLocalSlotBase {
    explicit WorldLocalSlot(const T& v) : value(v) {}
    T value;
};
WorldLocalSlotBase* FindWorldLocalSlot(World& world, int index);
void StoreWorldLocalSlot(World& world, int index, std::unique_ptr<WorldLocalSlotBase> slot);
[[noreturn]] void NoCurrentWorld();
}  // namespace detail

// A process-wide field of the game (a static field, a component's `instance`) that is really
// one per world, so several players' games can run side by side in one process. It reads
// through the current world, which the world sets while it runs game code.
template <class T>
class WorldLocal {
public:
    WorldLocal() : index_(detail::NextWorldLocalIndex()) {}
    explicit WorldLocal(T initial)
        : index_(detail::NextWorldLocalIndex()), initial_(std::move(initial)) {}
    WorldLocal(const WorldLocal&) = delete;
    WorldLocal& operator=(const WorldLocal&) = delete;

    T& Get() const {
        World* w = CurrentWorld();
        if (!w) detail::NoCurrentWorld();
        return In(*w);
    }
    T& In(World& w) const {
        if (auto* s = detail::FindWorldLocalSlot(w, index_))
            return static_cast<detail::WorldLocalSlot<T>*>(s)->value;
        auto slot = std::make_unique<detail::WorldLocalSlot<T>>(initial_);
        T& ref = slot->value;
        detail::StoreWorldLocalSlot(w, index_, std::move(slot));
        return ref;
    }
    operator T&() const { return Get(); }
    T* operator->() const { return &Get(); }
    WorldLocal& operator=(const T& v) {
        Get() = v;
        return *this;
    }

private:
    int index_;
    T initial_{};
};

}  // namespace arena
