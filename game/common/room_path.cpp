/*
 * Sends creation and destruction through the network system while the game is in a room, and
 * through the local world otherwise. InRoom makes that choice for the other functions, so callers
 * need no separate offline path. The message base at the end binds a component to its world and
 * identity, and applies the same test before handing out a view.
 */
#include "game/common/room_path.h"

#include "platform/core/component.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"

namespace arena::game {

bool RoomPath::InRoom(World& world) {
    if (Offline.In(world)) return false;
    auto* net = world.GetSystem<net::NetworkSystem>();
    // The network's own offline mode counts as no room, so such play takes the local path.
    return net && !net->OfflineMode() && net->Client() && net->InRoom();
}

bool RoomPath::Acts(World& world, const net::NetworkIdentity* view) {
    if (!InRoom(world)) return true;
    // In a room, an object without an identity has no owner to ask, so every copy acts for it.
    return !view || view->IsMine();
}

SceneObject* RoomPath::Create(World& world, std::string_view templateName, Vector3 position,
                              Quaternion rotation) {
    if (InRoom(world))
        if (auto* net = world.GetSystem<net::NetworkSystem>())
            return net->Instantiate(templateName, position, rotation);
    return world.Instantiate(templateName, position, rotation);
}

SceneObject* RoomPath::CreateForRoom(World& world, std::string_view templateName, Vector3 position,
                                     Quaternion rotation, net::RoomArgs data) {
    if (InRoom(world))
        if (auto* net = world.GetSystem<net::NetworkSystem>())
            return net->InstantiateRoomObject(templateName, position, rotation, std::move(data));
    // The local path does not use data; outside a room the new object does not receive it from
    // here.
    return world.Instantiate(templateName, position, rotation);
}

bool RoomPath::MakesForRoom(World& world) {
    // Outside a room this game is the only one that could make the object.
    if (!InRoom(world)) return true;
    auto* net = world.GetSystem<net::NetworkSystem>();
    return net && net->IsMasterClient();
}

void RoomPath::Destroy(World& world, SceneObject& object) {
    if (!InRoom(world)) {
        world.Destroy(object);
        return;
    }
    if (Acts(world, object.GetComponent<net::NetworkIdentity>()))
        world.GetSystem<net::NetworkSystem>()->Destroy(object);
}

namespace detail {

// Must run before the other two: until world_ is set, RoomView gives null and LocalActor gives 0.
net::NetworkIdentity* RoomMessageBase::Bind(Component& self) {
    world_ = &self.GetWorld();
    // The layer gives a networked object one identity, on its root: a part of it (an enemy's
    // health bar) speaks through that one.
    net::NetworkIdentity* id = self.Object().GetComponentInParent<net::NetworkIdentity>();
    view_ = Ref<net::NetworkIdentity>(id);
    return id;
}

net::NetworkIdentity* RoomMessageBase::RoomView() const {
    if (!world_ || !RoomPath::InRoom(*world_)) return nullptr;
    return view_.Get();
}

net::ActorNumber RoomMessageBase::LocalActor() const {
    auto* net = world_ ? world_->GetSystem<net::NetworkSystem>() : nullptr;
    return net ? net->LocalActor() : 0;
}

}  // namespace detail
}  // namespace arena::game
