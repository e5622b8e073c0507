#pragma once

#include <cstdint>
#include <memory>

namespace arena {

// Shared by an object or component and every Ref to it. `alive` is cleared when the target is
// really destroyed (at the end of the frame). A pooled object or component keeps its token
// when its storage is used again, with the generation moved on, so Refs taken before read
// empty for ever.
struct LifeToken {
    bool alive = true;
    std::uint32_t generation = 0;
};

// A weak reference to a scene object or component. Hold these across frames, never raw
// pointers: a Ref reads as empty once its target is destroyed, also when a pool has put a
// new object in the same place since.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) {
            token_ = target->Token();
            generation_ = token_->generation;
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        return token_ && token_->alive && token_->generation == generation_ ? ptr_ : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        ptr_ = nullptr;
        token_.reset();
        generation_ = 0;
    }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<const LifeToken> token_;
    std::uint32_t generation_ = 0;
};

}  // namespace arena
