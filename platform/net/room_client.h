#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/id_map.h"
#include "platform/net/room_events.h"
#include "platform/net/transport/transport.h"
#include "platform/net/wire/limits.h"
#include "platform/net/wire/messages.h"

namespace arena::net {

struct ConnectSettings {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    // The service answers on `port` to `port + portCount - 1`, one port per worker. A
    // session's first connection goes to one of them at random, so that arrivals spread over
    // the workers; one that does not answer gives way to `port`, which always does.
    uint16_t portCount = 1;
    std::string appKey;  // a setting of the game, never built into the code
    // Refused by an older service, the session says hello again in wire::kOldestProtocolVersion.
    uint16_t protocolVersion = wire::kProtocolVersion;
    std::string nickname;
};

struct MessageOptions {
    bool buffered = true;     // kept for players who join later
    bool replaces = false;    // the latest of its key is all a late joiner needs
    uint8_t keyArgCount = 0;  // with `replaces`: leading args that are part of the key
    bool ownerOnly = false;   // the service refuses it from anyone but the object's holder
};

enum class SessionState : uint8_t {
    kDisconnected,
    kConnecting,         // transport connecting, then hello sent
    kConnectedToMaster,  // may count, join or create rooms
    kJoining,            // a join or creation is on its way
    kRedirecting,        // moving to the port that holds the room
    kInRoom,
    kLeaving,
};

// One player's session with the room service, over any client transport. Single-threaded:
// call it and Poll() from the game thread; reports reach the listener from inside Poll() and,
// for this player's own actions, from inside the call that made them (see below).
//
// Own actions are reported at once: Instantiate, Destroy, SendRoomMessage and LoadScene (as
// master) hand the listener the same ObjectCreated / ObjectDestroyed / RoomMessage /
// SceneLoad report the other players will get, before they return. The service relays them to
// the others only, so each player applies every action exactly once, its own first.
//
// Sends are queued and go out on Flush(), which Poll() also does on its way in and out.
class RoomClient {
public:
    explicit RoomClient(std::unique_ptr<ClientTransport> transport);
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    void SetListener(RoomListener* listener) { listener_ = listener; }

    // All return false, sending nothing, when the state or an argument does not allow them.
    bool Connect(const ConnectSettings& settings);
    bool GetRoomCount();
    bool JoinRandomRoom();
    bool CreateRoom(std::string_view name, int maxPlayers, bool open);
    bool LeaveRoom();
    bool SetNickname(std::string_view nickname);
    // Returns the new object's id, or 0 when it cannot be created. A room object (the master
    // client only) is not the creator's but the room's: when its owner leaves, the next master
    // takes it over (ObjectOwnerChanged) instead of it being destroyed.
    ObjectId Instantiate(std::string_view templateName, Vector3 position, Quaternion rotation,
                         RoomArgs initialArgs = {}, bool roomObject = false);
    bool Destroy(ObjectId id);
    bool SendRoomMessage(ObjectId id, std::string_view name, RoomArgs args,
                         MessageOptions options = {});
    bool SendState(ObjectId id, std::span<const uint8_t> payload);
    // Master client only: sets the room's scene, which every player (and every later joiner)
    // is told to load.
    bool LoadScene(std::string_view name);
    void Disconnect();

    // Takes what the transport received and reports it. Returns the number of reports.
    int Poll();
    void Flush();
    // Services the connection while the game does not run its frames (a phone in the
    // background, a full-screen advertisement): acknowledgements and pings go out, so the
    // service keeps the player, and nothing is reported. What arrived reliably is held, in
    // order, for the next Poll; state updates are dropped, as newer ones follow. A pause that
    // holds more than kMaxHeldBytes ends the session with a reason instead of growing for ever.
    void KeepAlive();
    static constexpr std::size_t kMaxHeldBytes = 16u << 20;

    SessionState state() const { return state_; }
    bool InRoom() const { return state_ == SessionState::kInRoom; }
    // True between Joined and JoinComplete: the room's past is still arriving.
    bool Syncing() const { return InRoom() && syncing_; }
    const std::string& nickname() const { return settings_.nickname; }
    const std::string& RoomName() const { return roomName_; }
    const std::string& Scene() const { return scene_; }
    ActorNumber MyActor() const { return myActor_; }
    ActorNumber MasterActor() const { return masterActor_; }
    bool IsMasterClient() const { return InRoom() && myActor_ == masterActor_; }
    const std::vector<PlayerInfo>& Players() const { return players_; }
    int LastRoomCount() const { return roomCount_; }
    // The service port of the current (or last) connection.
    uint16_t Port() const { return port_; }
    // The actor answering for an object: its owner, or the master for scene objects.
    std::optional<ActorNumber> HolderOf(ObjectId id) const;
    bool IsMine(ObjectId id) const;

private:
    struct ObjectInfo {
        ActorNumber owner = 0;
    };

    void Emit(const RoomEvent& e);
    void HandOver();  // queued frames to the transport, which sends them on its next poll
    bool Queue(Channel ch, const wire::ClientMessage& m);
    void OnTransportEvent(ClientEvent& e);
    void OnMessage(wire::ServiceMessage& m);
    void ResetRoom();
    void Fail(DisconnectCause cause, CloseCode code, std::string reason);

    std::unique_ptr<ClientTransport> transport_;
    RoomListener* listener_ = nullptr;
    ConnectSettings settings_;
    SessionState state_ = SessionState::kDisconnected;
    bool transportUp_ = false;
    uint64_t ticket_ = 0;
    uint16_t port_ = 0;
    std::minstd_rand portPick_{std::random_device{}()};
    uint64_t generation_ = 0;  // bumped whenever the connection is replaced or dropped
    bool syncing_ = false;
    int roomCount_ = -1;

    std::string roomName_;
    std::string scene_;
    ActorNumber myActor_ = 0;
    ActorNumber masterActor_ = 0;
    std::vector<PlayerInfo> players_;
    IdMap<ObjectInfo> objects_;
    std::deque<std::pair<ObjectId, uint32_t>> grants_;

    std::vector<uint8_t> outReliable_;
    std::vector<uint8_t> outUnreliable_;
    std::vector<uint8_t> scratch_;
    ClientEvent event_;
    std::deque<ClientEvent> held_;  // reliable events taken by KeepAlive, not yet reported
    std::size_t heldBytes_ = 0;
    // Kept across frames so that the buffers of the state stream are reused.
    wire::ServiceMessage received_;
    std::vector<uint8_t> stateSpare_;
    RoomEvent stateEvent_;
    wire::ClientMessage sendState_;
    int reported_ = 0;
};

}  // namespace arena::net
