#include "game/weapons/sirak_auto_destroy.h"

#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"

namespace arena::game {

void SirakAutoDestroy::OnEnable() {
    view = Ref<net::NetworkIdentity>(GetComponent<net::NetworkIdentity>());
    StartRoutine(Auto());
}

Routine SirakAutoDestroy::Auto() {
    co_await Seconds(Timer);
    PeluruHancur();
}

void SirakAutoDestroy::PeluruHancur() {
    SceneObject& self = Object();
    if (self.IsDestroyPending()) return;
    World& world = GetWorld();
    auto* net = world.GetSystem<net::NetworkSystem>();
    net::NetworkIdentity* identity = view.Get();
    if (!net || net->OfflineMode() || !identity || !identity->IsNetworked()) {
        world.Destroy(self);
        return;
    }
    // Another player's bullet goes when its owner's removal arrives.
    if (identity->IsMine()) net->Destroy(self);
}

}  // namespace arena::game
