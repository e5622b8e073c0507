#pragma once

#include <cstdint>
#include <memory>

#include "platform/net/transport/transport.h"

namespace arena::net {

struct EnetClientSettings {
    uint32_t timeoutMinMs = 10000;  // as kDefaultPeerTimeoutMinMs / MaxMs (enet_support.h)
    uint32_t timeoutMaxMs = 30000;
};

// The client transport over ENet (UDP): channel 0 reliable ordered, channel 1 unreliable
// sequenced. Packets past the frame limit are refused on both sides.
class EnetClientTransport final : public ClientTransport {
public:
    explicit EnetClientTransport(EnetClientSettings settings = {});
    ~EnetClientTransport() override;

    bool Connect(std::string_view host, uint16_t port) override;
    bool Poll(ClientEvent& out) override;
    bool PollQueued(ClientEvent& out) override;
    bool Send(Channel ch, std::span<const uint8_t> data) override;
    void Disconnect() override;
    void Flush() override;

private:
    struct Impl;
    bool Next(ClientEvent& out, bool useSocket);
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::net
