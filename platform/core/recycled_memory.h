#pragma once

#include <cstddef>

namespace arena {

// Blocks that go back to a free list of their size class on this thread when freed, and are
// handed out again before the heap is asked: storage that is made and dropped over and over
// (routine frames, the lists of template copies built again and again) costs no heap call once
// the lists have grown to what the game keeps alive at its busiest. Blocks above 4 KiB come
// from the heap. Builds with AddressSanitizer pass everything to the heap, so it still sees
// every use after free.
namespace recycled {
void* Allocate(std::size_t bytes);
// `bytes` as given to Allocate.
void Free(void* block, std::size_t bytes) noexcept;
}  // namespace recycled

// A standard allocator over those blocks, for the containers of components whose copies are
// destroyed and built again every few frames (all instances are equal).
template <class T>
struct RecyclingAllocator {
    using value_type = T;

    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(recycled::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { recycled::Free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace arena
