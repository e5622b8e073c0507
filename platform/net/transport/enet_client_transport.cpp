/*
 * Runs one outgoing ENet connection at a time and turns ENet's events into ClientEvents. Connect
 * discards the previous host and only starts the handshake; the link counts as up once a poll
 * returns the connect event, and until then Send refuses. Both polls share Next, which hands out
 * one event per call, so callers repeat until it returns false. Every call works on the same host
 * and peer, which Drop releases together.
 */
#include "platform/net/transport/enet_client_transport.h"

#include <enet/enet.h>

#include <string>

#include "platform/net/transport/enet_support.h"
#include "platform/net/wire/limits.h"

namespace arena::net {

struct EnetClientTransport::Impl {
    EnetClientSettings settings;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;

    // Works in any state, even half-way through Connect. The goodbye is flushed before the host is
    // destroyed, since destruction would discard it unsent; no acknowledgement is awaited.
    void Drop() {
        if (peer && connected) {
            enet_host_flush(host);
            enet_peer_disconnect(peer, kGoodbyeData);
            enet_host_flush(host);
        }
        if (host) enet_host_destroy(host);
        host = nullptr;
        peer = nullptr;
        connected = false;
    }
};

EnetClientTransport::EnetClientTransport(EnetClientSettings settings)
    : impl_(std::make_unique<Impl>()) {
    impl_->settings = settings;
}

EnetClientTransport::~EnetClientTransport() {
    impl_->Drop();
}

bool EnetClientTransport::Connect(std::string_view host, uint16_t port) {
    impl_->Drop();
    if (!EnsureEnetInitialized()) return false;
    ENetAddress address{};
    const std::string name(host);
    // Resolving a host name can block the calling thread.
    if (enet_address_set_host(&address, name.c_str()) != 0) return false;
    address.port = port;
    impl_->host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!impl_->host) return false;
    impl_->host->maximumPacketSize = wire::kMaxFrameBytes;
    impl_->host->maximumWaitingData = 4 * 1024 * 1024;  // a late joiner's replay in flight
    impl_->peer = enet_host_connect(impl_->host, &address, kChannelCount, 0);
    if (!impl_->peer) {
        impl_->Drop();
        return false;
    }
    // The 0 keeps ENet's default retry limit.
    enet_peer_timeout(impl_->peer, 0, impl_->settings.timeoutMinMs, impl_->settings.timeoutMaxMs);
    enet_host_flush(impl_->host);
    return true;
}

bool EnetClientTransport::Poll(ClientEvent& out) {
    return Next(out, true);
}

bool EnetClientTransport::PollQueued(ClientEvent& out) {
    return Next(out, false);
}

bool EnetClientTransport::Next(ClientEvent& out, bool useSocket) {
    if (!impl_->host) return false;
    ENetEvent e{};
    int got = enet_host_check_events(impl_->host, &e);
    // Events already queued go first; the socket is serviced only when there are none, and the
    // zero timeout keeps it from waiting.
    if (got == 0 && useSocket) got = enet_host_service(impl_->host, &e, 0);
    if (got <= 0) return false;
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            impl_->connected = true;
            out.type = ClientEvent::Type::kConnected;
            return true;
        case ENET_EVENT_TYPE_RECEIVE:
            out.type = ClientEvent::Type::kReceived;
            out.channel = e.channelID == 1 ? Channel::kUnreliable : Channel::kReliable;
            // Copied because the packet is destroyed next; assign reuses the capacity of the
            // caller's buffer.
            out.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
            enet_packet_destroy(e.packet);
            return true;
        // Also reports an attempt that never connected.
        case ENET_EVENT_TYPE_DISCONNECT:
            out.type = ClientEvent::Type::kDisconnected;
            // ENet has reset the peer; the host goes at the next Connect or destruction.
            impl_->peer = nullptr;
            impl_->connected = false;
            return true;
        case ENET_EVENT_TYPE_NONE:
            break;
    }
    return false;
}

bool EnetClientTransport::Send(Channel ch, std::span<const uint8_t> data) {
    // A frame of exactly kMaxFrameBytes passes; one byte more is refused.
    if (!impl_->peer || !impl_->connected || data.size() > wire::kMaxFrameBytes) return false;
    const bool reliable = ch == Channel::kReliable;
    ENetPacket* packet =
        enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    // On success ENet owns the packet; on failure it is still ours to destroy.
    if (enet_peer_send(impl_->peer, reliable ? 0 : 1, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void EnetClientTransport::Disconnect() {
    impl_->Drop();
}

void EnetClientTransport::Flush() {
    if (impl_->host) enet_host_flush(impl_->host);
}

}  // namespace arena::net
