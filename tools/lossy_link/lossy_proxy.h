// A UDP relay on loopback that loses datagrams on purpose: clients talk to its port, it talks
// to the target port with one socket per client, and drops each datagram in either direction
// with the given probability, or all of them while cut.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace arena::tools {

class LossyProxy {
public:
    // Listens on 127.0.0.1 (a free port) and relays to 127.0.0.1:target. `loss` is 0..1.
    LossyProxy(uint16_t target, double loss, uint32_t seed);
    ~LossyProxy();
    LossyProxy(const LossyProxy&) = delete;
    LossyProxy& operator=(const LossyProxy&) = delete;

    // 0 when no socket could be bound.
    uint16_t port() const { return port_; }
    // While cut, nothing passes either way: the link is gone without a word.
    void SetCut(bool cut) { cut_.store(cut); }
    void SetLoss(double loss) { lossPerMillion_.store(static_cast<uint32_t>(loss * 1e6)); }
    // Holds each datagram from the clients for a random 0..maxMs before it goes on, so the
    // target sees round trips that vary; what the target sends back is not held.
    void SetUpstreamJitter(int maxMs) { jitterMs_.store(maxMs); }
    uint64_t Passed() const { return passed_.load(); }
    uint64_t Dropped() const { return dropped_.load(); }

private:
    struct Impl;
    void Run();

    std::unique_ptr<Impl> impl_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::atomic<uint32_t> lossPerMillion_{0};
    std::atomic<int> jitterMs_{0};
    std::atomic<uint64_t> passed_{0};
    std::atomic<uint64_t> dropped_{0};
    std::thread thread_;
};

}  // namespace arena::tools
