/*
 * Runs one shard's connections and rooms, from polling the transport to sending the replies.
 * Update feeds each event to a handler, and received frames are split, rate-checked, decoded and
 * dispatched by message type. Handlers change the room and its cache, then append encoded messages
 * to per-connection buffers, which Tick flushes. Joins go through the directory, whose answers
 * come back by connection id, as the asker may have gone by then. Closing is done in two steps:
 * Close only marks a connection, and Reap later takes it out of its room and destroys it, so
 * references stay valid while a handler runs.
 */
#include "server/core/room_service.h"

#include <malloc.h>

#include <algorithm>

#include "platform/net/wire/limits.h"
#include "platform/net/wire/names.h"

namespace arena::server {

namespace wire = net::wire;
using net::Channel;
using net::CloseCode;
using net::JoinFailCode;
using net::RefuseCode;

namespace {

// Runs over the whole configured key whatever the guess, so the time taken does not tell how
// many leading bytes were right.
bool SameKey(std::string_view given, std::string_view expected) {
    // The length has to count by itself: the loop stops at the expected key's end, so a longer key
    // that begins with the expected one would otherwise match.
    uint8_t diff = given.size() != expected.size() ? 1 : 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const uint8_t g = i < given.size() ? static_cast<uint8_t>(given[i]) : 0;
        diff |= g ^ static_cast<uint8_t>(expected[i]);
    }
    return diff == 0;
}

bool IsState(const wire::ClientMessage& m) {
    return std::holds_alternative<wire::SendState>(m);
}

// The word the log gives each reason the service closes a connection for.
const char* CloseCategory(CloseCode code) {
    switch (code) {
        case CloseCode::kShutdown:
            return "shutdown";
        case CloseCode::kBadAppKey:
            return "bad key";
        case CloseCode::kBadVersion:
            return "bad version";
        case CloseCode::kMalformed:
            return "malformed";
        case CloseCode::kProtocolViolation:
            return "protocol";
        case CloseCode::kRateLimit:
            return "rate";
        case CloseCode::kTooSlow:
            return "backlog";
        case CloseCode::kRoomCacheFull:
            return "cache full";
        case CloseCode::kHandshakeTimeout:
            return "handshake time-out";
        case CloseCode::kServiceFull:
            return "service full";
        case CloseCode::kIdle:
            return "idle";
    }
    return "closed";
}

}  // namespace

RoomService::RoomService(ServiceSettings settings, net::ServerTransport& transport,
                         const net::Clock& clock, Directory& directory, int shard, Logger* logger)
    : settings_(std::move(settings)),
      transport_(transport),
      clock_(clock),
      directory_(directory),
      shard_(shard),
      log_(logger) {
    // A cap of 0 becomes 1, so a room can hold at least its creator.
    settings_.limits.maxPlayersCap = std::clamp<uint8_t>(
        settings_.limits.maxPlayersCap, 1, static_cast<uint8_t>(wire::kMaxPlayersPerRoom));
    // OnInstantiate grants more ids once fewer than half a block are left. With a block of 1 that
    // half is 0, the count could never fall below it, and no second block would come.
    settings_.limits.idBlock = std::max<uint32_t>(settings_.limits.idBlock, 2);
    // Services given the same budget object share one memory limit; without one, this service
    // counts alone.
    if (!settings_.budget) settings_.budget = std::make_shared<CacheBudget>();
}

RoomService::~RoomService() = default;

void RoomService::Update(int waitMs) {
    // Bounded so that a steady stream cannot hold back the flush: what the events queued goes
    // out after at most this many of them.
    constexpr int kMaxEventsPerUpdate = 256;
    // One socket round a tick: what the last tick queued leaves with the acknowledgements.
    if (transport_.Poll(event_, waitMs)) {
        HandleEvent(event_);
        // Starts at 1 because the event from Poll already counts towards the limit.
        for (int i = 1; i < kMaxEventsPerUpdate && transport_.PollQueued(event_); ++i) {
            HandleEvent(event_);
        }
    }
    Tick();
}

void RoomService::HandleEvent(const net::ServerEvent& event) {
    switch (event.type) {
        case net::ServerEvent::Type::kConnected:
            OnConnected(event.connection);
            break;
        case net::ServerEvent::Type::kReceived: {
            auto it = connections_.find(event.connection);
            if (it != connections_.end()) OnReceived(*it->second, event.channel, event.data);
            break;
        }
        case net::ServerEvent::Type::kDisconnected: {
            auto it = connections_.find(event.connection);
            if (it == connections_.end()) break;
            Connection& c = *it->second;
            if (event.timedOut) {
                Logf(log_, LogLevel::kInfo,
                     "connection %u (actor %u) closed: time-out (the client stopped answering)",
                     c.id, c.actor);
            } else {
                Logf(log_, LogLevel::kInfo, "connection %u (actor %u) closed: left", c.id, c.actor);
            }
            // The room must let go first: its player list holds plain pointers to connections, and
            // Forget destroys this one.
            if (c.room) LeaveRoom(c);
            Forget(event.connection);
            break;
        }
    }
    // No handler is running here, so connections marked by Close can be destroyed without leaving
    // a reference behind.
    Reap();
}

