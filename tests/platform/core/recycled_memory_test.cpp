#include "platform/core/recycled_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace arena {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycles = false;  // the sanitizer sees every block come and go
#else
constexpr bool kRecycles = true;
#endif

TEST(RecycledMemory, AFreedBlockIsHandedOutAgainForItsSizeClass) {
    void* a = recycled::Allocate(40);
    std::memset(a, 0x5A, 40);
    recycled::Free(a, 40);
    // 33 to 48 bytes share a class; the next request of the class gets the block back.
    void* b = recycled::Allocate(48);
    EXPECT_EQ(a == b, kRecycles);
    void* c = recycled::Allocate(33);
    EXPECT_NE(c, b);
    recycled::Free(b, 48);
    recycled::Free(c, 33);
    // Past the largest class blocks come from the heap and go back to it.
    void* big = recycled::Allocate(64 * 1024);
    std::memset(big, 1, 64 * 1024);
    recycled::Free(big, 64 * 1024);
    recycled::Free(nullptr, 16);
}

TEST(RecycledMemory, ContainersOnTheAllocatorGrowShrinkAndEndOnAnyThread) {
    using Strings = std::deque<std::string, RecyclingAllocator<std::string>>;
    auto work = [] {
        for (int round = 0; round < 3; ++round) {
            Strings d;
            std::vector<int, RecyclingAllocator<int>> v;
            for (int i = 0; i < 500; ++i) {
                d.push_back("entry number " + std::to_string(i) + " of a long list of entries");
                v.push_back(i);
            }
            while (d.size() > 10) d.pop_front();
            EXPECT_EQ(d.front().substr(0, 16), "entry number 490");
            EXPECT_EQ(v[499], 499);
        }
    };
    work();
    // A list made on one thread may end on another: its blocks join that thread's lists.
    auto* kept = new Strings(100, std::string(64, 'x'));
    std::thread other([&] {
        work();
        delete kept;
    });
    other.join();
}

}  // namespace
}  // namespace arena
