#include "game/player/spawn_char.h"

#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"

namespace arena::game {

bool SpawnChar::DalamRoom(World& world) {
    if (Offline.In(world)) return false;
    auto* net = world.GetSystem<net::NetworkSystem>();
    return net && !net->OfflineMode() && net->Client() && net->InRoom();
}

void SpawnChar::OnCreate() {
    // Room play leaves the mode to whoever connected; single-player needs the layer offline
    // so that room messages run at once and creations are local.
    if (Offline)
        if (auto* net = GetWorld().GetSystem<net::NetworkSystem>()) net->SetOfflineMode(true);
}

void SpawnChar::OnFirstFrame() {
    const Vector3 p = Object().Position();
    const Quaternion r = Object().Rotation();
    if (Offline) {
        GetWorld().Instantiate(Play, p, r);
        return;
    }
    if (auto* net = GetWorld().GetSystem<net::NetworkSystem>()) net->Instantiate(Play, p, r);
}

}  // namespace arena::game
