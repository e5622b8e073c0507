/*
 * Forwards packets between ENet peers that share a room, without interpreting what they carry.
 * Create binds the host and hands it to a BareRelay, whose Run loop then does all the work on the
 * calling thread. A peer's first four-byte packet with an acceptable number puts it in a room;
 * from then on each packet it sends is copied to the other peers there, until it disconnects.
 */
#include "server/enet/bare_relay.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/net/transport/enet_support.h"
#include "platform/net/wire/limits.h"
#include "server/enet/enet_server_transport.h"

namespace arena::server {

// The two maps mirror each other: a peer listed under a room in rooms has that room in roomOf, so
// joins and disconnects change both.
struct BareRelay::Impl {
    ENetHost* host = nullptr;
    std::unordered_map<uint32_t, std::vector<ENetPeer*>> rooms;
    std::unordered_map<ENetPeer*, uint32_t> roomOf;
    ~Impl() {
        if (host) enet_host_destroy(host);
    }
};

std::unique_ptr<BareRelay> BareRelay::Create(const std::string& address, uint16_t port,
                                             size_t maxPeers, std::string* error) {
    if (!net::EnsureEnetInitialized()) {
        if (error) *error = "ENet could not be initialised";
        return nullptr;
    }
    ENetAddress a{};
    if (enet_address_set_host_ip(&a, address.c_str()) != 0) {
        if (error) *error = "not an IP address: " + address;
        return nullptr;
    }
    a.port = port;
    const EnetServerSettings same;  // the service's host settings, so that only the logic differs
    auto impl = std::make_unique<Impl>();
    impl->host = enet_host_create(&a, maxPeers, 2, 0, 0);
    if (!impl->host) {
        if (error) *error = "cannot bind UDP port " + std::to_string(port);
        return nullptr;
    }
    impl->host->maximumPacketSize = net::wire::kMaxFrameBytes;
    impl->host->maximumWaitingData = same.maxWaitingBytesPerPeer;
    enet_socket_set_option(impl->host->socket, ENET_SOCKOPT_RCVBUF, same.socketBufferBytes);
    enet_socket_set_option(impl->host->socket, ENET_SOCKOPT_SNDBUF, same.socketBufferBytes);
    return std::unique_ptr<BareRelay>(new BareRelay(std::move(impl)));
}

BareRelay::BareRelay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BareRelay::~BareRelay() = default;

void BareRelay::Run(const std::atomic<bool>& stop) {
    Impl& r = *impl_;
    ENetEvent e{};
    while (!stop.load(std::memory_order_relaxed)) {
        // The service's loop shape: one socket round, then drain what it brought.
        int got = enet_host_service(r.host, &e, 1);
        while (got > 0) {
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                auto it = r.roomOf.find(e.peer);
                if (it != r.roomOf.end()) {
                    for (ENetPeer* p : r.rooms[it->second]) {
                        if (p == e.peer) continue;
                        // Each recipient gets its own packet, because the received one is
                        // destroyed below. Only the reliable flag carries over.
                        ENetPacket* copy =
                            enet_packet_create(e.packet->data, e.packet->dataLength,
                                               e.packet->flags & ENET_PACKET_FLAG_RELIABLE);
                        // A successful send hands the copy to ENet; after a failed one it still
                        // belongs to this loop and must be freed here.
                        if (enet_peer_send(p, e.channelID, copy) != 0) enet_packet_destroy(copy);
                    }
                } else if (e.packet->dataLength == 4) {
                    // The number is read in the host's byte order. One at or above kMaxRooms
                    // leaves the peer roomless, free to try again.
                    uint32_t room = 0;
                    std::memcpy(&room, e.packet->data, 4);
                    if (room < kMaxRooms) {
                        r.rooms[room].push_back(e.peer);
                        r.roomOf[e.peer] = room;
                    }
                }
                enet_packet_destroy(e.packet);
            } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                // ENet reuses peer slots, so a stale pointer would put the next client in this
                // one's room.
                auto it = r.roomOf.find(e.peer);
                if (it != r.roomOf.end()) {
                    std::erase(r.rooms[it->second], e.peer);
                    r.roomOf.erase(it);
                }
            }
            got = enet_host_check_events(r.host, &e);
        }
    }
    // Sends what the last drain queued, since no further service call will.
    enet_host_flush(r.host);
}

}  // namespace arena::server
