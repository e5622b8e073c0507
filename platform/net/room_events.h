#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/net/wire/messages.h"

namespace arena::net {

// What a session reports to its listener. Most reports carry the service's message as it came.
struct ConnectedToMaster {};
using RoomCountReport = wire::RoomCount;
struct Joined {
    std::string room;
    ActorNumber myActor = 0;
    ActorNumber masterActor = 0;
    std::vector<PlayerInfo> players;  // in order of arrival, this player last
    std::string scene;                // empty until the master sets one
    int maxPlayers = 0;
    bool open = true;
};
using JoinFailed = wire::JoinFailed;
using PlayerEntered = wire::PlayerEntered;
using PlayerLeft = wire::PlayerLeft;
using PlayerRenamed = wire::PlayerRenamed;
using MasterChanged = wire::MasterChanged;
using ObjectCreated = wire::ObjectCreated;
using ObjectDestroyed = wire::ObjectDestroyed;
using ObjectOwnerChanged = wire::ObjectOwnerChanged;
using RoomMessage = wire::RoomMessage;
using StateUpdate = wire::StateUpdate;
using SceneLoad = wire::SceneLoad;
using JoinComplete = wire::JoinComplete;
using LeftRoom = wire::LeftRoom;
using Refused = wire::Refused;

enum class DisconnectCause : uint8_t {
    kClient,         // Disconnect() was called
    kConnectFailed,  // the service could not be reached
    kLost,           // the transport dropped the connection
    kService,        // the service closed the session; `code` and `reason` say why
    kProtocolError,  // the service sent something this session could not read
};
struct Disconnected {
    DisconnectCause cause = DisconnectCause::kClient;
    CloseCode code = CloseCode::kShutdown;
    std::string reason;
};

using RoomEvent = std::variant<ConnectedToMaster, RoomCountReport, Joined, JoinFailed,
                               PlayerEntered, PlayerLeft, PlayerRenamed, MasterChanged,
                               ObjectCreated, ObjectDestroyed, RoomMessage, StateUpdate, SceneLoad,
                               JoinComplete, LeftRoom, Refused, Disconnected, ObjectOwnerChanged>;

class RoomListener {
public:
    virtual ~RoomListener() = default;
    virtual void OnRoomEvent(const RoomEvent& event) = 0;
};

}  // namespace arena::net
