#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/transport/transport.h"

namespace arena::server {

struct EnetServerSettings {
    std::string address = "0.0.0.0";
    uint16_t port = 0;
    size_t maxPeers = 4000;
    size_t maxWaitingBytesPerPeer = 256 * 1024;
    int socketBufferBytes = 4 * 1024 * 1024;  // the kernel caps it at net.core.rmem_max
    uint32_t timeoutMinMs = 10000;            // as net::kDefaultPeerTimeoutMinMs / MaxMs
    uint32_t timeoutMaxMs = 30000;
};

// The service side of ENet over UDP. Channel 0 reliable ordered, channel 1 unreliable
// sequenced; packets above the frame limit are refused by ENet itself; each connection's
// unacknowledged bytes are counted through the packets' free callbacks.
class EnetServerTransport final : public net::ServerTransport {
public:
    // Null with `error` set when the port cannot be bound.
    static std::unique_ptr<EnetServerTransport> Create(const EnetServerSettings& settings,
                                                       std::string* error);
    ~EnetServerTransport() override;

    bool Poll(net::ServerEvent& out, int timeoutMs = 0) override;
    bool PollQueued(net::ServerEvent& out) override;
    bool Send(net::ConnectionId c, net::Channel ch, std::span<const uint8_t> data) override;
    void Disconnect(net::ConnectionId c) override;
    size_t PendingBytes(net::ConnectionId c) const override;
    void Flush() override;

    uint16_t port() const;
    // Ends a Poll()'s wait on the worker's thread early; any thread.
    void Wake();
    // Unreliable packets handed to ENet and never sent (the peer went first); any thread.
    uint64_t UnsentUnreliable() const;

private:
    struct Impl;
    explicit EnetServerTransport(std::unique_ptr<Impl> impl);
    bool Next(net::ServerEvent& out, int timeoutMs, bool useSocket);
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::server
