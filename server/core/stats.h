#pragma once

#include <atomic>
#include <cstdint>

namespace arena::server {

// Counters a service instance keeps; read from another thread for the figures line.
struct ServiceStats {
    std::atomic<uint64_t> connections{0};
    std::atomic<uint64_t> rooms{0};
    std::atomic<uint64_t> players{0};
    std::atomic<uint64_t> messagesIn{0};
    std::atomic<uint64_t> messagesOut{0};
    std::atomic<uint64_t> bytesIn{0};
    std::atomic<uint64_t> bytesOut{0};
    std::atomic<uint64_t> dropped{0};  // naming a gone object, or state from a non-owner
    std::atomic<uint64_t> refused{0};
    std::atomic<uint64_t> kicked{0};
};

}  // namespace arena::server
