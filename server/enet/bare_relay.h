#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace arena::server {

// The floor a room service is measured against: an ENet host that puts peers into rooms of
// `roomSize` in the order they connect and forwards every packet to the other peers of the
// sender's room on the same channel, with no protocol, checks or cache. Load tests only.
class BareRelay {
public:
    static std::unique_ptr<BareRelay> Create(const std::string& address, uint16_t port,
                                             int roomSize, std::string* error);
    ~BareRelay();
    // Runs until `stop` turns true.
    void Run(const std::atomic<bool>& stop);

private:
    struct Impl;
    explicit BareRelay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::server
