/*
 * Simulates a network inside one process. Send stamps a payload with one or more delivery times
 * and puts it straight into the receiver's inbox, and Poll hands it out once the network's clock
 * has reached that time. Both ends of a connection share one Link record, held in the network's
 * map, with the sequence numbers and the last reliable delivery time of each direction. Packets
 * name their link by id rather than by pointer, so a packet that outlives its link is recognised
 * and skipped.
 */
#include "platform/net/transport/memory_network.h"

#include <algorithm>

namespace arena::net {

// `lastReliable` is the link's own field for the direction being sent. If the previous reliable
// packet is due at 900 and this draw gives 700, this one is also set to 900, and Packet's `order`
// then keeps the two in sending order.
std::vector<int64_t> MemoryNetwork::Schedule(Channel ch, int64_t& lastReliable) {
    auto draw = [this] {
        int64_t t = now_ + conditions_.latencyMicros;
        if (conditions_.jitterMicros > 0) {
            // Both ends are inclusive: at time 1000 with latency 50 and jitter 10, the packet is
            // due from 1050 to 1060.
            t += std::uniform_int_distribution<int64_t>(0, conditions_.jitterMicros)(random_);
        }
        return t;
    };
    if (ch == Channel::kReliable) {
        lastReliable = std::max(draw(), lastReliable);
        return {lastReliable};
    }
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (conditions_.unreliableLoss > 0 && chance(random_) < conditions_.unreliableLoss) return {};
    std::vector<int64_t> times = {draw()};
    if (conditions_.unreliableDuplicate > 0 && chance(random_) < conditions_.unreliableDuplicate) {
        // The copy draws its own jitter and may arrive first. Both carry the same sequence number,
        // so the receiver delivers only the earlier arrival.
        times.push_back(draw());
    }
    return times;
}

// ---- Server ----

MemoryServerTransport::MemoryServerTransport(MemoryNetwork& network, uint16_t port)
    : network_(network), port_(port) {
    network_.servers_[port_] = this;
}

MemoryServerTransport::~MemoryServerTransport() {
    // Disconnect erases from `connections_`, so the ids are copied before the loop that calls it.
    std::vector<ConnectionId> open;
    for (const auto& [connection, id] : connections_) open.push_back(connection);
    for (ConnectionId c : open) Disconnect(c);
    // A link whose kConnected was not polled yet has no entry in `connections_`. It is detached
    // here, or its client would go on pushing into a destroyed inbox.
    for (auto& [id, link] : network_.links_) {
        if (link.server == this) link.server = nullptr;
    }
    network_.servers_.erase(port_);
}

MemoryNetwork::Link* MemoryServerTransport::FindLink(ConnectionId c, uint64_t* idOut) {
    auto it = connections_.find(c);
    if (it == connections_.end()) return nullptr;
    auto link = network_.links_.find(it->second);
    if (link == network_.links_.end()) return nullptr;
    if (idOut) *idOut = it->second;
    return &link->second;
}

const MemoryNetwork::Link* MemoryServerTransport::FindLink(ConnectionId c) const {
    auto it = connections_.find(c);
    if (it == connections_.end()) return nullptr;
    auto link = network_.links_.find(it->second);
    return link == network_.links_.end() ? nullptr : &link->second;
}

// The timeout is ignored: the clock moves only through Advance, so waiting here could bring
// nothing. Packets that yield no event are skipped within the same call.
bool MemoryServerTransport::Poll(ServerEvent& out, int) {
    while (!inbox_.empty() && inbox_.top().deliverAt <= network_.now_) {
        MemoryNetwork::Packet p = inbox_.top();
        inbox_.pop();
        auto linkIt = network_.links_.find(p.link);
        if (linkIt == network_.links_.end() || linkIt->second.server != this) continue;
        MemoryNetwork::Link& link = linkIt->second;
        if (p.type == ServerEvent::Type::kConnected) {
            // The id is assigned when the event is polled, not when the client connects; until
            // then the link's connection is 0.
            link.connection = nextConnection_++;
            connections_[link.connection] = p.link;
        } else if (!connections_.contains(link.connection)) {
            continue;  // this side already ended the connection
        }
        if (p.type == ServerEvent::Type::kReceived && p.channel == Channel::kUnreliable) {
            // Numbers start at 1, so the first packet passes against 0. After 5 has been
            // delivered, 4 and a second 5 are skipped, while 7 is accepted despite the gap.
            if (p.sequence <= link.deliveredUnreliableToServer) continue;  // late or twice
            link.deliveredUnreliableToServer = p.sequence;
        }
        out.type = p.type;
        out.connection = link.connection;
        out.channel = p.channel;
        out.data = std::move(p.data);
        if (p.type == ServerEvent::Type::kDisconnected) {
            // `link` refers into the network's map, so its connection id must be used before the
            // record is erased.
            connections_.erase(link.connection);
            network_.links_.erase(linkIt);
        }
        return true;
    }
    return false;
}

bool MemoryServerTransport::Send(ConnectionId c, Channel ch, std::span<const uint8_t> data) {
    MemoryNetwork::Link* link = FindLink(c);
    if (!link || !link->client) return false;
    uint64_t sequence = 0;
    if (ch == Channel::kUnreliable) sequence = ++link->unreliableSequenceToClient;
    uint64_t linkId = connections_.at(c);
    for (int64_t at : network_.Schedule(ch, link->lastReliableToClient)) {
        // Each scheduled copy counts: a duplicated packet of 100 bytes adds 200 and a lost one
        // adds nothing. The client's Poll takes the bytes off again.
        link->pendingToClient += data.size();
        link->client->inbox_.push({at, network_.order_++, linkId, ServerEvent::Type::kReceived, ch,
                                   sequence, std::vector<uint8_t>(data.begin(), data.end())});
    }
    return true;
}

void MemoryServerTransport::Disconnect(ConnectionId c) {
    uint64_t linkId = 0;
    MemoryNetwork::Link* link = FindLink(c, &linkId);
    connections_.erase(c);
    if (!link) return;
    link->server = nullptr;
    if (link->client) {
        // Never earlier than the last reliable packet, so what was sent reliably is polled before
        // the kDisconnected. Unreliable packets due later are discarded with the client's inbox.
        const int64_t at = std::max(network_.now_, link->lastReliableToClient);
        link->client->inbox_.push({at,
                                   network_.order_++,
                                   linkId,
                                   ServerEvent::Type::kDisconnected,
                                   Channel::kReliable,
                                   0,
                                   {}});
    } else {
        // The client has already let go, so nobody is left to poll an event and remove the record.
        network_.links_.erase(linkId);
    }
}

size_t MemoryServerTransport::PendingBytes(ConnectionId c) const {
    const MemoryNetwork::Link* link = FindLink(c);
    return link ? link->pendingToClient : 0;
}

// ---- Client ----

MemoryClientTransport::~MemoryClientTransport() {
    // Clears the link's client pointer, which the server would otherwise push through after this
    // object is gone.
    Drop();
}

void MemoryClientTransport::Drop() {
    inbox_ = {};
    connected_ = false;
    if (link_ == 0) return;
    auto it = network_.links_.find(link_);
    link_ = 0;
    // There is no record when Connect found no server; only the queued refusal existed, and it has
    // just been cleared.
    if (it == network_.links_.end()) return;
    MemoryNetwork::Link& link = it->second;
    link.client = nullptr;
    if (link.server) {
        const int64_t at = std::max(network_.now_, link.lastReliableToServer);
        link.server->inbox_.push({at,
                                  network_.order_++,
                                  it->first,
                                  ServerEvent::Type::kDisconnected,
                                  Channel::kReliable,
                                  0,
                                  {}});
    } else {
        network_.links_.erase(it);
    }
}

bool MemoryClientTransport::Connect(std::string_view, uint16_t port) {
    Drop();
    const uint64_t id = network_.nextLink_++;
    link_ = id;
    auto server = network_.servers_.find(port);
    const int64_t at = network_.now_ + network_.conditions_.latencyMicros;
    // An unknown port still returns true. The refusal arrives as a kDisconnected after the
    // latency, with no Link record behind it.
    if (server == network_.servers_.end()) {
        inbox_.push({at,
                     network_.order_++,
                     id,
                     ServerEvent::Type::kDisconnected,
                     Channel::kReliable,
                     0,
                     {}});
        return true;
    }
    MemoryNetwork::Link& link = network_.links_[id];
    link.server = server->second;
    link.client = this;
    // Both directions start at the handshake's time, so no reliable packet can be due before
    // kConnected.
    link.lastReliableToServer = at;
    link.lastReliableToClient = at;
    server->second->inbox_.push(
        {at, network_.order_++, id, ServerEvent::Type::kConnected, Channel::kReliable, 0, {}});
    inbox_.push(
        {at, network_.order_++, id, ServerEvent::Type::kConnected, Channel::kReliable, 0, {}});
    return true;
}

bool MemoryClientTransport::Poll(ClientEvent& out) {
    while (!inbox_.empty() && inbox_.top().deliverAt <= network_.now_) {
        MemoryNetwork::Packet p = inbox_.top();
        inbox_.pop();
        if (p.link != link_) continue;
        auto it = network_.links_.find(link_);
        MemoryNetwork::Link* link = it == network_.links_.end() ? nullptr : &it->second;
        if (p.type == ServerEvent::Type::kReceived && link) {
            // Done before the sequence test, so that a dropped duplicate is also taken off the
            // count. The min keeps the unsigned count from wrapping below zero.
            link->pendingToClient -= std::min(link->pendingToClient, p.data.size());
            if (p.channel == Channel::kUnreliable) {
                if (p.sequence <= link->deliveredUnreliableToClient) continue;
                link->deliveredUnreliableToClient = p.sequence;
            }
        }
        // The cast relies on ServerEvent::Type and ClientEvent::Type listing the same values in
        // the same order.
        out.type = static_cast<ClientEvent::Type>(p.type);
        out.channel = p.channel;
        out.data = std::move(p.data);
        if (p.type == ServerEvent::Type::kConnected) connected_ = true;
        if (p.type == ServerEvent::Type::kDisconnected) {
            connected_ = false;
            if (link) network_.links_.erase(it);
            link_ = 0;
            inbox_ = {};
        }
        return true;
    }
    return false;
}

bool MemoryClientTransport::Send(Channel ch, std::span<const uint8_t> data) {
    // Set only when Poll hands out kConnected, so a send between Connect and that event returns
    // false.
    if (!connected_) return false;
    auto it = network_.links_.find(link_);
    if (it == network_.links_.end() || !it->second.server) return false;
    MemoryNetwork::Link& link = it->second;
    uint64_t sequence = 0;
    if (ch == Channel::kUnreliable) sequence = ++link.unreliableSequenceToServer;
    for (int64_t at : network_.Schedule(ch, link.lastReliableToServer)) {
        link.server->inbox_.push({at, network_.order_++, link_, ServerEvent::Type::kReceived, ch,
                                  sequence, std::vector<uint8_t>(data.begin(), data.end())});
    }
    return true;
}

void MemoryClientTransport::Disconnect() {
    Drop();
}

}  // namespace arena::net
