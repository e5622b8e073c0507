/*
 * Connects the world's objects to a room: calls from game code go out through a RoomClient, and
 * its events come back as objects, handler calls and callbacks. Polling the client brings events
 * to OnRoomEvent, which passes them to Handle or holds them in deferred_ while a scene load is
 * pending; OnSceneLoaded replays those. Objects are found by room id in objects_, which Make,
 * scene registration and the destroy paths keep up to date. In a room, creating and destroying an
 * object takes effect through the room's own report, also for the player who asked. Offline mode
 * answers the same calls locally, with this player as actor 1 and master.
 */
#include "platform/net/engine/network_system.h"

#include "platform/core/world.h"
#include "platform/net/engine/pose_payload.h"
#include "platform/net/transport/enet_client_transport.h"
#include "platform/net/wire/limits.h"

namespace arena::net {

// --- NetworkIdentity ------------------------------------------------------------------------

NetworkSystem* NetworkIdentity::System() const {
    // Null when the world has no NetworkSystem; callers test for it and then treat the object as
    // local.
    return GetWorld().GetSystem<NetworkSystem>();
}

bool NetworkIdentity::IsMine() const {
    NetworkSystem* sys = System();
    // With nobody to share the object with, it belongs to this player; only a networked object
    // with a client needs the room's answer.
    if (!sys || id_ == 0 || sys->OfflineMode() || !sys->Client()) return true;
    return sys->Client()->IsMine(id_);
}

std::string NetworkIdentity::OwnerNickName() const {
    NetworkSystem* sys = System();
    return sys ? sys->NicknameOf(owner_) : std::string();
}

// One handler per name: registering a name again replaces both its sender policy and its function.
// Receive relies on this and stops at the first match.
void NetworkIdentity::OnRaw(std::string name, Sender who, RawHandler handler) {
    for (Handler& h : handlers_)
        if (h.name == name) {
            h.who = who;
            h.fn = std::move(handler);
            return;
        }
    handlers_.push_back({std::move(name), who, std::move(handler)});
}

bool NetworkIdentity::RpcArgs(std::string_view name, const RoomArgs& args,
                              const RpcOptions& options) {
    NetworkSystem* sys = System();
    if (!sys || id_ == 0 || sys->OfflineMode() || !sys->Client() || !sys->Client()->InRoom()) {
        // Nobody else to tell: the message runs here at once.
        Receive(name, args, sys ? sys->LocalActor() : 0);
        return true;
    }
    return sys->SendRoomMessage(*this, name, args, options);
}

bool NetworkIdentity::SetSceneId(ObjectId id) {
    // Zero means no id, and ids from kFirstNetworkedObjectId up belong to objects made at run
    // time. An id is taken once: changing it would leave the old entry in objects_ pointing here.
    if (id == 0 || id >= wire::kFirstNetworkedObjectId || id_ != 0) {
        GetWorld().GetLog().Error("net: '" + Object().Name() + "' cannot take the scene id " +
                                  std::to_string(id));
        return false;
    }
    id_ = id;
    // Actor 0 stands for no owning player; who answers for the object is then asked of HolderOf.
    owner_ = 0;
    if (NetworkSystem* sys = System()) sys->RegisterSceneObject(*this);
    return true;
}

bool NetworkIdentity::SendState(std::span<const std::uint8_t> payload) {
    NetworkSystem* sys = System();
    // Offline there are no other copies to update, so false here means that nothing was sent.
    if (!sys || id_ == 0 || sys->OfflineMode()) return false;
    return sys->SendState(*this, payload);
}

bool NetworkIdentity::Allowed(Sender who, ActorNumber sender,
                              std::optional<std::uint8_t> senderRoles) const {
    NetworkSystem* sys = System();
    if (!sys || id_ == 0 || sys->OfflineMode() || !sys->Client()) return true;
    // A relayed message carries the service's word for the sender's roles at the time: a
    // replay to a late joiner may come after that master or owner has gone. For a live
    // message it says what the room's order says now.
    switch (who) {
        case Sender::Owner:
            // The roles are bits, so one sender can be holder and master at once, and each policy
            // tests only its own bit.
            if (senderRoles) return (*senderRoles & kSenderWasHolder) != 0;
            return sender == sys->HolderOf(id_);
        case Sender::Master:
            if (senderRoles) return (*senderRoles & kSenderWasMaster) != 0;
            return sender == sys->MasterActor();
        case Sender::Anyone:
            return true;
    }
    // Reached only for a value outside the enum, which is refused.
    return false;
}

void NetworkIdentity::Receive(std::string_view name, const RoomArgs& args, ActorNumber sender,
                              std::optional<std::uint8_t> senderRoles) {
    for (Handler& h : handlers_) {
        if (h.name != name) continue;
        // The policy is checked before the handler sees the arguments, so a refused sender cannot
        // cause any of its effects.
        if (!Allowed(h.who, sender, senderRoles)) {
            ++dropped_;
            GetWorld().GetLog().Warning("net: dropped '" + h.name + "' for '" + Object().Name() +
                                        "' from actor " + std::to_string(sender) +
                                        ": sender not allowed");
            return;
        }
        // A typed handler returns false when the count or a type differs, and its function has
        // then not run. A handler from OnRaw sets its own meaning of false, but it is counted and
        // logged the same way.
        if (!h.fn(args, sender)) {
            ++dropped_;
            GetWorld().GetLog().Warning("net: dropped '" + h.name + "' for '" + Object().Name() +
                                        "': arguments do not match");
        }
        return;
    }
    // Counted without a log line, unlike the two drops above.
    ++dropped_;  // no handler on this copy
}

void NetworkIdentity::ReceiveState(ActorNumber sender, std::span<const std::uint8_t> payload) {
    NetworkSystem* sys = System();
    // State is accepted only from the present holder, so an update still on its way from the
    // previous owner after a change is dropped. It is counted but not logged, since state can
    // arrive many times a second.
    if (sys && sys->Client() && sender != sys->HolderOf(id_)) {
        ++dropped_;
        return;
    }
    if (stateHandler_) stateHandler_(payload);
}

// --- NetworkSystem --------------------------------------------------------------------------

NetworkSystem::NetworkSystem(World& world)
    : world_(world), nextOfflineId_(wire::kFirstNetworkedObjectId) {  // clear of scene ids
    // Run on each connect, not here, so the time-outs are those in settings_ at that moment.
    // Building the transport in the constructor would fix the defaults before any file was read.
    factory_ = [this] {
        return std::make_unique<EnetClientTransport>(
            EnetClientSettings{settings_.peerTimeoutMinMs, settings_.peerTimeoutMaxMs});
    };
}

NetworkSystem::~NetworkSystem() {
    if (client_) {
        // The listener goes first, so nothing the disconnect reports can reach a system that is
        // being destroyed.
        client_->SetListener(nullptr);
        client_->Disconnect();
    }
}

void NetworkSystem::SetOfflineMode(bool offline) {
    // Leaves the room while the client is still in use; once offline_ is set, the room queries no
    // longer ask it.
    if (offline && client_) Disconnect();
    offline_ = offline;
    // The actor number has to match the 1 that LocalActor and MasterActor give offline, or
    // NicknameOf would not find this player.
    offlinePlayers_ = {{1, nickname_}};
}

// Replaces any earlier client with a new one. The outcome of the connection arrives later as an
// event: Handle turns ConnectedToMaster or Disconnected into the matching callback.
bool NetworkSystem::ConnectUsingSettings() {
    if (offline_) return false;
    if (!haveSettings_) {
        std::string error;
        // Load gives a full set of values even when it reports a problem, so that is only a
        // warning. The file is read again on each connect unless haveSettings_ is set.
        settings_ = NetworkSettings::Load({}, &error);
        if (!error.empty()) world_.GetLog().Warning("net: settings: " + error);
    }
    if (settings_.appKey.empty()) {
        world_.GetLog().Error("net: no application key is set (app_key, ARENA_APP_KEY)");
        return false;
    }
    // Checked here so that the player gets a clear message before any connection is tried.
    if (settings_.appKey.size() > wire::kMaxAppKeyBytes) {
        world_.GetLog().Error("net: the application key is longer than " +
                              std::to_string(wire::kMaxAppKeyBytes) +
                              " bytes, the most the service takes (app_key, ARENA_APP_KEY)");
        return false;
    }
    // The old client is destroyed by the assignment below; without a listener it can no longer
    // report into this system.
    if (client_) client_->SetListener(nullptr);
    client_ = std::make_unique<RoomClient>(factory_());
    client_->SetListener(this);
    ConnectSettings cs;
    cs.host = settings_.host;
    cs.port = settings_.port;
    cs.portCount = settings_.portCount;
    cs.appKey = settings_.appKey;
    cs.nickname = nickname_;
    return client_->Connect(cs);
}

void NetworkSystem::KeepConnectionAlive() {
    if (client_) client_->KeepAlive();
}

// Also clears the deferred events, so nothing from the old room is replayed into a later scene.
void NetworkSystem::Disconnect() {
    if (!client_) return;
    client_->Disconnect();
    // Disconnect reports nothing for a call of our own: tidy up here.
    DropRoomObjects();
}

// Offline play counts as connected, so game code can go through the same steps. A session still in
// kConnecting does not count yet.
bool NetworkSystem::IsConnected() const {
    if (offline_) return true;
    if (!client_) return false;
    auto s = client_->state();
    return s != SessionState::kDisconnected && s != SessionState::kConnecting;
}

bool NetworkSystem::InRoom() const {
    return offline_ || (client_ && client_->InRoom());
}

int NetworkSystem::CountOfRooms() const {
    if (offline_ || !client_) return 0;
    // The last number the service reported; this call does not ask for a new one.
    return client_->LastRoomCount();
}

// Offline, OnJoinedRoom runs before this call returns; online it comes with a later Joined event.
// Callers must be ready for both.
bool NetworkSystem::JoinRandomRoom() {
    if (offline_) {
        Notify([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
        return true;
    }
    // A JoinFailed event is matched to its callback by this flag, so it is set before the request
    // goes out.
    lastRequestWasCreate_ = false;
    return client_ && client_->JoinRandomRoom();
}

// Offline the name, player limit and open flag are ignored, since the one player is already in a
// room of its own.
bool NetworkSystem::CreateRoom(std::string_view name, int maxPlayers, bool open) {
    if (offline_) {
        Notify([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
        return true;
    }
    lastRequestWasCreate_ = true;
    return client_ && client_->CreateRoom(name, maxPlayers, open);
}

// Room objects stay until the LeftRoom event is handled; this only sends the request.
bool NetworkSystem::LeaveRoom() {
    if (offline_ || !client_) return false;
    return client_->LeaveRoom();
}

// The name is kept for the next connect as well, and the client is told only while it has a
// session.
void NetworkSystem::SetNickName(std::string nickname) {
    nickname_ = std::move(nickname);
    if (offline_) offlinePlayers_ = {{1, nickname_}};
    if (client_ && client_->state() != SessionState::kDisconnected) client_->SetNickname(nickname_);
}

bool NetworkSystem::IsMasterClient() const {
    return offline_ || (client_ && client_->IsMasterClient());
}

// Zero means that there is no room and so no actor number. Offline both this and MasterActor give
// 1, which makes the one player the master.
ActorNumber NetworkSystem::LocalActor() const {
    if (offline_) return 1;
    return client_ && client_->InRoom() ? client_->MyActor() : 0;
}

ActorNumber NetworkSystem::MasterActor() const {
    if (offline_) return 1;
    return client_ && client_->InRoom() ? client_->MasterActor() : 0;
}

// Returns a reference to a list that changes with the room, so it should not be kept across
// frames.
const std::vector<PlayerInfo>& NetworkSystem::Players() const {
    if (offline_ || !client_) return offlinePlayers_;
    return client_->Players();
}

// An actor who is not in the list, such as one who has left, gives an empty name.
std::string NetworkSystem::NicknameOf(ActorNumber actor) const {
    for (const PlayerInfo& p : Players())
        if (p.actor == actor) return p.nickname;
    return {};
}

ActorNumber NetworkSystem::HolderOf(ObjectId id) const {
    if (offline_ || !client_) return LocalActor();
    // An object the client does not know has holder 0.
    return client_->HolderOf(id).value_or(0);
}

// The limits themselves are inside. Create and CreateFromReport both use this test, on the way out
// and on the way in.
bool NetworkSystem::WithinBounds(Vector3 p) const {
    // Written so that NaN fails every comparison.
    return p.x >= boundsMin_.x && p.x <= boundsMax_.x && p.y >= boundsMin_.y &&
           p.y <= boundsMax_.y && p.z >= boundsMin_.z && p.z <= boundsMax_.z;
}

bool NetworkSystem::ToRotation(Quaternion q, Quaternion& out) {
    return UnitRotation(q, out);
}

// Null for an id not known here. Handle depends on that to pass over events for objects that were
// dropped or destroyed.
NetworkIdentity* NetworkSystem::Find(ObjectId id) const {
    return objects_.Find(id);
}

void NetworkSystem::RegisterSceneObject(NetworkIdentity& id) {
    // A scene being built replaces the last scene's object of the same id.
    objects_.Set(id.id_, Ref<NetworkIdentity>(&id));
}

SceneObject* NetworkSystem::Instantiate(std::string_view templateName, Vector3 position,
                                        Quaternion rotation, RoomArgs data) {
    return Create(templateName, position, rotation, std::move(data), false);
}

SceneObject* NetworkSystem::InstantiateRoomObject(std::string_view templateName, Vector3 position,
                                                  Quaternion rotation, RoomArgs data) {
    return Create(templateName, position, rotation, std::move(data), true);
}

// Three cases: offline the object gets a local id, without a client it gets none, and in a room
// the request goes to the client. A client outside a room is an error, because the object could
// not be shared.
SceneObject* NetworkSystem::Create(std::string_view templateName, Vector3 position,
                                   Quaternion rotation, RoomArgs data, bool roomObject) {
    WorldScope scope(world_);
    if (offline_ || !client_ || !client_->InRoom()) {
        if (!offline_ && client_) {
            world_.GetLog().Error("net: cannot create '" + std::string(templateName) +
                                  "' outside a room");
            return nullptr;
        }
        // Offline ids count up from kFirstNetworkedObjectId, so they cannot meet a scene id. With
        // id 0 the object is not networked and Make does not register it.
        ObjectId id = offline_ ? nextOfflineId_++ : 0;
        return Make(templateName, position, rotation, id, LocalActor(), std::move(data));
    }
    Quaternion unit;
    // The same test that CreateFromReport applies, made first so that a creation this copy would
    // drop is not sent to the room.
    if (!WithinBounds(position) || !ToRotation(rotation, unit)) {
        world_.GetLog().Error("net: '" + std::string(templateName) +
                              "' is not created outside the arena's bounds");
        return nullptr;
    }
    ObjectId id = client_->Instantiate(templateName, position, unit, std::move(data), roomObject);
    if (id == 0) {
        world_.GetLog().Error("net: the room refused to create '" + std::string(templateName) +
                              "'");
        return nullptr;
    }
    NetworkIdentity* ident = Find(id);  // made by our own creation report, unless deferred
    // Null here does not mean failure: while a scene load is pending the report waits in
    // deferred_, and the object appears after the load.
    return ident ? &ident->Object() : nullptr;
}

// Without a room the object goes at once. In a room only the request is made here: the object
// stays in the world until Handle gets its ObjectDestroyed event, even though the result is
// already true.
bool NetworkSystem::Destroy(SceneObject& object) {
    WorldScope scope(world_);
    NetworkIdentity* ident = object.GetComponent<NetworkIdentity>();
    if (!ident || ident->id_ == 0 || offline_ || !client_ || !client_->InRoom()) {
        // The entry is taken out first, so Find no longer gives an object that is about to go.
        if (ident && ident->id_ != 0) objects_.Erase(ident->id_);
        world_.Destroy(object);
        return true;
    }
    if (!client_->Destroy(ident->id_)) {
        world_.GetLog().Warning("net: '" + object.Name() + "' is not this player's to destroy");
        return false;
    }
    return true;
}

// The master client's load is shared with the room. Offline, outside a room, for other players, or
// after a refusal, the scene is loaded only in this world.
void NetworkSystem::LoadLevel(std::string_view scene) {
    WorldScope scope(world_);
    if (!offline_ && client_ && client_->InRoom() && client_->IsMasterClient()) {
        if (client_->LoadScene(scene)) return;  // our own report loads it here too
        world_.GetLog().Error("net: the room refused the scene '" + std::string(scene) + "'");
    }
    world_.LoadScene(scene);
}

bool NetworkSystem::SendRoomMessage(NetworkIdentity& ident, std::string_view name,
                                    const RoomArgs& args, const RpcOptions& options) {
    if (!client_) return false;
    MessageOptions mo;
    mo.buffered = options.buffered;
    mo.replaces = options.replaces;
    mo.keyArgCount = options.keyArgCount;
    for (const auto& h : ident.handlers_)
        if (h.name == name) mo.ownerOnly = h.who == Sender::Owner;
    if (!client_->SendRoomMessage(ident.id_, name, args, mo)) {
        world_.GetLog().Warning("net: could not send '" + std::string(name) + "'");
        return false;
    }
    return true;
}

bool NetworkSystem::SendState(NetworkIdentity& ident, std::span<const std::uint8_t> payload) {
    return client_ && client_->InRoom() && client_->SendState(ident.id_, payload);
}

void NetworkSystem::OnPollEvents(World&) {
    // Events reach OnRoomEvent from inside this call, so handlers and callbacks run at this point
    // of the frame.
    if (client_) client_->Poll();
}

void NetworkSystem::OnLateFrame(World&, float) {
    // Late in the frame, so that what game code sent during it goes out without waiting for the
    // next one.
    if (client_) client_->Flush();
}

void NetworkSystem::OnSceneLoaded(World&) {
    // Entries whose objects went with the old scene are cleared before held events look up ids.
    objects_.Prune();
    if (deferred_.empty()) return;
    std::vector<RoomEvent> held;
    // Emptying deferred_ before the replay matters: OnRoomEvent holds new room events back as long
    // as it has entries.
    held.swap(deferred_);
    // A load of this very scene asked for while it was pending is the one just made (the
    // joiner's room report and the lobby both ask): loading it again would build it twice.
    std::size_t first = 0;
    // Only loads at the front are passed over. In scene A, held events load A, load A, create X
    // leave first at 2, and just X is created; a load after another event is carried out.
    while (first < held.size()) {
        const auto* load = std::get_if<SceneLoad>(&held[first]);
        if (!load || load->name != world_.SceneName()) break;
        ++first;
    }
    for (std::size_t i = first; i < held.size(); ++i) {
        // With create X, load B, create Y held, X is made and B requested; Y then goes back to
        // deferred_, since it belongs to B and would be lost with the present scene.
        if (world_.ScenePending()) {  // a held event asked for another scene: wait again
            deferred_.insert(deferred_.end(),
                             std::make_move_iterator(held.begin() + static_cast<long>(i)),
                             std::make_move_iterator(held.end()));
            return;
        }
        Handle(held[i]);
    }
}

void NetworkSystem::OnRoomEvent(const RoomEvent& event) {
    WorldScope scope(world_);
    // Events about players, the master and the connection are not in this list and are handled at
    // once, even during a load. LeftRoom and Disconnected must be, as they clear what is waiting.
    bool roomState = std::holds_alternative<ObjectCreated>(event) ||
                     std::holds_alternative<ObjectDestroyed>(event) ||
                     std::holds_alternative<ObjectOwnerChanged>(event) ||
                     std::holds_alternative<RoomMessage>(event) ||
                     std::holds_alternative<SceneLoad>(event);
    // While a scene load is pending, what belongs to the room waits for the new scene, in
    // order; state updates are stale by then and are dropped.
    if (world_.ScenePending() || !deferred_.empty()) {
        if (std::holds_alternative<StateUpdate>(event)) return;
        if (roomState) {
            deferred_.push_back(event);
            return;
        }
    }
    Handle(event);
}

template <class F>
void NetworkSystem::Notify(F&& f) {
    // Listeners are collected before the first call, so one that adds components does not disturb
    // the search. Whether each is active is tested just before its turn, so one that an earlier
    // callback disabled is skipped.
    std::vector<NetworkCallbacks*> targets;
    world_.FindObjectsOfType(targets);
    for (NetworkCallbacks* t : targets) {
        // NetworkCallbacks is found as an interface of its own, so the component behind it has to
        // be looked up by a cast.
        auto* c = dynamic_cast<Component*>(t);
        if (c && c->IsActiveAndEnabled()) f(*t);
    }
}

// Applies to this player's own creations too. A dropped object is not registered, so later
// messages, state and destruction for its id find nothing and have no effect.
void NetworkSystem::CreateFromReport(const ObjectCreated& created) {
    Quaternion rotation;
    if (!WithinBounds(created.position) || !ToRotation(created.rotation, rotation)) {
        world_.GetLog().Warning("net: dropped the creation of '" + created.templateName +
                                "' by actor " + std::to_string(created.owner) +
                                ": outside the arena's bounds");
        return;
    }
    Make(created.templateName, created.position, rotation, created.objectId, created.owner,
         created.args);
}

SceneObject* NetworkSystem::Make(std::string_view templateName, Vector3 position,
                                 Quaternion rotation, ObjectId id, ActorNumber owner,
                                 RoomArgs data) {
    // Lives on the stack together with `data`, so the hook below has to run before Instantiate
    // returns.
    struct Stamp {
        NetworkSystem* self;
        ObjectId id;
        ActorNumber owner;
        RoomArgs* data;
    } stamp{this, id, owner, &data};
    // Captures one pointer, so the call allocates nothing for the builder hook.
    const Stamp* st = &stamp;
    SceneObject* o =
        world_.Instantiate(templateName, position, rotation, nullptr, [st](SceneObject& root) {
            NetworkIdentity* made = root.GetComponent<NetworkIdentity>();
            // A template may carry its own identity, with handlers and settings; one is added only
            // if it has none.
            if (!made) made = &root.AddComponent<NetworkIdentity>();
            made->id_ = st->id;
            made->owner_ = st->owner;
            // `st` points to a const Stamp, but its `data` member leads to arguments that are not
            // const, so they can be moved out. The hook can therefore fill only one object.
            made->data_ = std::move(*st->data);
            // Known before its components wake, so a room message sent from their OnCreate or
            // OnEnable reaches this copy too.
            if (st->id != 0) st->self->objects_.Set(st->id, Ref<NetworkIdentity>(made));
        });
    // The hook may have registered the id before the creation failed, and the entry must not stay
    // behind.
    if (!o && id != 0) objects_.Erase(id);
    return o;
}

void NetworkSystem::ChangeOwner(const ObjectOwnerChanged& changed) {
    NetworkIdentity* ident = Find(changed.objectId);
    if (!ident) return;
    const ActorNumber previous = ident->owner_;
    // Set before the callbacks run, so they see the new owner in the identity and get the old one
    // as an argument.
    ident->owner_ = changed.owner;
    std::vector<NetworkCallbacks*> targets;
    // Walks the object and its children with a stack. Unlike Notify, this callback goes only to
    // components of the object that changed hands.
    std::vector<SceneObject*> stack{&ident->Object()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->GetComponents(targets);
        for (SceneObject* child : o->Children()) stack.push_back(child);
    }
    // A callback may destroy the object. The reference is tested before each call, so that *ident
    // is not used after the identity has gone.
    Ref<NetworkIdentity> alive(ident);
    for (NetworkCallbacks* t : targets) {
        auto* c = dynamic_cast<Component*>(t);
        if (alive && c && c->IsActiveAndEnabled()) t->OnOwnershipChanged(*ident, previous);
    }
}

// Destroys what is registered, including objects with scene ids, and forgets the held events. An
// entry whose object has already gone gives null and is passed over.
void NetworkSystem::DropRoomObjects() {
    objects_.ForEach([this](ObjectId, const Ref<NetworkIdentity>& ref) {
        if (NetworkIdentity* ident = ref.Get()) world_.Destroy(ident->Object());
    });
    objects_.Clear();
    deferred_.clear();
}

// Picks the branch by the event's type at compile time; an event type without a branch is ignored.
void NetworkSystem::Handle(const RoomEvent& event) {
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, ConnectedToMaster>) {
                // The lobby decides between joining and creating by the room count, so the
                // report waits for it.
                awaitingRoomCount_ = client_ && client_->GetRoomCount();
                // If the count could not be requested no report will come, so the callback runs
                // now instead of being held back forever.
                if (!awaitingRoomCount_)
                    Notify([](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
            } else if constexpr (std::is_same_v<T, RoomCountReport>) {
                // Only the first count after connecting releases the callback; later reports just
                // leave their number with the client.
                if (awaitingRoomCount_) {
                    awaitingRoomCount_ = false;
                    Notify([](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
                }
            } else if constexpr (std::is_same_v<T, Joined>) {
                // The scene is asked for before OnJoinedRoom, so room events that follow are held
                // until it is ready. A player already in that scene does not load it again.
                if (automaticallySyncScene && !e.scene.empty() && e.scene != world_.SceneName())
                    world_.LoadScene(e.scene);
                Notify([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
            } else if constexpr (std::is_same_v<T, JoinFailed>) {
                int code = static_cast<int>(e.code);
                // The event does not say which request failed, so the flag of the latest request
                // chooses the callback.
                if (lastRequestWasCreate_)
                    Notify([&](NetworkCallbacks& c) { c.OnCreateRoomFailed(code, e.message); });
                else
                    Notify([&](NetworkCallbacks& c) { c.OnJoinRoomFailed(code, e.message); });
            } else if constexpr (std::is_same_v<T, PlayerEntered>) {
                Notify([&](NetworkCallbacks& c) { c.OnPlayerEnteredRoom(e.player); });
            } else if constexpr (std::is_same_v<T, PlayerLeft>) {
                // The event carries only the actor number, so the callback gets a player with an
                // empty nickname.
                PlayerInfo p{e.actor, {}};
                Notify([&](NetworkCallbacks& c) { c.OnPlayerLeftRoom(p); });
            } else if constexpr (std::is_same_v<T, MasterChanged>) {
                Notify([&](NetworkCallbacks& c) { c.OnMasterClientSwitched(e.actor); });
            } else if constexpr (std::is_same_v<T, ObjectCreated>) {
                CreateFromReport(e);
            } else if constexpr (std::is_same_v<T, ObjectOwnerChanged>) {
                ChangeOwner(e);
            } else if constexpr (std::is_same_v<T, ObjectDestroyed>) {
                if (NetworkIdentity* ident = Find(e.objectId)) world_.Destroy(ident->Object());
                // Erased even when Find gave nothing, so an entry whose object has already gone is
                // removed too.
                objects_.Erase(e.objectId);
            } else if constexpr (std::is_same_v<T, RoomMessage>) {
                if (NetworkIdentity* ident = Find(e.objectId))
                    ident->Receive(e.name, e.args, e.sender, e.senderRoles);
            } else if constexpr (std::is_same_v<T, StateUpdate>) {
                if (NetworkIdentity* ident = Find(e.objectId))
                    ident->ReceiveState(e.sender, e.payload);
            } else if constexpr (std::is_same_v<T, SceneLoad>) {
                world_.LoadScene(e.name);
            } else if constexpr (std::is_same_v<T, LeftRoom>) {
                DropRoomObjects();
            } else if constexpr (std::is_same_v<T, Refused>) {
                world_.GetLog().Warning("net: the room refused a request: " + e.message);
            } else if constexpr (std::is_same_v<T, Disconnected>) {
                // Room objects go before OnDisconnected runs, so a callback that connects again or
                // loads a scene starts without them.
                DropRoomObjects();
                std::string reason = e.reason;
                // A cut by the service (a rate or a bound passed) must be visible somewhere.
                if (reason.empty())
                    world_.GetLog().Info("net: disconnected");
                else
                    world_.GetLog().Warning("net: disconnected: " + reason);
                Notify([&](NetworkCallbacks& c) { c.OnDisconnected(reason); });
            }
        },
        event);
}

}  // namespace arena::net
