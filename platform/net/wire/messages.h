#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/wire/room_arg.h"
#include "platform/net/wire/wire_error.h"

namespace arena::net {

using ActorNumber = uint32_t;
using ObjectId = uint32_t;

// Why a join or a creation failed (JoinFailed.code).
enum class JoinFailCode : uint16_t {
    kNoRoomAvailable = 1,  // no open room with a free seat
    kRoomFull = 2,
    kRoomClosed = 3,
    kNameTaken = 4,
    kBadRoomName = 5,
    kBadMaxPlayers = 6,
    kAlreadyInRoom = 7,
    kTicketInvalid = 8,
    kServiceFull = 9,
    kNoMemory = 10,  // the process's cache is near its bound: no new rooms for now
};

// Why the service refused one request without ending the session (Refused.code).
enum class RefuseCode : uint16_t {
    kNotOwner = 1,
    kNotMaster = 2,
    kNotInRoom = 3,
    kUnknownObject = 4,
};

// Why the service is closing the session (Closing.code).
enum class CloseCode : uint16_t {
    kShutdown = 1,
    kBadAppKey = 2,
    kBadVersion = 3,
    kMalformed = 4,
    kProtocolViolation = 5,
    kRateLimit = 6,
    kTooSlow = 7,  // the client's outgoing queue passed its bound
    kRoomCacheFull = 8,
    kHandshakeTimeout = 9,
    kServiceFull = 10,
    kIdle = 11,  // connected outside a room and silent for longer than the service waits
};

struct PlayerInfo {
    ActorNumber actor = 0;
    std::string nickname;
    bool operator==(const PlayerInfo&) const = default;
};

// Room-message flags.
inline constexpr uint8_t kMessageBuffered = 1u << 0;
inline constexpr uint8_t kMessageReplaces = 1u << 1;
inline constexpr uint8_t kMessageOwnerOnly = 1u << 2;
inline constexpr uint8_t kMessageKnownFlags =
    kMessageBuffered | kMessageReplaces | kMessageOwnerOnly;

// What the service vouches for about a relayed room message's sender, as things stood when it
// took the message (`RoomMessage::senderRoles`). A late joiner's replay may come after the
// master or the holder has changed; the stamp still tells what the sender was allowed then.
inline constexpr uint8_t kSenderWasMaster = 1u << 0;  // the room's master client
inline constexpr uint8_t kSenderWasHolder = 1u << 1;  // the object's owner (master: scene objects)
inline constexpr uint8_t kSenderKnownRoles = kSenderWasMaster | kSenderWasHolder;

namespace wire {

enum class MessageKind : uint8_t {
    // Client to service.
    kHello = 1,
    kGetRoomCount = 2,
    kJoinRandomRoom = 3,
    kCreateRoom = 4,
    kLeaveRoom = 5,
    kSetNickname = 6,
    kInstantiate = 7,
    kDestroy = 8,
    kSendRoomMessage = 9,
    kSendState = 10,
    kSetScene = 11,
    kInstantiateRoomObject = 12,
    // Service to client.
    kWelcome = 64,
    kRoomCount = 65,
    kJoinFailed = 66,
    kRedirect = 67,
    kRoomJoined = 68,
    kIdGrant = 69,
    kPlayerEntered = 70,
    kPlayerLeft = 71,
    kPlayerRenamed = 72,
    kMasterChanged = 73,
    kObjectCreated = 74,
    kObjectDestroyed = 75,
    kRoomMessage = 76,
    kStateUpdate = 77,
    kSceneLoad = 78,
    kJoinComplete = 79,
    kRefused = 80,
    kLeftRoom = 81,
    kClosing = 82,
    kObjectOwnerChanged = 83,
};

// ---- Client to service ----

struct Hello {
    uint16_t protocolVersion = 0;
    std::string appKey;
    std::string nickname;
    uint64_t ticket = 0;  // non-zero after a redirect: the seat reserved on this port
};
struct GetRoomCount {};
struct JoinRandomRoom {};
struct CreateRoom {
    std::string name;
    uint8_t maxPlayers = 0;
    bool open = true;
};
struct LeaveRoom {};
struct SetNickname {
    std::string nickname;
};
struct Instantiate {
    ObjectId objectId = 0;  // the next id of the sender's grant
    std::string templateName;
    Vector3 position;
    Quaternion rotation;
    RoomArgs args;
};
// An object of the room rather than of its creator (the master client only): when the master
// leaves, the new master takes it over instead of the room losing it.
struct InstantiateRoomObject : Instantiate {};
struct Destroy {
    ObjectId objectId = 0;
};
struct SendRoomMessage {
    ObjectId objectId = 0;
    std::string name;
    uint8_t flags = 0;
    uint8_t keyArgCount = 0;  // with kMessageReplaces: how many leading args form the key
    RoomArgs args;
};
struct SendState {
    ObjectId objectId = 0;
    Bytes payload;
};
struct SetScene {
    std::string name;
};

using ClientMessage =
    std::variant<Hello, GetRoomCount, JoinRandomRoom, CreateRoom, LeaveRoom, SetNickname,
                 Instantiate, Destroy, SendRoomMessage, SendState, SetScene, InstantiateRoomObject>;

// ---- Service to client ----

struct Welcome {
    uint16_t protocolVersion = 0;
};
struct RoomCount {
    uint32_t count = 0;
};
struct JoinFailed {
    JoinFailCode code = JoinFailCode::kNoRoomAvailable;
    std::string message;
};
struct Redirect {
    uint16_t port = 0;
    uint64_t ticket = 0;
    // Empty: the port is on the host the client reached. Else the room is on another node,
    // at this address. Sent only when not empty, so a redirect between workers is unchanged.
    std::string host;
};
struct RoomJoined {
    std::string roomName;
    uint8_t maxPlayers = 0;
    bool open = true;
    ActorNumber actor = 0;
    ActorNumber masterActor = 0;
    std::string scene;     // empty until the master sets one
    ObjectId idFirst = 0;  // the first grant of object ids
    uint32_t idCount = 0;
    std::vector<PlayerInfo> players;  // in order of arrival, the joiner last
};
struct IdGrant {
    ObjectId first = 0;
    uint32_t count = 0;
};
struct PlayerEntered {
    PlayerInfo player;
};
struct PlayerLeft {
    ActorNumber actor = 0;
};
struct PlayerRenamed {
    PlayerInfo player;
};
struct MasterChanged {
    ActorNumber actor = 0;
};
struct ObjectCreated {
    ObjectId objectId = 0;
    std::string templateName;
    ActorNumber owner = 0;
    Vector3 position;
    Quaternion rotation;
    RoomArgs args;
};
struct ObjectDestroyed {
    ObjectId objectId = 0;
};
// A room object passes to a new owner (the new master client).
struct ObjectOwnerChanged {
    ObjectId objectId = 0;
    ActorNumber owner = 0;
};
struct RoomMessage {
    ObjectId objectId = 0;
    std::string name;
    ActorNumber sender = 0;
    RoomArgs args;
    // Set by the service alone, from its own knowledge (kSenderWasMaster, kSenderWasHolder);
    // absent from a service of protocol version 1, and in a player's report of its own message.
    std::optional<uint8_t> senderRoles;
};
struct StateUpdate {
    ObjectId objectId = 0;
    ActorNumber sender = 0;
    Bytes payload;
};
struct SceneLoad {
    std::string name;
};
struct JoinComplete {};
struct Refused {
    MessageKind request = MessageKind::kHello;
    RefuseCode code = RefuseCode::kNotOwner;
    std::string message;
};
struct LeftRoom {};
struct Closing {
    CloseCode code = CloseCode::kShutdown;
    std::string reason;
};

using ServiceMessage =
    std::variant<Welcome, RoomCount, JoinFailed, Redirect, RoomJoined, IdGrant, PlayerEntered,
                 PlayerLeft, PlayerRenamed, MasterChanged, ObjectCreated, ObjectDestroyed,
                 RoomMessage, StateUpdate, SceneLoad, JoinComplete, Refused, LeftRoom, Closing,
                 ObjectOwnerChanged>;

// Each message on the wire: u16 length (of what follows), u8 kind, then the fields.
// Encode appends one such message to `out`; it returns false, leaving `out` as it was, when
// a field breaks its limit or the whole passes kMaxClientMessageBytes (client messages) or
// kMaxMessageBytes (service messages).
bool Encode(const ClientMessage& m, std::vector<uint8_t>& out);
bool Encode(const ServiceMessage& m, std::vector<uint8_t>& out);

// Decodes one message body (kind byte and fields, without the length prefix). Anything
// malformed returns an error; nothing is read past the span.
WireError DecodeClientMessage(std::span<const uint8_t> body, ClientMessage& out);
WireError DecodeServiceMessage(std::span<const uint8_t> body, ServiceMessage& out);

MessageKind KindOf(const ClientMessage& m);
MessageKind KindOf(const ServiceMessage& m);

// Walks the messages of one frame (a transport packet). Stops at the first malformed length.
class FrameReader {
public:
    explicit FrameReader(std::span<const uint8_t> frame) : frame_(frame) {}
    // True with `body` set while messages remain; false at the end or on error.
    bool Next(std::span<const uint8_t>& body);
    WireError error() const { return error_; }

private:
    std::span<const uint8_t> frame_;
    size_t pos_ = 0;
    WireError error_ = WireError::kNone;
};

}  // namespace wire
}  // namespace arena::net
