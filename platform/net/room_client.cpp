/*
 * Runs a client's session with the room service as a state machine over a transport. Requests
 * check the state, encode into one batch per channel and often report their effect locally at
 * once; Poll hands the batches over and feeds what arrives to OnTransportEvent, which cuts frames
 * into messages for OnMessage to apply and report through Emit. Room data, id grants and batches
 * are shared by all of these, so the owner must call Poll regularly. generation_ changes whenever
 * a connection is started, replaced or lost, which stops work on data from the old one.
 */
#include "platform/net/room_client.h"

#include <algorithm>

#include "platform/net/wire/names.h"

namespace arena::net {

RoomClient::RoomClient(std::unique_ptr<ClientTransport> transport)
    : transport_(std::move(transport)) {}

// Gives queued messages a last chance to go out. Unlike Disconnect, it reports nothing to the
// listener.
RoomClient::~RoomClient() {
    if (state_ != SessionState::kDisconnected) {
        Flush();
        transport_->Disconnect();
    }
}

// Counts the event even without a listener; Poll zeroes the count at its start and returns it.
void RoomClient::Emit(const RoomEvent& e) {
    ++reported_;
    if (listener_) listener_->OnRoomEvent(e);
}

// Batches whole messages per channel. If the limit were 1000 bytes with 900 waiting, a 150-byte
// message would send the 900 first and start the next batch. Encoding goes to scratch_ first, so a
// message that fails to encode leaves the batch as it was.
bool RoomClient::Queue(Channel ch, const wire::ClientMessage& m) {
    scratch_.clear();
    if (!wire::Encode(m, scratch_)) return false;
    const bool reliable = ch == Channel::kReliable;
    std::vector<uint8_t>& out = reliable ? outReliable_ : outUnreliable_;
    const size_t limit = reliable ? wire::kMaxFrameBytes : wire::kMaxUnreliableFrameBytes;
    if (!out.empty() && out.size() + scratch_.size() > limit) {
        transport_->Send(ch, out);
        out.clear();
    }
    out.insert(out.end(), scratch_.begin(), scratch_.end());
    return true;
}

void RoomClient::HandOver() {
    // Until the transport reports its connection, the batches stay where they are.
    if (!transportUp_) return;
    if (!outReliable_.empty()) transport_->Send(Channel::kReliable, outReliable_);
    if (!outUnreliable_.empty()) transport_->Send(Channel::kUnreliable, outUnreliable_);
    outReliable_.clear();
    outUnreliable_.clear();
}

void RoomClient::Flush() {
    if (!transportUp_) return;
    HandOver();
    transport_->Flush();
}

// ---- Requests ----

bool RoomClient::Connect(const ConnectSettings& settings) {
    if (state_ != SessionState::kDisconnected) return false;
    // The last port of the range must still be a valid port: 65530 with a count of 6 ends at 65535
    // and passes, a count of 7 does not. A count of 0 is treated as 1.
    if (settings.port == 0 || settings.port + std::max<int>(settings.portCount, 1) - 1 > 65535 ||
        settings.appKey.size() > wire::kMaxAppKeyBytes ||
        !wire::IsValidNickname(settings.nickname)) {
        return false;
    }
    settings_ = settings;
    settings_.portCount = std::max<uint16_t>(settings.portCount, 1);
    // A new session starts without a ticket; only a redirect supplies one.
    ticket_ = 0;
    ++generation_;
    outReliable_.clear();
    outUnreliable_.clear();
    // A random port of the range spreads clients over it. If that one cannot be reached,
    // OnTransportEvent falls back to the first.
    port_ = static_cast<uint16_t>(
        settings_.port + std::uniform_int_distribution<int>(0, settings_.portCount - 1)(portPick_));
    if (!transport_->Connect(settings_.host, port_)) return false;
    state_ = SessionState::kConnecting;
    return true;
}

bool RoomClient::GetRoomCount() {
    if (state_ != SessionState::kConnectedToMaster && state_ != SessionState::kInRoom) {
        return false;
    }
    return Queue(Channel::kReliable, wire::GetRoomCount{});
}

bool RoomClient::JoinRandomRoom() {
    if (state_ != SessionState::kConnectedToMaster) return false;
    if (!Queue(Channel::kReliable, wire::JoinRandomRoom{})) return false;
    // Joining and creating both require kConnectedToMaster, so this blocks a second request until
    // the service answers; JoinFailed puts the state back.
    state_ = SessionState::kJoining;
    return true;
}

bool RoomClient::CreateRoom(std::string_view name, int maxPlayers, bool open) {
    if (state_ != SessionState::kConnectedToMaster || !wire::IsValidRoomName(name) ||
        maxPlayers < 0 || maxPlayers > static_cast<int>(wire::kMaxPlayersPerRoom)) {
        return false;
    }
    if (!Queue(Channel::kReliable,
               wire::CreateRoom{std::string(name), static_cast<uint8_t>(maxPlayers), open})) {
        return false;
    }
    state_ = SessionState::kJoining;
    return true;
}

bool RoomClient::LeaveRoom() {
    if (state_ != SessionState::kInRoom) return false;
    Queue(Channel::kReliable, wire::LeaveRoom{});
    // The room's data goes at once, without waiting for the answer. Until LeftRoom arrives, room
    // events still on their way are dropped in OnMessage.
    ResetRoom();
    state_ = SessionState::kLeaving;
    return true;
}

bool RoomClient::SetNickname(std::string_view nickname) {
    if (!wire::IsValidNickname(nickname)) return false;
    settings_.nickname = std::string(nickname);
    for (PlayerInfo& p : players_) {
        if (p.actor == myActor_) p.nickname = settings_.nickname;
    }
    // Before the handshake nothing is queued: a name set before the transport connects travels in
    // the hello, which reads settings_.
    const bool handshaken = state_ != SessionState::kDisconnected &&
                            state_ != SessionState::kConnecting &&
                            state_ != SessionState::kRedirecting;
    return !handshaken || Queue(Channel::kReliable, wire::SetNickname{settings_.nickname});
}

ObjectId RoomClient::Instantiate(std::string_view templateName, Vector3 position,
                                 Quaternion rotation, RoomArgs initialArgs, bool roomObject) {
    // Ids come from ranges the service has granted, each held as next id and count left. A grant
    // of {5000, 3} yields 5000, 5001 and 5002 and is then removed. 0 means failure, including when
    // no grant is left.
    if (state_ != SessionState::kInRoom || grants_.empty()) return 0;
    if (roomObject && !IsMasterClient()) return 0;
    const ObjectId id = grants_.front().first;
    wire::Instantiate m{id, std::string(templateName), position, rotation, std::move(initialArgs)};
    const bool queued = roomObject ? Queue(Channel::kReliable, wire::InstantiateRoomObject{m})
                                   : Queue(Channel::kReliable, m);
    // The id is used up only once the message is queued, so a failed encode does not waste it.
    if (!queued) return 0;
    ++grants_.front().first;
    if (--grants_.front().second == 0) grants_.pop_front();
    objects_.Set(id, ObjectInfo{myActor_});
    // Reported here and now, so the creator's copy exists without a round trip. The name and
    // arguments can be moved out because Queue has already encoded them.
    Emit(ObjectCreated{id, std::move(m.templateName), myActor_, position, rotation,
                       std::move(m.args)});
    return id;
}

bool RoomClient::Destroy(ObjectId id) {
    if (state_ != SessionState::kInRoom) return false;
    ObjectInfo* info = objects_.Find(id);
    if (!info || info->owner != myActor_) return false;
    if (!Queue(Channel::kReliable, wire::Destroy{id})) return false;
    // Erased before the report, so a later ObjectDestroyed for the same id finds nothing in
    // OnMessage and is not reported twice.
    objects_.Erase(id);
    Emit(ObjectDestroyed{id});
    return true;
}

bool RoomClient::SendRoomMessage(ObjectId id, std::string_view name, RoomArgs args,
                                 MessageOptions options) {
    if (state_ != SessionState::kInRoom) return false;
    // No holder means the id is unknown here or there is no room, and the message is refused. An
    // owner-only message also needs this client to be the holder.
    const std::optional<ActorNumber> holder = HolderOf(id);
    if (!holder || (options.ownerOnly && *holder != myActor_)) return false;
    uint8_t flags = 0;
    if (options.buffered) flags |= kMessageBuffered;
    if (options.replaces) flags |= kMessageReplaces;
    if (options.ownerOnly) flags |= kMessageOwnerOnly;
    // keyArgCount means something only with the replace flag, so otherwise 0 is sent whatever the
    // caller set.
    wire::SendRoomMessage m{id, std::string(name), flags,
                            options.replaces ? options.keyArgCount : uint8_t{0}, std::move(args)};
    if (!Queue(Channel::kReliable, m)) return false;
    // The sender gets its own message immediately, before the service has seen it.
    Emit(RoomMessage{id, std::move(m.name), myActor_, std::move(m.args)});
    return true;
}

bool RoomClient::SendState(ObjectId id, std::span<const uint8_t> payload) {
    // Only the holder may send state; for ids below the networked range that is the master client.
    if (state_ != SessionState::kInRoom || !IsMine(id)) return false;
    // A kept message whose buffer is reused: state goes out many times a frame.
    auto* m = std::get_if<wire::SendState>(&sendState_);
    if (!m) m = &sendState_.emplace<wire::SendState>();
    m->objectId = id;
    m->payload.assign(payload.begin(), payload.end());
    return Queue(Channel::kUnreliable, sendState_);
}

bool RoomClient::LoadScene(std::string_view name) {
    if (!IsMasterClient() || !wire::IsValidSceneName(name)) return false;
    if (!Queue(Channel::kReliable, wire::SetScene{std::string(name)})) return false;
    // Stored before the report, so a listener that asks for the scene already sees the new one.
    scene_ = std::string(name);
    Emit(SceneLoad{scene_});
    return true;
}

void RoomClient::Disconnect() {
    if (state_ == SessionState::kDisconnected) return;
    // Flushing must come before the transport closes, as Fail discards whatever is still batched.
    Flush();
    transport_->Disconnect();
    Fail(DisconnectCause::kClient, CloseCode::kShutdown, "disconnected by the client");
}

// ---- Queries ----

std::optional<ActorNumber> RoomClient::HolderOf(ObjectId id) const {
    if (!InRoom() || id == 0) return std::nullopt;
    if (id < wire::kFirstNetworkedObjectId) return masterActor_;
    const ObjectInfo* info = objects_.Find(id);
    if (!info) return std::nullopt;
    return info->owner;
}

bool RoomClient::IsMine(ObjectId id) const {
    const auto holder = HolderOf(id);
    return holder && *holder == myActor_;
}

// ---- Receiving ----

int RoomClient::Poll() {
    reported_ = 0;
    // What KeepAlive held arrived before anything the transport still has, so it is handled first
    // to keep the order. An event that ends the session also ends this loop, and the remainder is
    // thrown away below.
    while (!held_.empty() && state_ != SessionState::kDisconnected) {
        ClientEvent e = std::move(held_.front());
        held_.pop_front();
        heldBytes_ -= e.data.size();
        OnTransportEvent(e);
    }
    held_.clear();
    heldBytes_ = 0;
    HandOver();
    // One socket round: the transport's poll sends what was handed over and reads what came;
    // the rest is drained without touching the socket. Bounded against a flood.
    bool more = transport_->Poll(event_);
    for (int i = 0; i < 4096 && more; ++i) {
        OnTransportEvent(event_);
        // Once the session has ended, nothing more is drained from the transport.
        more = state_ != SessionState::kDisconnected && transport_->PollQueued(event_);
    }
    Flush();
    return reported_;
}

// Services the transport without calling the listener for ordinary traffic: events are stored for
// the next Poll, which replays them in order.
void RoomClient::KeepAlive() {
    if (state_ == SessionState::kDisconnected) return;
    ClientEvent e;
    for (int i = 0; i < 4096 && transport_->Poll(e); ++i) {
        // Unreliable messages may be lost anyway, so they are dropped instead of using up the
        // space for held ones.
        if (e.type == ClientEvent::Type::kReceived && e.channel == Channel::kUnreliable) continue;
        heldBytes_ += e.data.size();
        held_.push_back(std::move(e));
        // The event was moved from; a fresh one keeps the next poll from building on its remains.
        e = ClientEvent{};
        // Reliable messages cannot be skipped without leaving the room's state wrong, so past the
        // limit the whole session ends. This is the one case where KeepAlive itself reports an
        // event.
        if (heldBytes_ > kMaxHeldBytes) {
            held_.clear();
            heldBytes_ = 0;
            transport_->Disconnect();
            Fail(DisconnectCause::kLost, CloseCode::kTooSlow,
                 "paused too long: the room's messages outgrew what a pause may hold");
            return;
        }
    }
    transport_->Flush();
}

// Clears what belongs to one room. Unused id grants go too, since they must not serve the next
// room; the settings, ticket and room count stay.
void RoomClient::ResetRoom() {
    roomName_.clear();
    scene_.clear();
    myActor_ = 0;
    masterActor_ = 0;
    players_.clear();
    objects_.Clear();
    grants_.clear();
    syncing_ = false;
}

// All state is reset before the report, so a listener may call Connect from inside it. For the
// same reason callers close the transport before calling this: closing it afterwards would cut the
// new connection.
void RoomClient::Fail(DisconnectCause cause, CloseCode code, std::string reason) {
    ResetRoom();
    state_ = SessionState::kDisconnected;
    transportUp_ = false;
    ++generation_;
    outReliable_.clear();
    outUnreliable_.clear();
    Emit(Disconnected{cause, code, std::move(reason)});
}

void RoomClient::OnTransportEvent(ClientEvent& e) {
    switch (e.type) {
        case ClientEvent::Type::kConnected: {
            transportUp_ = true;
            wire::Hello hello{settings_.protocolVersion, settings_.appKey, settings_.nickname,
                              ticket_};
            // The hello is the first message on a connection: the batches were emptied when
            // connecting began, and requests queue nothing until the service has answered. After a
            // redirect it carries the ticket.
            Queue(Channel::kReliable, hello);
            Flush();
            return;
        }
        case ClientEvent::Type::kDisconnected: {
            const bool reached = transportUp_;
            // More worker ports in the settings than the service has: the first port is
            // always there.
            if (!reached && state_ == SessionState::kConnecting && port_ != settings_.port) {
                port_ = settings_.port;
                if (transport_->Connect(settings_.host, port_)) return;
            }
            Fail(reached ? DisconnectCause::kLost : DisconnectCause::kConnectFailed,
                 CloseCode::kShutdown,
                 reached ? "connection lost" : "the service could not be reached");
            return;
        }
        case ClientEvent::Type::kReceived:
            break;
    }
    // Handling a message, or a listener's reaction to it, can end or replace the connection. The
    // rest of the frame then belongs to the old one and must not be read.
    const uint64_t generation = generation_;
    wire::FrameReader reader(e.data);
    std::span<const uint8_t> body;
    wire::ServiceMessage& m = received_;
    while (generation == generation_ && reader.Next(body)) {
        // The state stream's buffer is put aside while other messages decode into `m`.
        const bool state =
            !body.empty() && body[0] == static_cast<uint8_t>(wire::MessageKind::kStateUpdate);
        auto* last = std::get_if<wire::StateUpdate>(&m);
        if (last && !state)
            stateSpare_.swap(last->payload);
        else if (!last && state)
            m.emplace<wire::StateUpdate>().payload.swap(stateSpare_);
        const wire::WireError err = wire::DecodeServiceMessage(body, m);
        if (err != wire::WireError::kNone) {
            transport_->Disconnect();
            Fail(DisconnectCause::kProtocolError, CloseCode::kMalformed,
                 "unreadable message from the service: " + std::string(wire::ToString(err)));
            return;
        }
        OnMessage(m);
    }
    if (generation == generation_ && reader.error() != wire::WireError::kNone) {
        transport_->Disconnect();
        Fail(DisconnectCause::kProtocolError, CloseCode::kMalformed,
             "unreadable frame from the service");
    }
}

void RoomClient::OnMessage(wire::ServiceMessage& msg) {
    // Room events that were under way when this player left the room are not its business.
    const bool inRoom = state_ == SessionState::kInRoom;
    std::visit(
        [&](auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, wire::Welcome>) {
                // The welcome after a redirect is not reported as reaching the master; it restores
                // kJoining, the state in which RoomJoined is accepted.
                if (state_ == SessionState::kRedirecting) {
                    state_ = SessionState::kJoining;  // the room itself is next
                } else if (state_ == SessionState::kConnecting) {
                    state_ = SessionState::kConnectedToMaster;
                    Emit(ConnectedToMaster{});
                }
            } else if constexpr (std::is_same_v<T, wire::RoomCount>) {
                // The count is unsigned on the wire: 3000000000 would not fit an int and becomes
                // 2147483647.
                roomCount_ = static_cast<int>(std::min<uint32_t>(m.count, INT32_MAX));
                Emit(m);
            } else if constexpr (std::is_same_v<T, wire::JoinFailed>) {
                // The state changes before the report, so a listener can create or join another
                // room from inside it.
                if (state_ == SessionState::kJoining) state_ = SessionState::kConnectedToMaster;
                Emit(m);
            } else if constexpr (std::is_same_v<T, wire::Redirect>) {
                if (state_ != SessionState::kJoining) return;
                state_ = SessionState::kRedirecting;
                // Kept for the hello on the new connection, where it is sent from
                // OnTransportEvent.
                ticket_ = m.ticket;
                transportUp_ = false;
                // Stops the frame loop in OnTransportEvent, and clearing the batches keeps
                // messages meant for the old connection off the new one.
                ++generation_;
                outReliable_.clear();
                outUnreliable_.clear();
                // Another node's room: its address, from here on, for this session.
                if (!m.host.empty()) settings_.host = m.host;
                port_ = m.port;
                if (!transport_->Connect(settings_.host, m.port)) {
                    Fail(DisconnectCause::kConnectFailed, CloseCode::kShutdown,
                         "the room's port could not be reached");
                }
            } else if constexpr (std::is_same_v<T, wire::RoomJoined>) {
                if (state_ != SessionState::kJoining) return;
                state_ = SessionState::kInRoom;
                ticket_ = 0;
                // Stays set while the room's existing state comes in; JoinComplete clears it.
                syncing_ = true;
                roomName_ = m.roomName;
                scene_ = m.scene;
                myActor_ = m.actor;
                masterActor_ = m.masterActor;
                players_ = m.players;
                objects_.Clear();
                grants_.clear();
                // The first id range comes with the join, so this client can create objects before
                // any IdGrant arrives.
                if (m.idCount > 0) grants_.emplace_back(m.idFirst, m.idCount);
                Emit(Joined{m.roomName, m.actor, m.masterActor, m.players, m.scene, m.maxPlayers,
                            m.open});
                // The state is tested again because a listener may have left or disconnected
                // during the Joined report.
                if (!scene_.empty() && state_ == SessionState::kInRoom) Emit(SceneLoad{scene_});
            } else if constexpr (std::is_same_v<T, wire::LeftRoom>) {
                // Accepted only as the answer to LeaveRoom; the client can then ask for another
                // room.
                if (state_ != SessionState::kLeaving) return;
                state_ = SessionState::kConnectedToMaster;
                Emit(m);
            } else if constexpr (std::is_same_v<T, wire::Closing>) {
                // A service older than this client refuses its hello: say it again in the
                // oldest version, which every service speaks (same port, same ticket).
                const bool hello =
                    state_ == SessionState::kConnecting || state_ == SessionState::kRedirecting;
                if (hello && m.code == CloseCode::kBadVersion &&
                    settings_.protocolVersion > wire::kOldestProtocolVersion) {
                    // Lowering the version also makes the test above fail next time, so a second
                    // refusal ends the session instead of looping.
                    settings_.protocolVersion = wire::kOldestProtocolVersion;
                    transportUp_ = false;
                    ++generation_;
                    outReliable_.clear();
                    outUnreliable_.clear();
                    if (transport_->Connect(settings_.host, port_)) return;
                }
                transport_->Disconnect();
                Fail(DisconnectCause::kService, m.code, m.reason);
            } else if constexpr (std::is_same_v<T, wire::Refused>) {
                Emit(m);
            } else {
                // The messages below concern a room, so they count only if the client was in one
                // when the message arrived.
                if (!inRoom) return;
                if constexpr (std::is_same_v<T, wire::IdGrant>) {
                    // Added at the back: Instantiate uses up the older ranges first.
                    if (m.count > 0) grants_.emplace_back(m.first, m.count);
                } else if constexpr (std::is_same_v<T, wire::PlayerEntered>) {
                    players_.push_back(m.player);
                    Emit(m);
                } else if constexpr (std::is_same_v<T, wire::PlayerLeft>) {
                    // Only the player list changes here. The departed player's objects are removed
                    // or passed on by their own messages.
                    std::erase_if(players_,
                                  [&](const PlayerInfo& p) { return p.actor == m.actor; });
                    Emit(m);
                } else if constexpr (std::is_same_v<T, wire::PlayerRenamed>) {
                    for (PlayerInfo& p : players_) {
                        if (p.actor == m.player.actor) p.nickname = m.player.nickname;
                    }
                    Emit(m);
                } else if constexpr (std::is_same_v<T, wire::MasterChanged>) {
                    // HolderOf reads this, so the low ids pass to the new master with no message
                    // of their own.
                    masterActor_ = m.actor;
                    Emit(m);
                } else if constexpr (std::is_same_v<T, wire::ObjectCreated>) {
                    objects_.Set(m.objectId, ObjectInfo{m.owner});
                    Emit(m);
                } else if constexpr (std::is_same_v<T, wire::ObjectDestroyed>) {
                    if (objects_.Erase(m.objectId)) Emit(m);
                } else if constexpr (std::is_same_v<T, wire::ObjectOwnerChanged>) {
                    // An object already destroyed here has no entry, so a late change of owner is
                    // ignored.
                    if (ObjectInfo* info = objects_.Find(m.objectId)) {
                        info->owner = m.owner;
                        Emit(m);
                    }
                } else if constexpr (std::is_same_v<T, wire::RoomMessage>) {
                    Emit(m);
                } else if constexpr (std::is_same_v<T, wire::StateUpdate>) {
                    // Handed on in a kept event that trades buffers with the decoded message,
                    // so that state updates allocate nothing.
                    auto* s = std::get_if<StateUpdate>(&stateEvent_);
                    if (!s) s = &stateEvent_.emplace<StateUpdate>();
                    s->objectId = m.objectId;
                    s->sender = m.sender;
                    s->payload.swap(m.payload);
                    Emit(stateEvent_);
                } else if constexpr (std::is_same_v<T, wire::SceneLoad>) {
                    scene_ = m.name;
                    Emit(m);
                } else if constexpr (std::is_same_v<T, wire::JoinComplete>) {
                    syncing_ = false;
                    Emit(m);
                }
            }
        },
        msg);
}

}  // namespace arena::net