void RoomService::Tick() {
    directory_.Deliver(shard_);
    const int64_t now = clock_.NowMicros();
    constexpr int64_t kSweepMicros = 100'000;
    // A clock that has stepped back also triggers a sweep; otherwise none would run until it
    // caught up with lastSweep_.
    if (now - lastSweep_ >= kSweepMicros || now < lastSweep_) {
        lastSweep_ = now;
        for (auto& [id, c] : connections_) {
            if (c->closing) continue;
            // Only connections before their hello or outside a room are timed here. One that is in
            // a room has no idle limit in this sweep.
            if (c->state == State::kAwaitingHello &&
                now - c->connectedAt > settings_.limits.handshakeTimeoutMicros) {
                Close(*c, CloseCode::kHandshakeTimeout, "no hello in time");
            } else if (c->state == State::kMaster &&
                       now - c->lastHeard > settings_.limits.idleTimeoutMicros) {
                Close(*c, CloseCode::kIdle, "idle outside a room");
            }
        }
    }
    // The list holds ids rather than pointers because a connection may have been destroyed since
    // it was queued. Flushing can mark a connection for closing but never adds to this list, so
    // the loop may run over it directly.
    for (net::ConnectionId id : dirty_) {
        auto it = connections_.find(id);
        if (it != connections_.end()) {
            it->second->dirty = false;
            FlushConnection(*it->second);
        }
    }
    dirty_.clear();
    Reap();  // the transport sends what was queued on its next poll
    // glibc keeps freed memory for reuse; a closed room's cache goes back to the system, at
    // most once a second.
    if (trimDue_ && (now - lastTrim_ >= 1'000'000 || now < lastTrim_)) {
        // A room that closes within a second of the last trim leaves the flag set, so a later tick
        // does the work.
        trimDue_ = false;
        lastTrim_ = now;
        malloc_trim(0);
    }
    stats_.rooms.store(rooms_.size(), std::memory_order_relaxed);
    stats_.connections.store(connections_.size(), std::memory_order_relaxed);
}

void RoomService::Shutdown(std::string_view reason) {
    // All connections are marked before any is reaped. SendEncoded skips marked ones, so the
    // departures that Reap causes are not announced to players who are leaving too.
    for (auto& [id, c] : connections_) Close(*c, CloseCode::kShutdown, std::string(reason));
    Reap();
    // No later Update can be counted on to poll the transport, so the closing messages are pushed
    // out here.
    transport_.Flush();
}

// ---- Connections ----

void RoomService::OnConnected(net::ConnectionId id) {
    const int64_t now = clock_.NowMicros();
    auto c = std::make_unique<Connection>();
    c->id = id;
    c->connectedAt = now;
    c->lastHeard = now;
    const ServiceLimits& l = settings_.limits;
    c->reliableMessages = TokenBucket(l.reliableMessagesPerSecond, l.reliableMessagesBurst, now);
    c->reliableBytes = TokenBucket(l.reliableBytesPerSecond, l.reliableBytesBurst, now);
    c->unreliableMessages =
        TokenBucket(l.unreliableMessagesPerSecond, l.unreliableMessagesBurst, now);
    Connection& ref = *c;
    // Measured before the insertion: with a limit of 100, the 101st connection is refused. It is
    // registered all the same, because Reap needs the entry to send the reason and disconnect.
    const bool full = connections_.size() >= l.maxConnections;
    connections_[id] = std::move(c);
    Logf(log_, LogLevel::kInfo, "connection %u opened", id);
    if (full) Close(ref, CloseCode::kServiceFull, "the service is full");
}

void RoomService::OnReceived(Connection& c, Channel channel, std::span<const uint8_t> frame) {
    if (c.closing) return;
    stats_.bytesIn.fetch_add(frame.size(), std::memory_order_relaxed);
    const int64_t now = clock_.NowMicros();
    c.lastHeard = now;
    wire::FrameReader reader(frame);
    std::span<const uint8_t> body;
    wire::ClientMessage message;
    // One frame may carry several messages. The loop ends as soon as a handler closes the
    // connection, so what follows in the frame is not acted on.
    while (!c.closing && reader.Next(body)) {
        stats_.messagesIn.fetch_add(1, std::memory_order_relaxed);
        // The rate is charged before decoding, so malformed messages cost as much as good ones.
        // Reliable traffic pays by message and by byte, and unreliable traffic by message only.
        const bool withinRate =
            channel == Channel::kReliable
                ? c.reliableMessages.Take(1, now) &&
                      c.reliableBytes.Take(static_cast<double>(body.size()), now)
                : c.unreliableMessages.Take(1, now);
        if (!withinRate) {
            Close(c, CloseCode::kRateLimit, "message rate above the limit");
            return;
        }
        const wire::WireError e = wire::DecodeClientMessage(body, message);
        if (e != wire::WireError::kNone) {
            Close(c, CloseCode::kMalformed, "malformed message: " + std::string(wire::ToString(e)));
            return;
        }
        // State updates must come on the unreliable channel and everything else on the reliable
        // one. The comparison catches both mix-ups at once.
        if (IsState(message) != (channel == Channel::kUnreliable)) {
            Close(c, CloseCode::kProtocolViolation, "message on the wrong channel");
            return;
        }
        Handle(c, message);
    }
    // The reader's error is read only after the loop, so the whole messages ahead of a broken one
    // have already been handled.
    if (!c.closing && reader.error() != wire::WireError::kNone) {
        Close(c, CloseCode::kMalformed,
              "malformed frame: " + std::string(wire::ToString(reader.error())));
    }
}

