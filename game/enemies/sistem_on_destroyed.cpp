#include "game/enemies/sistem_on_destroyed.h"

#include "game/common/room_path.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"

namespace arena::game {

void SistemOnDestroyed::OnDisable() {
    World& world = GetWorld();
    world.GetLog().Info("Ini Hilang Bos");
    if (world.SceneClosing() || Spawner.empty()) return;
    SceneObject& self = Object();
    const Vector3 at = self.Position();
    const Quaternion turn = self.Rotation();
    if (!RoomPath::InRoom(world)) {
        world.Instantiate(Spawner, at, turn);
        return;
    }
    // One replacement for the room, not one per player whose copy went: the owner's. By the
    // time its destruction comes back to it the session has forgotten the object, so the owner
    // is read from the identity itself.
    const auto* view = self.GetComponentInParent<net::NetworkIdentity>();
    auto* net = world.GetSystem<net::NetworkSystem>();
    const bool owns = view && view->IsNetworked() && view->Owner() != 0
                          ? net && view->Owner() == net->LocalActor()
                          : RoomPath::MakesForRoom(world);
    if (!owns) return;
    if (RoomPath::MakesForRoom(world))
        RoomPath::CreateForRoom(world, Spawner, at, turn);
    else
        RoomPath::Create(world, Spawner, at, turn);
}

}  // namespace arena::game
