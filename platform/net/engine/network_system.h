#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/system.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/engine/network_identity.h"
#include "platform/net/engine/network_settings.h"
#include "platform/net/engine/object_table.h"
#include "platform/net/room_client.h"

namespace arena {
class SceneObject;
class World;
}  // namespace arena

namespace arena::net {

// Components that want the networking layer's reports implement this; the layer calls every
// live one on the engine's thread, between frames.
class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void OnCreateRoomFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void OnPlayerEnteredRoom(const PlayerInfo& /*player*/) {}
    virtual void OnPlayerLeftRoom(const PlayerInfo& /*player*/) {}
    virtual void OnMasterClientSwitched(ActorNumber /*newMaster*/) {}
    // To the components of a room object's own object (and its children) when it passes to
    // another player: this copy now drives it when `identity.IsMine()`.
    virtual void OnOwnershipChanged(NetworkIdentity& /*identity*/, ActorNumber /*previousOwner*/) {}
    virtual void OnDisconnected(const std::string& /*reason*/) {}
};

// The networking layer of one world: offline mode or a session with the room service;
// networked creation and destruction by template name, room messages to network identities,
// state updates, and synchronised scene loading.
class NetworkSystem final : public System, private RoomListener {
public:
    using TransportFactory = std::function<std::unique_ptr<ClientTransport>()>;

    explicit NetworkSystem(World& world);
    ~NetworkSystem() override;

    // How sessions reach the service (ENet unless a test hands in its own).
    void SetTransportFactory(TransportFactory factory) { factory_ = std::move(factory); }
    void SetSettings(NetworkSettings settings) {
        settings_ = std::move(settings);
        haveSettings_ = true;
    }
    const NetworkSettings& Settings() const { return settings_; }

    // Offline: no service; this player is in a room of its own and is its master client.
    bool OfflineMode() const { return offline_; }
    void SetOfflineMode(bool offline);

    // Connects with the stored settings (NetworkSettings::Load unless set). The connected-to-
    // master report comes once the service has also told how many rooms it holds.
    bool ConnectUsingSettings();
    void Disconnect();
    // Keeps the room's connection serviced while the game's frames do not run (the app in the
    // background, a full-screen advertisement); see RoomClient::KeepAlive.
    void KeepConnectionAlive();
    bool IsConnected() const;
    bool InRoom() const;
    int CountOfRooms() const;
    bool JoinRandomRoom();
    bool CreateRoom(std::string_view name, int maxPlayers, bool open);
    bool LeaveRoom();

    const std::string& NickName() const { return nickname_; }
    void SetNickName(std::string nickname);
    bool IsMasterClient() const;
    ActorNumber LocalActor() const;
    ActorNumber MasterActor() const;
    std::string NicknameOf(ActorNumber actor) const;
    const std::vector<PlayerInfo>& Players() const;
    // The actor that answers for an object: its owner, or the master client.
    ActorNumber HolderOf(ObjectId id) const;

    // A copy of the template for every player, owned by this one. In a room the result is
    // null when the service refuses or while a scene load holds the room's events back.
    SceneObject* Instantiate(std::string_view templateName, Vector3 position, Quaternion rotation,
                             RoomArgs data = {});
    // The same, as an object of the room (the master client only): when the master leaves,
    // the next master's copy takes it over instead of the room losing it. Enemies, the
    // objects of area spawners and their drops are room objects. Offline, a plain creation.
    SceneObject* InstantiateRoomObject(std::string_view templateName, Vector3 position,
                                       Quaternion rotation, RoomArgs data = {});
    // Destroys a networked object for every player (its owner, or the master client for
    // objects without an owner, may); other objects just locally.
    bool Destroy(SceneObject& object);
    // The master client moves the whole room to a scene; anyone else loads it alone.
    void LoadLevel(std::string_view scene);
    bool automaticallySyncScene = true;

    // Where networked objects may be: another player's creation or pose outside this box, or
    // with a number that is not finite, is dropped. The default is far past any scene, where
    // float positions still hold centimetres; a scene sets its own arena's box.
    void SetBounds(Vector3 min, Vector3 max) {
        boundsMin_ = min;
        boundsMax_ = max;
    }
    bool WithinBounds(Vector3 p) const;
    Vector3 BoundsMin() const { return boundsMin_; }
    Vector3 BoundsMax() const { return boundsMax_; }
    // A rotation from the wire, made unit length; false when it is not finite or so far from
    // unit length that it cannot have been a rotation.
    static bool ToRotation(Quaternion q, Quaternion& out);

    NetworkIdentity* Find(ObjectId id) const;
    // Used by NetworkIdentity::SetSceneId.
    void RegisterSceneObject(NetworkIdentity& id);
    RoomClient* Client() { return client_.get(); }

    // Used by identities.
    bool SendRoomMessage(NetworkIdentity& id, std::string_view name, const RoomArgs& args,
                         const RpcOptions& options);
    bool SendState(NetworkIdentity& id, std::span<const std::uint8_t> payload);

    void OnPollEvents(World& world) override;
    void OnLateFrame(World& world, float dt) override;
    void OnSceneLoaded(World& world) override;

private:
    void OnRoomEvent(const RoomEvent& event) override;
    void Handle(const RoomEvent& event);
    void CreateFromReport(const ObjectCreated& created);
    SceneObject* Create(std::string_view templateName, Vector3 position, Quaternion rotation,
                        RoomArgs data, bool roomObject);
    void ChangeOwner(const ObjectOwnerChanged& changed);
    SceneObject* Make(std::string_view templateName, Vector3 position, Quaternion rotation,
                      ObjectId id, ActorNumber owner, RoomArgs data);
    template <class F>
    void Notify(F&& f);
    void DropRoomObjects();

    World& world_;
    TransportFactory factory_;
    NetworkSettings settings_;
    bool haveSettings_ = false;
    bool offline_ = false;
    std::string nickname_;
    std::unique_ptr<RoomClient> client_;
    bool awaitingRoomCount_ = false;
    bool lastRequestWasCreate_ = false;
    ObjectId nextOfflineId_ = 1;
    ObjectTable objects_;
    std::vector<RoomEvent> deferred_;
    std::vector<PlayerInfo> offlinePlayers_;
    Vector3 boundsMin_{-10000.0f, -10000.0f, -10000.0f};
    Vector3 boundsMax_{10000.0f, 10000.0f, 10000.0f};
};

}  // namespace arena::net