void RoomService::Handle(Connection& c, wire::ClientMessage& m) {
    if (c.state == State::kAwaitingHello) {
        if (auto* hello = std::get_if<wire::Hello>(&m)) {
            OnHello(c, *hello);
        } else {
            Close(c, CloseCode::kProtocolViolation, "hello expected first");
        }
        return;
    }
    std::visit(
        [this, &c](auto& msg) {
            using T = std::decay_t<decltype(msg)>;
            if constexpr (std::is_same_v<T, wire::Hello>) {
                Close(c, CloseCode::kProtocolViolation, "second hello");
            } else if constexpr (std::is_same_v<T, wire::GetRoomCount>) {
                Send(c, wire::RoomCount{static_cast<uint32_t>(directory_.TotalRooms())});
            } else if constexpr (std::is_same_v<T, wire::JoinRandomRoom>) {
                OnJoinRandom(c);
            } else if constexpr (std::is_same_v<T, wire::CreateRoom>) {
                OnCreate(c, msg);
            } else if constexpr (std::is_same_v<T, wire::LeaveRoom>) {
                OnLeave(c);
            } else if constexpr (std::is_same_v<T, wire::SetNickname>) {
                OnNickname(c, msg);
            } else if constexpr (std::is_same_v<T, wire::Instantiate>) {
                OnInstantiate(c, msg, false);
            } else if constexpr (std::is_same_v<T, wire::InstantiateRoomObject>) {
                OnInstantiate(c, msg, true);
            } else if constexpr (std::is_same_v<T, wire::Destroy>) {
                OnDestroy(c, msg);
            } else if constexpr (std::is_same_v<T, wire::SendRoomMessage>) {
                OnRoomMessage(c, msg);
            } else if constexpr (std::is_same_v<T, wire::SendState>) {
                OnState(c, msg);
            } else if constexpr (std::is_same_v<T, wire::SetScene>) {
                OnScene(c, msg);
            }
        },
        m);
}

void RoomService::OnHello(Connection& c, wire::Hello& m) {
    if (m.protocolVersion < wire::kOldestProtocolVersion ||
        m.protocolVersion > settings_.protocolVersion) {
        Close(c, CloseCode::kBadVersion,
              "protocol version " + std::to_string(wire::kOldestProtocolVersion) + " to " +
                  std::to_string(settings_.protocolVersion) + " expected");
        return;
    }
    if (!SameKey(m.appKey, settings_.appKey)) {
        Close(c, CloseCode::kBadAppKey, "application key refused");
        return;
    }
    c.state = State::kMaster;
    // The client's own version is kept, not the service's newest, because SendRoomMessage picks
    // the message form by it.
    c.version = m.protocolVersion;
    c.nickname = std::move(m.nickname);
    Send(c, wire::Welcome{c.version});
    // A ticket in the hello comes from a Redirect sent on another connection. Welcome is queued
    // first because the claim may be answered inside this call, and its result must follow it.
    if (m.ticket != 0) ClaimFor(c, m.ticket);
}

// ---- Matchmaking ----

RoomService::Connection* RoomService::Asker(net::ConnectionId id) {
    // Finds the connection a directory answer is for, or null when it has gone, is closing or no
    // longer waits. Clearing the flag means one answer is used once and the player may ask again.
    auto it = connections_.find(id);
    if (it == connections_.end()) return nullptr;
    Connection& c = *it->second;
    if (c.closing || !c.asking) return nullptr;
    c.asking = false;
    return &c;
}

void RoomService::OnJoinRandom(Connection& c) {
    if (c.room || c.asking) {
        Send(c, wire::JoinFailed{JoinFailCode::kAlreadyInRoom,
                                 c.room ? "already in a room" : "a join is under way"});
        return;
    }
    // Set before the call because the directory may answer inside it. Set afterwards, Asker would
    // reject that answer and the flag would then block every later join.
    c.asking = true;
    const net::ConnectionId id = c.id;
    directory_.SeatRandom(shard_, clock_.NowMicros(), [this, id](Seat seat) { Seated(id, seat); });
}

void RoomService::OnCreate(Connection& c, const wire::CreateRoom& m) {
    if (c.room || c.asking) {
        Send(c, wire::JoinFailed{JoinFailCode::kAlreadyInRoom,
                                 c.room ? "already in a room" : "a join is under way"});
        return;
    }
    if (!wire::IsValidRoomName(m.name)) {
        Send(c, wire::JoinFailed{JoinFailCode::kBadRoomName,
                                 "a room name is 1 to 32 of a-z, A-Z, 0-9, _ and -"});
        return;
    }
    const ServiceLimits& l = settings_.limits;
    // New rooms stop at three quarters of the process limit, which leaves the last quarter for
    // rooms already open to grow into. With a limit of 1000 bytes, creation is refused from 751.
    // Joining an existing room is not checked here.
    if (settings_.budget->bytes.load(std::memory_order_relaxed) > l.maxProcessCacheBytes / 4 * 3) {
        Send(c, wire::JoinFailed{JoinFailCode::kNoMemory,
                                 "the service is short of memory for another room"});
        return;
    }
    const uint8_t cap = settings_.limits.maxPlayersCap;
    // Zero asks for the largest room allowed: with a cap of 8, a request for 0 gives 8 seats,
    // while 9 is refused below.
    const uint8_t maxPlayers = m.maxPlayers == 0 ? cap : m.maxPlayers;
    if (maxPlayers > cap) {
        Send(c, wire::JoinFailed{JoinFailCode::kBadMaxPlayers,
                                 "at most " + std::to_string(cap) + " players a room"});
        return;
    }
    c.asking = true;
    const net::ConnectionId id = c.id;
    directory_.SeatCreate(shard_, m.name, maxPlayers, m.open, clock_.NowMicros(),
                          [this, id](Seat seat) { Seated(id, seat); });
}

