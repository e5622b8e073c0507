#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace arena::server {

// The floor the room service is measured against: an ENet host with the service's socket
// settings that forwards every packet to the other peers of the sender's room on the same
// channel, with no protocol, checks or cache. A peer's first packet is its room: a u32 index
// below kMaxRooms, little-endian. Load measurements only.
class BareRelay {
public:
    static constexpr uint32_t kMaxRooms = 1u << 20;

    // `maxPeers`: ENet walks every peer slot on each service call, so compare like with like.
    static std::unique_ptr<BareRelay> Create(const std::string& address, uint16_t port,
                                             size_t maxPeers, std::string* error);
    ~BareRelay();
    // Runs until `stop` turns true.
    void Run(const std::atomic<bool>& stop);

private:
    struct Impl;
    explicit BareRelay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::server
