#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string_view>
#include <vector>

#include "platform/net/clock.h"
#include "platform/net/transport/transport.h"

namespace arena::net {

// What the in-memory network does to packets. Loss and duplication touch the unreliable
// channel only; the reliable channel keeps its order whatever the jitter. As with ENet, the
// receiving side sequences the unreliable channel: a packet older than, or the same as, one
// already delivered is dropped, so duplicates and late packets never surface.
struct LinkConditions {
    int64_t latencyMicros = 0;
    int64_t jitterMicros = 0;
    double unreliableLoss = 0.0;
    double unreliableDuplicate = 0.0;
};

class MemoryServerTransport;
class MemoryClientTransport;

// An in-process network for tests: servers listen on a port number, clients connect to it,
// and every packet waits in a queue until its receiver polls. With no latency a packet is
// there at the receiver's next poll, so a test steps clients and service deterministically.
// Time only moves when the test calls Advance, and the network is the clock a test hands to
// the service and the sessions. The network outlives its transports.
class MemoryNetwork final : public Clock {
public:
    explicit MemoryNetwork(uint64_t seed = 1) : random_(seed) {}
    MemoryNetwork(const MemoryNetwork&) = delete;
    MemoryNetwork& operator=(const MemoryNetwork&) = delete;

    void SetConditions(const LinkConditions& c) { conditions_ = c; }
    void Advance(int64_t micros) { now_ += micros; }
    int64_t NowMicros() const override { return now_; }

private:
    friend class MemoryServerTransport;
    friend class MemoryClientTransport;

    struct Packet {
        int64_t deliverAt = 0;
        uint64_t order = 0;
        uint64_t link = 0;
        ServerEvent::Type type = ServerEvent::Type::kReceived;
        Channel channel = Channel::kReliable;
        uint64_t sequence = 0;
        std::vector<uint8_t> data;
        bool operator>(const Packet& o) const {
            return deliverAt != o.deliverAt ? deliverAt > o.deliverAt : order > o.order;
        }
    };
    using Inbox = std::priority_queue<Packet, std::vector<Packet>, std::greater<Packet>>;

    struct Link {
        MemoryServerTransport* server = nullptr;
        MemoryClientTransport* client = nullptr;
        ConnectionId connection = 0;
        int64_t lastReliableToServer = 0;
        int64_t lastReliableToClient = 0;
        uint64_t unreliableSequenceToServer = 0;
        uint64_t unreliableSequenceToClient = 0;
        uint64_t deliveredUnreliableToServer = 0;
        uint64_t deliveredUnreliableToClient = 0;
        size_t pendingToClient = 0;
    };

    // Returns the delivery times of a packet: none when lost, two when duplicated.
    std::vector<int64_t> Schedule(Channel ch, int64_t& lastReliable);

    int64_t now_ = 0;
    uint64_t order_ = 0;
    uint64_t nextLink_ = 1;
    LinkConditions conditions_;
    std::mt19937_64 random_;
    std::map<uint16_t, MemoryServerTransport*> servers_;
    std::map<uint64_t, Link> links_;
};

class MemoryServerTransport final : public ServerTransport {
public:
    MemoryServerTransport(MemoryNetwork& network, uint16_t port);
    ~MemoryServerTransport() override;

    bool Poll(ServerEvent& out, int timeoutMs = 0) override;
    bool Send(ConnectionId c, Channel ch, std::span<const uint8_t> data) override;
    void Disconnect(ConnectionId c) override;
    size_t PendingBytes(ConnectionId c) const override;
    void Flush() override {}

private:
    friend class MemoryClientTransport;
    MemoryNetwork::Link* FindLink(ConnectionId c, uint64_t* id = nullptr);
    const MemoryNetwork::Link* FindLink(ConnectionId c) const;

    MemoryNetwork& network_;
    uint16_t port_;
    ConnectionId nextConnection_ = 1;
    std::map<ConnectionId, uint64_t> connections_;
    MemoryNetwork::Inbox inbox_;
};

class MemoryClientTransport final : public ClientTransport {
public:
    explicit MemoryClientTransport(MemoryNetwork& network) : network_(network) {}
    ~MemoryClientTransport() override;

    bool Connect(std::string_view host, uint16_t port) override;
    bool Poll(ClientEvent& out) override;
    bool Send(Channel ch, std::span<const uint8_t> data) override;
    void Disconnect() override;
    void Flush() override {}

private:
    friend class MemoryServerTransport;
    void Drop();

    MemoryNetwork& network_;
    uint64_t link_ = 0;
    bool connected_ = false;
    MemoryNetwork::Inbox inbox_;
};

}  // namespace arena::net