void RoomService::Seated(net::ConnectionId id, const Seat& seat) {
    if (Connection* asker = Asker(id)) {
        TakeSeat(*asker, seat);
    } else if (seat.taken) {
        directory_.PlayerGone(shard_, seat.taken->name);  // its player left meanwhile
    }
}

// The order of the tests matters: a failed seat has no other usable fields, and a taken one needs
// no ticket. A seat elsewhere is answered with a redirect, and only a seat held on this shard is
// claimed at once.
void RoomService::TakeSeat(Connection& c, const Seat& seat) {
    if (!seat.ok) {
        Send(c, wire::JoinFailed{seat.code, seat.message});
        return;
    }
    if (seat.taken) {
        EnterRoom(c, *seat.taken);
        return;
    }
    if (!seat.host.empty() || seat.shard != shard_) {
        Send(c, wire::Redirect{seat.port, seat.ticket, seat.host});
        return;
    }
    ClaimFor(c, seat.ticket);
}

void RoomService::ClaimFor(Connection& c, uint64_t ticket) {
    // Asker cleared the flag when the seat arrived, so it is set again for this second question.
    c.asking = true;
    const net::ConnectionId id = c.id;
    directory_.ClaimSeat(shard_, ticket, clock_.NowMicros(), [this, id](ClaimResult claim) {
        // Called before the outcome is looked at, so that a failed claim also clears the flag and
        // the player can try again.
        Connection* asker = Asker(id);
        if (!claim.terms) {
            if (asker) Send(*asker, wire::JoinFailed{claim.code, claim.message});
        } else if (asker) {
            EnterRoom(*asker, *claim.terms);
        } else {
            directory_.PlayerGone(shard_, claim.terms->name);  // its player left meanwhile
        }
    });
}

void RoomService::EnterRoom(Connection& c, const RoomTerms& terms) {
    auto it = rooms_.find(terms.name);
    // The first player to arrive creates the room; until then it exists only in the directory.
    if (it == rooms_.end()) {
        auto room = std::make_unique<Room>();
        room->terms = terms;
        it = rooms_.emplace(terms.name, std::move(room)).first;
        Logf(log_, LogLevel::kInfo, "room %s opened (%u players max)", terms.name.c_str(),
             terms.maxPlayers);
    }
    Room& room = *it->second;
    c.room = &room;
    // Numbers count upwards for as long as the room lives, so a newcomer is not taken for a player
    // who left, whose messages may still be cached.
    c.actor = room.nextActor++;
    c.state = State::kInRoom;
    room.players.push_back(&c);
    if (room.master == 0) room.master = c.actor;
    stats_.players.fetch_add(1, std::memory_order_relaxed);
    // Done before RoomJoined is built, because that message carries the first block of ids;
    // announcing it as well would grant it twice.
    GrantIds(c, false);

    wire::RoomJoined joined;
    joined.roomName = terms.name;
    joined.maxPlayers = terms.maxPlayers;
    joined.open = terms.open;
    joined.actor = c.actor;
    joined.masterActor = room.master;
    joined.scene = room.scene;
    joined.idFirst = c.idGrants.empty() ? 0 : c.idGrants.front().first;
    joined.idCount = c.idGrants.empty() ? 0 : c.idGrants.front().second;
    // The joiner is already in the player list, so it finds itself there too.
    for (const Connection* p : room.players) joined.players.push_back({p->actor, p->nickname});
    Send(c, joined);

    scratch_.clear();
    wire::Encode(wire::ServiceMessage{wire::PlayerEntered{{c.actor, c.nickname}}}, scratch_);
    Broadcast(room, &c, Channel::kReliable, scratch_);

    // The joiner's one ordered sequence: objects, then buffered messages, then the marker.
    room.cache.ForEachObject(
        [&](const EventCache::Object& o) { SendEncoded(c, Channel::kReliable, o.encoded); });
    // If the replay takes the joiner over its backlog limit, SendEncoded closes it and ignores the
    // remaining messages.
    room.cache.ForEachMessage([&](const EventCache::Message& m) { SendRoomMessage(c, m.encoded); });
    Send(c, wire::JoinComplete{});
    Logf(log_, LogLevel::kDebug, "connection %u is actor %u of room %s", c.id, c.actor,
         terms.name.c_str());
}

void RoomService::OnLeave(Connection& c) {
    if (!c.room) {
        Refuse(c, wire::MessageKind::kLeaveRoom, RefuseCode::kNotInRoom, "not in a room");
        return;
    }
    LeaveRoom(c);
    Send(c, wire::LeftRoom{});
}

