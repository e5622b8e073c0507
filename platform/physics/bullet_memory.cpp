#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <mutex>
#include <new>

namespace arena::physics {
namespace {

// Blocks of 2^k bytes from 32 B up to 1 MiB; larger requests go straight to the heap. A
// header in front of each block keeps its class, since Bullet frees by pointer alone.
constexpr std::size_t kHeader = 16;
constexpr int kMinShift = 5;
constexpr int kClasses = 16;

struct FreeBlock {
    FreeBlock* next;
};

std::mutex g_mutex;
FreeBlock* g_free[kClasses] = {};

int ClassOf(std::size_t size) {
    int c = 0;
    while (c < kClasses && (std::size_t{1} << (c + kMinShift)) < size) ++c;
    return c;
}

void* PoolAlloc(std::size_t size) {
    const int c = ClassOf(size + kHeader);
    unsigned char* block = nullptr;
    if (c < kClasses) {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (FreeBlock* f = g_free[c]) {
            g_free[c] = f->next;
            block = reinterpret_cast<unsigned char*>(f);
        }
    }
    if (!block)
        block = static_cast<unsigned char*>(
            ::operator new(c < kClasses ? std::size_t{1} << (c + kMinShift) : size + kHeader));
    *reinterpret_cast<int*>(block) = c;
    return block + kHeader;
}

void PoolFree(void* p) {
    if (!p) return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    const int c = *reinterpret_cast<int*>(block);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* f = reinterpret_cast<FreeBlock*>(block);
    f->next = g_free[c];
    g_free[c] = f;
}

}  // namespace

void UseBulletBlockPool() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustom(&PoolAlloc, &PoolFree); });
}

}  // namespace arena::physics
