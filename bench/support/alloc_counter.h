#pragma once

#include <cstdint>

namespace arena::bench {

// Counts every call of the global operator new in this process. A benchmark reads it around
// its timed loop to report allocations per iteration.
std::uint64_t AllocationCount();

class AllocationScope {
public:
    AllocationScope() : start_(AllocationCount()) {}
    std::uint64_t Count() const { return AllocationCount() - start_; }

private:
    std::uint64_t start_;
};

// Called on every operator new while set (null: none), to find where allocations come from.
// The hook must not allocate through operator new itself.
using AllocationHook = void (*)(std::uint64_t size);
void SetAllocationHook(AllocationHook hook);

}  // namespace arena::bench