// Takes a player out of its room and tells the others in a fixed order: objects destroyed or
// handed over, then PlayerLeft, then MasterChanged. The caller must have checked c.room. If this
// was the last player the room is destroyed, so no reference to it may be used afterwards.
void RoomService::LeaveRoom(Connection& c) {
    Room& room = *c.room;
    const net::ActorNumber actor = c.actor;
    const bool wasMaster = room.master == actor;
    // Removed first, so the choice of the next master sees only those who stay. Players are
    // appended on entry, which makes the front one the longest present; an empty list gives master
    // 0.
    std::erase(room.players, &c);
    // The longest-present player is the next master.
    const net::ActorNumber nextMaster =
        wasMaster ? (room.players.empty() ? 0 : room.players.front()->actor) : room.master;
    // Its own objects go with the leaver; the room's objects stay, under the next master,
    // with what was said about them (and, from a master, what it said for the scene).
    for (net::ObjectId id : room.cache.ObjectsOwnedBy(actor)) {
        // The loop runs over a separate list of ids, so objects can be removed or transferred
        // inside it.
        const EventCache::Object* o = room.cache.FindObject(id);
        if (o && o->roomObject && nextMaster != 0) {
            HandOver(room, c, id, nextMaster);
            continue;
        }
        room.cache.RemoveObject(id);
        scratch_.clear();
        wire::Encode(wire::ServiceMessage{wire::ObjectDestroyed{id}}, scratch_);
        Broadcast(room, &c, Channel::kReliable, scratch_);
    }
    // Runs after the object loop, so FindObject sees only the survivors. Messages about the room's
    // objects stay whoever sent them, while those about other players' own objects go with their
    // sender.
    room.cache.RemoveMessagesFrom(actor, [&](net::ObjectId about) {
        if (about < wire::kFirstNetworkedObjectId) return wasMaster && nextMaster != 0;
        const EventCache::Object* o = room.cache.FindObject(about);
        return o && o->roomObject;
    });
    scratch_.clear();
    wire::Encode(wire::ServiceMessage{wire::PlayerLeft{actor}}, scratch_);
    Broadcast(room, &c, Channel::kReliable, scratch_);
    if (wasMaster) {
        room.master = nextMaster;
        if (room.master != 0) {
            scratch_.clear();
            wire::Encode(wire::ServiceMessage{wire::MasterChanged{room.master}}, scratch_);
            Broadcast(room, &c, Channel::kReliable, scratch_);
        }
    }
    c.room = nullptr;
    c.actor = 0;
    c.state = State::kMaster;
    c.idGrants.clear();
    c.idsLeft = 0;
    stats_.players.fetch_sub(1, std::memory_order_relaxed);
    // Copied because the erase below destroys the room that owns the string, and the log line
    // still needs it.
    const std::string name = room.terms.name;
    directory_.PlayerGone(shard_, name);
    Account(room);
    if (room.players.empty()) {
        // Account has just brought this figure up to date, so subtracting it removes exactly the
        // room's share.
        settings_.budget->bytes.fetch_sub(room.accounted, std::memory_order_relaxed);
        trimDue_ = true;
        // The directory may still list the name for a held seat. When that ticket is claimed,
        // EnterRoom opens a fresh room with an empty cache.
        rooms_.erase(name);
        Logf(log_, LogLevel::kInfo, "room %s closed", name.c_str());
    }
}

void RoomService::HandOver(Room& room, const Connection& leaver, net::ObjectId id,
                           net::ActorNumber newMaster) {
    // The owner is written inside the stored creation message, so changing the cache entry alone
    // would still tell late joiners the old one. The message is therefore decoded, past its
    // two-byte length prefix, and encoded again with the new master.
    const EventCache::Object* o = room.cache.FindObject(id);
    wire::ServiceMessage created;
    if (!o ||
        wire::DecodeServiceMessage(std::span<const uint8_t>(o->encoded).subspan(2), created) !=
            wire::WireError::kNone ||
        !std::holds_alternative<wire::ObjectCreated>(created)) {
        return;
    }
    std::get<wire::ObjectCreated>(created).owner = newMaster;
    std::vector<uint8_t> encoded;
    if (!wire::Encode(created, encoded)) return;
    room.cache.TransferObject(id, newMaster, std::move(encoded));
    scratch_.clear();
    wire::Encode(wire::ServiceMessage{wire::ObjectOwnerChanged{id, newMaster}}, scratch_);
    Broadcast(room, &leaver, Channel::kReliable, scratch_);
}

// Moves the shared budget by the difference since the last call, so it must follow each change to
// the cache. If 500 bytes were accounted and the cache now holds 380, 120 are subtracted.
void RoomService::Account(Room& room) {
    const size_t now = room.cache.bytes();
    // The budget is one counter for every worker: written only when the room's share moved.
    if (now == room.accounted) return;
    if (now > room.accounted) {
        settings_.budget->bytes.fetch_add(now - room.accounted, std::memory_order_relaxed);
    } else {
        // The unsigned sizes are subtracted larger minus smaller, hence the two branches.
        settings_.budget->bytes.fetch_sub(room.accounted - now, std::memory_order_relaxed);
    }
    room.accounted = now;
}

// Tests the room's limit, the player's share and the process limit in turn. A refusal closes the
// connection, so the caller must return without touching the cache. The new bytes count in full
// even when the message will replace another: at 900 of 1000, replacing 150 bytes with 150 is
// refused.
bool RoomService::CacheAllows(Connection& c, size_t bytes) {
    const ServiceLimits& l = settings_.limits;
    if (c.room->cache.bytes() + bytes > l.maxCacheBytes) {
        Close(c, CloseCode::kRoomCacheFull, "the room's cache is full");
        return false;
    }
    if (c.room->cache.BytesOf(c.actor) + bytes > l.maxClientCacheBytes) {
        Close(c, CloseCode::kRoomCacheFull, "this player's share of the room's cache is full");
        return false;
    }
    if (settings_.budget->bytes.load(std::memory_order_relaxed) + bytes > l.maxProcessCacheBytes) {
        Close(c, CloseCode::kRoomCacheFull, "the service's cache is full");
        return false;
    }
    return true;
}

