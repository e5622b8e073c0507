#include "server/enet/enet_server_transport.h"

#include <enet/enet.h>

#include <atomic>
#include <unordered_map>

#include "platform/net/transport/enet_support.h"
#include "platform/net/wire/limits.h"

namespace arena::server {

namespace {

struct PeerState {
    net::ConnectionId id = 0;
    size_t pending = 0;
    bool closing = false;  // the service ended it: no more events for it
    std::atomic<uint64_t>* unsent = nullptr;
};

void OnPacketFreed(ENetPacket* packet) {
    auto* state = static_cast<PeerState*>(packet->userData);
    if (!state) return;
    state->pending -= std::min(state->pending, packet->dataLength);
    // ENet marks an unreliable packet sent only once it has left; freed unmarked, it was
    // dropped on the way (the peer went, or a throttle).
    if (!(packet->flags & (ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_SENT))) {
        state->unsent->fetch_add(1, std::memory_order_relaxed);
    }
}

// A datagram of one byte is never ENet's (its header alone is longer): it is a Wake(), and
// ends the host's wait at once. From elsewhere it does no more than any stray datagram.
int ENET_CALLBACK WakeIntercept(ENetHost* host, ENetEvent* event) {
    if (host->receivedDataLength != 1 || !event) return 0;
    event->type = ENET_EVENT_TYPE_RECEIVE;
    event->peer = nullptr;
    event->packet = nullptr;
    return 1;
}

}  // namespace

struct EnetServerTransport::Impl {
    ENetHost* host = nullptr;
    uint32_t timeoutMinMs = 0;
    uint32_t timeoutMaxMs = 0;
    net::ConnectionId nextId = 1;
    std::atomic<uint64_t> unsent{0};
    std::unordered_map<net::ConnectionId, ENetPeer*> peers;
    // Owned here, not by the peer: ENet may free a peer's packets after its last event.
    std::unordered_map<ENetPeer*, std::unique_ptr<PeerState>> states;

    ENetSocket wake = ENET_SOCKET_NULL;  // sends Wake()'s datagrams to the host's own port
    ENetAddress self{};

