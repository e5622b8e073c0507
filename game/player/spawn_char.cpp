#include "game/player/spawn_char.h"

#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"

namespace arena::game {

void SpawnChar::OnCreate() {
    // Room play leaves the mode to whoever connected; single-player needs the layer offline
    // so that room messages run at once and creations are local.
    if (Offline)
        if (auto* net = GetWorld().GetSystem<net::NetworkSystem>()) net->SetOfflineMode(true);
}

void SpawnChar::OnFirstFrame() {
    RoomPath::Create(GetWorld(), Play, Object().Position(), Object().Rotation());
}

}  // namespace arena::game
