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

}  // namespace arena::bench