void RoomService::GrantIds(Connection& c, bool announce) {
    Room& room = *c.room;
    const uint32_t count = settings_.limits.idBlock;
    // Written as a subtraction because nextObjectId plus count could wrap round to ids already
    // used.
    if (room.nextObjectId > UINT32_MAX - count) return;  // a room this old creates no more
    c.idGrants.emplace_back(room.nextObjectId, count);
    c.idsLeft += count;
    if (announce) Send(c, wire::IdGrant{room.nextObjectId, count});
    // Each block starts where the last one ended, whoever got it, so two players cannot be granted
    // the same id.
    room.nextObjectId += count;
}

// ---- Room traffic ----

void RoomService::OnNickname(Connection& c, wire::SetNickname& m) {
    // The name is kept outside a room as well, so the next join announces the new one.
    c.nickname = std::move(m.nickname);
    if (!c.room) return;
    scratch_.clear();
    wire::Encode(wire::ServiceMessage{wire::PlayerRenamed{{c.actor, c.nickname}}}, scratch_);
    Broadcast(*c.room, &c, Channel::kReliable, scratch_);
}

// Tells which actor may speak for an object: the master for scene objects, the recorded owner for
// networked ones. Zero means nobody, either because the id is 0 or because the object no longer
// exists.
net::ActorNumber RoomService::Holder(const Room& room, net::ObjectId id) const {
    if (id == 0) return 0;
    if (id < wire::kFirstNetworkedObjectId) return room.master;
    const EventCache::Object* o = room.cache.FindObject(id);
    return o ? o->owner : 0;
}

void RoomService::OnInstantiate(Connection& c, wire::Instantiate& m, bool roomObject) {
    if (!c.room) {
        Refuse(c, wire::MessageKind::kInstantiate, RefuseCode::kNotInRoom, "not in a room");
        return;
    }
    // Ids must be used strictly in order from the oldest grant. After the grant of 4 ids from
    // 1000, the first creation must name 1000, which leaves 3 from 1001.
    if (c.idGrants.empty() || m.objectId != c.idGrants.front().first) {
        Close(c, CloseCode::kProtocolViolation, "object id is not the next one granted");
        return;
    }
    auto& front = c.idGrants.front();
    ++front.first;
    if (--front.second == 0) c.idGrants.pop_front();
    --c.idsLeft;
    // Refilling early lets the client go on creating while the new grant is on its way. With
    // blocks of 10, the sixth creation leaves 4, below half, and the new block makes 14.
    if (c.idsLeft < settings_.limits.idBlock / 2) GrantIds(c, true);

    Room& room = *c.room;
    if (roomObject && room.master != c.actor) {
        // The id is spent all the same, so the sender's grants stay in step.
        Refuse(c, wire::MessageKind::kInstantiateRoomObject, RefuseCode::kNotMaster,
               "only the master client creates room objects");
        return;
    }
    const ServiceLimits& l = settings_.limits;
    if (room.cache.objectCount() >= l.maxCachedObjects) {
        Close(c, CloseCode::kRoomCacheFull, "the room holds its maximum of objects");
        return;
    }
    EventCache::Object object;
    object.id = m.objectId;
    object.owner = c.actor;
    object.roomObject = roomObject;
    // Encoded once for both uses, so present players and late joiners get the same bytes.
    if (!wire::Encode(
            wire::ServiceMessage{wire::ObjectCreated{m.objectId, std::move(m.templateName), c.actor,
                                                     m.position, m.rotation, std::move(m.args)}},
            object.encoded)) {
        Close(c, CloseCode::kMalformed, "creation too large");
        return;
    }
    if (!CacheAllows(c, object.encoded.size())) return;
    // Broadcast before the object is moved into the cache, because the move takes its encoded
    // bytes along.
    Broadcast(room, &c, Channel::kReliable, object.encoded);
    room.cache.AddObject(std::move(object));
    Account(room);
}

void RoomService::OnDestroy(Connection& c, const wire::Destroy& m) {
    if (!c.room) {
        Refuse(c, wire::MessageKind::kDestroy, RefuseCode::kNotInRoom, "not in a room");
        return;
    }
    Room& room = *c.room;
    const EventCache::Object* o =
        m.objectId >= wire::kFirstNetworkedObjectId ? room.cache.FindObject(m.objectId) : nullptr;
    if (!o) {
        // Already gone: destruction is idempotent, and a scene object is never destroyed here.
        if (m.objectId < wire::kFirstNetworkedObjectId) {
            Refuse(c, wire::MessageKind::kDestroy, RefuseCode::kUnknownObject,
                   "scene objects are not destroyed through the service");
        }
        return;
    }
    if (o->owner != c.actor) {
        Refuse(c, wire::MessageKind::kDestroy, RefuseCode::kNotOwner,
               "only the owner destroys an object");
        return;
    }
    // This destroys the entry that o points to, so o must not be used from here on. Buffered
    // messages about the object go with it.
    room.cache.RemoveObject(m.objectId);
    Account(room);
    scratch_.clear();
    wire::Encode(wire::ServiceMessage{wire::ObjectDestroyed{m.objectId}}, scratch_);
    Broadcast(room, &c, Channel::kReliable, scratch_);
}

