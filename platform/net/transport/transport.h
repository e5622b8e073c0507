#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace arena::net {

using ConnectionId = uint32_t;

// Reliable ordered carries every request and room event; unreliable sequenced carries state
// updates only (a late one is dropped, never delivered after a newer one).
enum class Channel : uint8_t { kReliable = 0, kUnreliable = 1 };
inline constexpr int kChannelCount = 2;

struct ServerEvent {
    enum class Type : uint8_t { kConnected, kReceived, kDisconnected };
    Type type = Type::kReceived;
    ConnectionId connection = 0;
    Channel channel = Channel::kReliable;
    std::vector<uint8_t> data;  // kReceived only; reused between polls
    // kDisconnected only: the client stopped answering, rather than saying goodbye.
    bool timedOut = false;
};

// The service's side of a transport: many connections, each a client.
class ServerTransport {
public:
    virtual ~ServerTransport() = default;
    // Takes the next event, waiting up to `timeoutMs` for one; false when none came. This is
    // where a socket transport sends what was queued and reads what arrived.
    virtual bool Poll(ServerEvent& out, int timeoutMs = 0) = 0;
    // Takes an event that has already arrived, without touching the socket: draining with it
    // lets replies and acknowledgements leave together on the next Poll.
    virtual bool PollQueued(ServerEvent& out) { return Poll(out, 0); }
    virtual bool Send(ConnectionId c, Channel ch, std::span<const uint8_t> data) = 0;
    // Ends a connection once what was sent to it has gone out. No kDisconnected follows.
    virtual void Disconnect(ConnectionId c) = 0;
    // Bytes sent to a connection and not yet taken by it: the service bounds this.
    virtual size_t PendingBytes(ConnectionId c) const = 0;
    virtual void Flush() = 0;
};

struct ClientEvent {
    enum class Type : uint8_t { kConnected, kReceived, kDisconnected };
    Type type = Type::kReceived;
    Channel channel = Channel::kReliable;
    std::vector<uint8_t> data;
};

// The client's side: at most one connection at a time.
class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    // Starts connecting; kConnected or kDisconnected follows. Any current connection is
    // dropped first without an event.
    virtual bool Connect(std::string_view host, uint16_t port) = 0;
    virtual bool Poll(ClientEvent& out) = 0;
    virtual bool PollQueued(ClientEvent& out) { return Poll(out); }
    virtual bool Send(Channel ch, std::span<const uint8_t> data) = 0;
    // Leaves gracefully after what was sent has gone out. No kDisconnected follows.
    virtual void Disconnect() = 0;
    virtual void Flush() = 0;
};

}  // namespace arena::net
