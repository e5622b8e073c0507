#include "platform/core/recycled_memory.h"

#include <new>

namespace arena::recycled {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

// Classes of 16 bytes up to 4 KiB (the heap's own alignment, so any element type fits).
constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 4096;
constexpr std::size_t kClasses = kLargest / kGranule;

struct FreeBlock {
    FreeBlock* next;
};

struct FreeLists {
    FreeBlock* heads[kClasses] = {};
    ~FreeLists();
};

// Set once this thread's lists are gone: what is freed after that (by objects destroyed late
// in the thread's or the program's end) goes straight back to the heap.
thread_local bool t_gone = false;

FreeLists& Lists() {
    thread_local FreeLists lists;
    return lists;
}

FreeLists::~FreeLists() {
    for (FreeBlock*& head : heads)
        while (head) {
            FreeBlock* b = head;
            head = b->next;
            ::operator delete(b);
        }
    t_gone = true;
}

std::size_t ClassOf(std::size_t bytes) {
    return bytes == 0 ? 0 : (bytes - 1) / kGranule;
}

}  // namespace

void* Allocate(std::size_t bytes) {
    if (!kRecycle || bytes > kLargest || t_gone) return ::operator new(bytes);
    const std::size_t c = ClassOf(bytes);
    FreeBlock*& head = Lists().heads[c];
    if (FreeBlock* b = head) {
        head = b->next;
        return b;
    }
    return ::operator new((c + 1) * kGranule);
}

void Free(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!kRecycle || bytes > kLargest || t_gone) {
        ::operator delete(block);
        return;
    }
    FreeBlock*& head = Lists().heads[ClassOf(bytes)];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = head;
    head = b;
}

}  // namespace arena::recycled