void RoomService::OnRoomMessage(Connection& c, wire::SendRoomMessage& m) {
    if (!c.room) {
        Refuse(c, wire::MessageKind::kSendRoomMessage, RefuseCode::kNotInRoom, "not in a room");
        return;
    }
    Room& room = *c.room;
    const net::ActorNumber holder = Holder(room, m.objectId);
    if (holder == 0) {
        stats_.dropped.fetch_add(1, std::memory_order_relaxed);  // a race with its destruction
        return;
    }
    const bool ownerOnly = (m.flags & net::kMessageOwnerOnly) != 0;
    // Once the holder has sent a name as owner-only, another player sending the same name about
    // that object is refused even without the flag.
    if (holder != c.actor && (ownerOnly || room.cache.IsOwnerOnly(m.objectId, m.name))) {
        Refuse(c, wire::MessageKind::kSendRoomMessage, RefuseCode::kNotOwner,
               "only the owner sends " + m.name);
        return;
    }
    // Only the holder gets here with the flag set, as the test above has turned everyone else
    // away. Another player therefore cannot reserve a name on an object.
    if (ownerOnly) room.cache.MarkOwnerOnly(m.objectId, m.name);
    const bool buffered = (m.flags & net::kMessageBuffered) != 0;
    std::string key;
    if (m.flags & net::kMessageReplaces) {
        // Built before the encoding below, which moves the name and arguments out of the message.
        key = EventCache::ReplaceKey(m.objectId, ownerOnly ? 0 : c.actor, m.name, m.args,
                                     m.keyArgCount);
    }
    // The service's own word on what the sender was at this point of the room's order, for
    // players who get the message later (a late joiner, after a handover).
    const uint8_t roles =
        static_cast<uint8_t>((room.master == c.actor ? net::kSenderWasMaster : 0) |
                             (holder == c.actor ? net::kSenderWasHolder : 0));
    scratch_.clear();
    if (!wire::Encode(wire::ServiceMessage{wire::RoomMessage{m.objectId, std::move(m.name), c.actor,
                                                             std::move(m.args), roles}},
                      scratch_)) {
        Close(c, CloseCode::kMalformed, "room message too large");
        return;
    }
    if (buffered) {
        const ServiceLimits& l = settings_.limits;
        // The limits are tested before anything is sent, so a message the cache cannot take
        // reaches no one. Otherwise present players would know something that later joiners never
        // learn.
        if (room.cache.messageCount() >= l.maxCachedMessages) {
            Close(c, CloseCode::kRoomCacheFull, "the room's cache is full");
            return;
        }
        if (!CacheAllows(c, scratch_.size())) return;
        // The bytes are copied into the cache, not moved, because the loop below still sends them.
        room.cache.AddMessage({m.objectId, c.actor, std::move(key), scratch_});
    }
    Account(room);
    for (Connection* p : room.players) {
        // Broadcast would send the same bytes to everyone, but version 1 clients need the form
        // without roles.
        if (p != &c) SendRoomMessage(*p, scratch_);
    }
}

