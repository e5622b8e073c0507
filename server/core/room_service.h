#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/net/clock.h"
#include "platform/net/transport/transport.h"
#include "platform/net/wire/messages.h"
#include "server/core/directory.h"
#include "server/core/event_cache.h"
#include "server/core/log.h"
#include "server/core/room_directory.h"  // the in-process one, which callers construct
#include "server/core/service_settings.h"
#include "server/core/stats.h"
#include "server/core/token_bucket.h"

namespace arena::server {

// The room service on one transport: handshake, matchmaking through the shared directory,
// rooms with their actors, master client, networked objects and event cache, relays of room
// messages and state. Single-threaded: one instance per worker, each with its own transport;
// instances meet only in the directory. Everything a client says is checked here.
class RoomService {
public:
    RoomService(ServiceSettings settings, net::ServerTransport& transport, const net::Clock& clock,
                Directory& directory, int shard = 0, Logger* logger = nullptr);
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    // Handles the waiting transport events (waiting up to `waitMs` for the first), then the
    // timers, then sends what was queued.
    void Update(int waitMs = 0);
    void HandleEvent(const net::ServerEvent& event);
    // Handshake time-outs (swept every 100 ms) and the flush of every queue that has bytes.
    void Tick();
    // Tells every client why, then ends every connection.
    void Shutdown(std::string_view reason);

    const ServiceStats& stats() const { return stats_; }
    size_t RoomCount() const { return rooms_.size(); }
    size_t ConnectionCount() const { return connections_.size(); }

private:
    struct Room;

    enum class State : uint8_t { kAwaitingHello, kMaster, kInRoom };

    struct Connection {
        net::ConnectionId id = 0;
        State state = State::kAwaitingHello;
        int64_t connectedAt = 0;
        int64_t lastHeard = 0;  // the last message from the client
        uint16_t version = 0;   // the protocol version of the session, as its Hello said
        std::string nickname;
        Room* room = nullptr;
        net::ActorNumber actor = 0;
        std::deque<std::pair<net::ObjectId, uint32_t>> idGrants;  // unused ranges, in order
        uint32_t idsLeft = 0;
        TokenBucket reliableMessages;
        TokenBucket reliableBytes;
        TokenBucket unreliableMessages;
        std::vector<uint8_t> outReliable;
        std::vector<uint8_t> outUnreliable;
        bool dirty = false;  // has queued bytes: listed in dirty_
        bool closing = false;
        bool asking = false;  // a join is with the directory: no second one until it answers
        net::CloseCode closeCode = net::CloseCode::kShutdown;
        std::string closeReason;
    };

    struct Room {
        RoomTerms terms;
        std::vector<Connection*> players;  // in order of arrival: the first is the master
        net::ActorNumber nextActor = 1;
        net::ActorNumber master = 0;
        std::string scene;
        net::ObjectId nextObjectId = net::wire::kFirstNetworkedObjectId;
        EventCache cache;
        size_t accounted = 0;  // of cache.bytes(), what the process budget holds for it
    };

    void OnConnected(net::ConnectionId id);
    void OnReceived(Connection& c, net::Channel channel, std::span<const uint8_t> frame);
    void Handle(Connection& c, net::wire::ClientMessage& m);
    void OnHello(Connection& c, net::wire::Hello& m);
    void OnJoinRandom(Connection& c);
    void OnCreate(Connection& c, const net::wire::CreateRoom& m);
    void OnLeave(Connection& c);
    void OnNickname(Connection& c, net::wire::SetNickname& m);
    void OnInstantiate(Connection& c, net::wire::Instantiate& m, bool roomObject);
    void OnDestroy(Connection& c, const net::wire::Destroy& m);
    void OnRoomMessage(Connection& c, net::wire::SendRoomMessage& m);
    void OnState(Connection& c, net::wire::SendState& m);
    void OnScene(Connection& c, net::wire::SetScene& m);

    void TakeSeat(Connection& c, const Seat& seat);
    // A directory's answer to a join: taken to the connection, or given back if it left.
    void Seated(net::ConnectionId id, const Seat& seat);
    void ClaimFor(Connection& c, uint64_t ticket);
    // The connection a directory answer is for, if it is still there and waiting for one.
    Connection* Asker(net::ConnectionId id);
    void EnterRoom(Connection& c, const RoomTerms& terms);
    void LeaveRoom(Connection& c);
    // The leaver's room objects pass to the new master, announced in order.
    void HandOver(Room& room, const Connection& leaver, net::ObjectId id,
                  net::ActorNumber newMaster);
    void GrantIds(Connection& c, bool announce);
    // Brings the process's budget up to date with the room's cache.
    void Account(Room& room);
    // False (and the sender closed) when caching `bytes` more for `c` passes a bound.
    bool CacheAllows(Connection& c, size_t bytes);
    // The actor answering for an object: its owner, or the master for scene objects. Zero if
    // the room has no such object.
    net::ActorNumber Holder(const Room& room, net::ObjectId id) const;

    void Send(Connection& c, const net::wire::ServiceMessage& m);
    void SendEncoded(Connection& c, net::Channel ch, std::span<const uint8_t> message);
    // A room message as encoded for the cache, with its sender's roles last; a session of
    // protocol version 1 gets it without them, as it was before.
    void SendRoomMessage(Connection& c, std::span<const uint8_t> stamped);
    void Broadcast(Room& room, const Connection* except, net::Channel ch,
                   std::span<const uint8_t> message);
    void Refuse(Connection& c, net::wire::MessageKind request, net::RefuseCode code,
                std::string message);
    void FlushConnection(Connection& c);
    void Close(Connection& c, net::CloseCode code, std::string reason);
    void Reap();
    void Forget(net::ConnectionId id);

    ServiceSettings settings_;
    net::ServerTransport& transport_;
    const net::Clock& clock_;
    Directory& directory_;
    int shard_;
    Logger* log_;
    ServiceStats stats_;
    std::unordered_map<net::ConnectionId, std::unique_ptr<Connection>> connections_;
    std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms_;
    std::vector<net::ConnectionId> closing_;
    std::vector<net::ConnectionId> dirty_;
    int64_t lastSweep_ = 0;
    bool trimDue_ = false;  // a room closed: give freed memory back to the system
    int64_t lastTrim_ = 0;
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> unstamped_;  // a room message for a session of version 1
    net::ServerEvent event_;
};

}  // namespace arena::server