    ~Impl() {
        if (wake != ENET_SOCKET_NULL) enet_socket_destroy(wake);
        if (host) enet_host_destroy(host);  // frees queued packets: states must still live
    }
    ENetPeer* Find(net::ConnectionId c) const {
        auto it = peers.find(c);
        return it == peers.end() ? nullptr : it->second;
    }
};

std::unique_ptr<EnetServerTransport> EnetServerTransport::Create(const EnetServerSettings& s,
                                                                 std::string* error) {
    if (!net::EnsureEnetInitialized()) {
        if (error) *error = "ENet could not be initialised";
        return nullptr;
    }
    ENetAddress address{};
    if (s.address.empty() || s.address == "0.0.0.0") {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host_ip(&address, s.address.c_str()) != 0) {
        if (error) *error = "not an IP address: " + s.address;
        return nullptr;
    }
    address.port = s.port;
    auto impl = std::make_unique<Impl>();
    impl->host = enet_host_create(&address, s.maxPeers, net::kChannelCount, 0, 0);
    if (!impl->host) {
        if (error) *error = "cannot bind UDP port " + std::to_string(s.port);
        return nullptr;
    }
    impl->host->maximumPacketSize = net::wire::kMaxFrameBytes;
    impl->host->maximumWaitingData = s.maxWaitingBytesPerPeer;
    // One socket takes every client of the worker: ENet's 256 KiB drops datagrams in bursts.
    enet_socket_set_option(impl->host->socket, ENET_SOCKOPT_RCVBUF, s.socketBufferBytes);
    enet_socket_set_option(impl->host->socket, ENET_SOCKOPT_SNDBUF, s.socketBufferBytes);
    impl->timeoutMinMs = s.timeoutMinMs;
    impl->timeoutMaxMs = s.timeoutMaxMs;
    impl->host->intercept = WakeIntercept;
    impl->self = impl->host->address;
    if (impl->self.host == ENET_HOST_ANY) enet_address_set_host_ip(&impl->self, "127.0.0.1");
    impl->wake = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    return std::unique_ptr<EnetServerTransport>(new EnetServerTransport(std::move(impl)));
}

EnetServerTransport::EnetServerTransport(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

EnetServerTransport::~EnetServerTransport() = default;

uint64_t EnetServerTransport::UnsentUnreliable() const {
    return impl_->unsent.load(std::memory_order_relaxed);
}

uint16_t EnetServerTransport::port() const {
    return impl_->host->address.port;
}

void EnetServerTransport::Wake() {
    if (impl_->wake == ENET_SOCKET_NULL) return;
    uint8_t byte = 0;
    ENetBuffer buffer{&byte, 1};
    enet_socket_send(impl_->wake, &impl_->self, &buffer, 1);
}

bool EnetServerTransport::Poll(net::ServerEvent& out, int timeoutMs) {
    return Next(out, timeoutMs, true);
}

bool EnetServerTransport::PollQueued(net::ServerEvent& out) {
    return Next(out, 0, false);
}

bool EnetServerTransport::Next(net::ServerEvent& out, int timeoutMs, bool useSocket) {
    ENetEvent e{};
    for (;;) {
        int got = enet_host_check_events(impl_->host, &e);
        if (got == 0 && useSocket) {
            got = enet_host_service(impl_->host, &e, static_cast<uint32_t>(timeoutMs));
        }
        if (got <= 0) return false;
        timeoutMs = 0;
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                auto state = std::make_unique<PeerState>();
                state->id = impl_->nextId++;
                state->unsent = &impl_->unsent;
                if (impl_->nextId == 0) impl_->nextId = 1;
                e.peer->data = state.get();
                enet_peer_timeout(e.peer, 0, impl_->timeoutMinMs, impl_->timeoutMaxMs);
                // ENet's packet throttle drops unreliable packets whenever a round trip takes
                // longer than the last few: under load every peer's did, and state updates the
                // bare relay delivered were lost. The throttle may still rise, never fall.
                enet_peer_throttle_configure(e.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                impl_->peers[state->id] = e.peer;
                out.type = net::ServerEvent::Type::kConnected;
                out.connection = state->id;
                impl_->states[e.peer] = std::move(state);
                return true;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                if (!e.peer) return false;  // a Wake()
                auto* state = static_cast<PeerState*>(e.peer->data);
                if (!state || state->closing) {
                    enet_packet_destroy(e.packet);
                    continue;
                }
                out.type = net::ServerEvent::Type::kReceived;
                out.connection = state->id;
                out.channel =
                    e.channelID == 1 ? net::Channel::kUnreliable : net::Channel::kReliable;
                out.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_packet_destroy(e.packet);
                return true;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto* state = static_cast<PeerState*>(e.peer->data);
                e.peer->data = nullptr;
                if (!state) continue;
                const bool report = !state->closing;
                out.type = net::ServerEvent::Type::kDisconnected;
                out.connection = state->id;
                out.timedOut = e.data != net::kGoodbyeData;
                impl_->peers.erase(state->id);
                impl_->states.erase(e.peer);  // ENet has already freed the peer's packets
                if (report) return true;
                continue;
            }
            case ENET_EVENT_TYPE_NONE:
                return false;
        }
    }
}

bool EnetServerTransport::Send(net::ConnectionId c, net::Channel ch,
                               std::span<const uint8_t> data) {
    ENetPeer* peer = impl_->Find(c);
    if (!peer || data.size() > net::wire::kMaxFrameBytes) return false;
    auto* state = static_cast<PeerState*>(peer->data);
    const bool reliable = ch == net::Channel::kReliable;
    ENetPacket* packet =
        enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    packet->userData = state;
    packet->freeCallback = OnPacketFreed;
    state->pending += data.size();
    if (enet_peer_send(peer, reliable ? 0 : 1, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void EnetServerTransport::Disconnect(net::ConnectionId c) {
    ENetPeer* peer = impl_->Find(c);
    if (!peer) return;
    static_cast<PeerState*>(peer->data)->closing = true;
    enet_peer_disconnect_later(peer, 0);
}

size_t EnetServerTransport::PendingBytes(net::ConnectionId c) const {
    ENetPeer* peer = impl_->Find(c);
    return peer && peer->data ? static_cast<PeerState*>(peer->data)->pending : 0;
}

void EnetServerTransport::Flush() {
    enet_host_flush(impl_->host);
}

}  // namespace arena::server