void RoomService::OnState(Connection& c, wire::SendState& m) {
    // Dropped and counted without a refusal, since an update can cross with a destruction or a
    // handover. State is not cached either, so a late joiner waits for the next update.
    if (!c.room || Holder(*c.room, m.objectId) != c.actor) {
        stats_.dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    scratch_.clear();
    wire::Encode(wire::ServiceMessage{wire::StateUpdate{m.objectId, c.actor, std::move(m.payload)}},
                 scratch_);
    Broadcast(*c.room, &c, Channel::kUnreliable, scratch_);
}

void RoomService::OnScene(Connection& c, wire::SetScene& m) {
    if (!c.room) {
        Refuse(c, wire::MessageKind::kSetScene, RefuseCode::kNotInRoom, "not in a room");
        return;
    }
    Room& room = *c.room;
    if (room.master != c.actor) {
        Refuse(c, wire::MessageKind::kSetScene, RefuseCode::kNotMaster,
               "only the master client sets the scene");
        return;
    }
    // Scene objects of another scene are other objects: what was said to them is void.
    if (m.name != room.scene) room.cache.RemoveMessagesAbout(1, wire::kFirstNetworkedObjectId);
    Account(room);
    // Replaced only after the comparison above, which needs the old name. RoomJoined passes it to
    // late joiners, so the scene needs no buffered message.
    room.scene = std::move(m.name);
    scratch_.clear();
    wire::Encode(wire::ServiceMessage{wire::SceneLoad{room.scene}}, scratch_);
    Broadcast(room, &c, Channel::kReliable, scratch_);
}

// ---- Sending ----

void RoomService::Send(Connection& c, const wire::ServiceMessage& m) {
    // A local buffer leaves scratch_ intact for a caller that is still using it.
    std::vector<uint8_t> bytes;
    if (!wire::Encode(m, bytes)) {
        Logf(log_, LogLevel::kError, "message of kind %d could not be encoded",
             static_cast<int>(wire::KindOf(m)));
        return;
    }
    SendEncoded(c, Channel::kReliable, bytes);
}

// Gathers messages into one frame per channel and hands the frame over when the next message would
// not fit. With a limit of 1000 and 900 bytes waiting, a message of 200 sends the 900 and starts a
// new frame. The rest waits for the flush in Tick.
void RoomService::SendEncoded(Connection& c, Channel ch, std::span<const uint8_t> message) {
    if (c.closing) return;
    const bool reliable = ch == Channel::kReliable;
    std::vector<uint8_t>& out = reliable ? c.outReliable : c.outUnreliable;
    const size_t limit = reliable ? wire::kMaxFrameBytes : wire::kMaxUnreliableFrameBytes;
    if (!out.empty() && out.size() + message.size() > limit) {
        transport_.Send(c.id, ch, out);
        stats_.bytesOut.fetch_add(out.size(), std::memory_order_relaxed);
        out.clear();
        if (transport_.PendingBytes(c.id) > settings_.limits.maxClientBacklogBytes) {
            Close(c, CloseCode::kTooSlow, "too far behind the room");
            // The message that found the client too far behind is not queued.
            return;
        }
    }
    out.insert(out.end(), message.begin(), message.end());
    stats_.messagesOut.fetch_add(1, std::memory_order_relaxed);
    // The flag keeps each id in the list once, however many messages are queued before the flush.
    if (!c.dirty) {
        c.dirty = true;
        dirty_.push_back(c.id);
    }
}

void RoomService::SendRoomMessage(Connection& c, std::span<const uint8_t> stamped) {
    if (c.version >= 2 || stamped.size() < 3) {
        SendEncoded(c, Channel::kReliable, stamped);
        return;
    }
    // The roles are the last byte: the same message one byte shorter is the version 1 form.
    const size_t length = stamped.size() - 3;
    // The length prefix leaves out its own two bytes and is stored low byte first. A stamped
    // message of 303 bytes has a body of 301; without the roles it is 300, written as 0x2c 0x01.
    unstamped_.assign({static_cast<uint8_t>(length & 0xff), static_cast<uint8_t>(length >> 8)});
    unstamped_.insert(unstamped_.end(), stamped.begin() + 2, stamped.end() - 1);
    SendEncoded(c, Channel::kReliable, unstamped_);
}

void RoomService::Broadcast(Room& room, const Connection* except, Channel ch,
                            std::span<const uint8_t> message) {
    for (Connection* p : room.players) {
        if (p != except) SendEncoded(*p, ch, message);
    }
}

// Answers a request that cannot be granted and leaves the connection open, unlike Close. The text
// is logged before it is moved into the reply.
void RoomService::Refuse(Connection& c, wire::MessageKind request, RefuseCode code,
                         std::string message) {
    stats_.refused.fetch_add(1, std::memory_order_relaxed);
    Logf(log_, LogLevel::kDebug, "connection %u refused: %s", c.id, message.c_str());
    Send(c, wire::Refused{request, code, std::move(message)});
}

void RoomService::FlushConnection(Connection& c) {
    for (Channel ch : {Channel::kReliable, Channel::kUnreliable}) {
        std::vector<uint8_t>& out = ch == Channel::kReliable ? c.outReliable : c.outUnreliable;
        if (out.empty()) continue;
        transport_.Send(c.id, ch, out);
        stats_.bytesOut.fetch_add(out.size(), std::memory_order_relaxed);
        out.clear();
    }
    // Reap also flushes connections that are already closing, and for those the backlog no longer
    // matters.
    if (!c.closing && transport_.PendingBytes(c.id) > settings_.limits.maxClientBacklogBytes) {
        Close(c, CloseCode::kTooSlow, "too far behind the room");
    }
}

// Only marks the connection, because callers still hold references to it and may be looping over
// the players or connections. The first reason wins; later calls change nothing.
void RoomService::Close(Connection& c, CloseCode code, std::string reason) {
    if (c.closing) return;
    c.closing = true;
    c.closeCode = code;
    c.closeReason = std::move(reason);
    closing_.push_back(c.id);
    if (code != CloseCode::kShutdown) stats_.kicked.fetch_add(1, std::memory_order_relaxed);
}

void RoomService::Reap() {
    // Taken from the back one at a time because LeaveRoom may add further ids while the loop runs,
    // which would invalidate an iterator.
    while (!closing_.empty()) {
        const net::ConnectionId id = closing_.back();
        closing_.pop_back();
        auto it = connections_.find(id);
        if (it == connections_.end()) continue;
        Connection& c = *it->second;
        // Faults are warnings; a shutdown or an idle client is the normal course of things.
        const bool fault = c.closeCode != CloseCode::kShutdown && c.closeCode != CloseCode::kIdle;
        // Logged before LeaveRoom, which sets the actor number to 0.
        Logf(log_, fault ? LogLevel::kWarn : LogLevel::kInfo,
             "connection %u (actor %u) closed: %s (%s)", c.id, c.actor, CloseCategory(c.closeCode),
             c.closeReason.c_str());
        if (c.room) LeaveRoom(c);  // may close others that fall too far behind
        // What was queued before the fault still goes out, then the reason, then the end.
        std::vector<uint8_t> bytes;
        wire::Encode(wire::ServiceMessage{wire::Closing{c.closeCode, c.closeReason}}, bytes);
        // Flushes first if the reason would not fit in the waiting frame. The bytes are then
        // appended directly, because SendEncoded ignores a closing connection.
        if (c.outReliable.size() + bytes.size() > wire::kMaxFrameBytes) FlushConnection(c);
        c.outReliable.insert(c.outReliable.end(), bytes.begin(), bytes.end());
        FlushConnection(c);
        transport_.Disconnect(id);
        Forget(id);
    }
}

// Destroys the connection, so it must have left its room first, and references to it end here.
void RoomService::Forget(net::ConnectionId id) {
    connections_.erase(id);
}

}  // namespace arena::server
