#include "game/player/skin_manager.h"

#include <functional>
#include <string>

#include "game/arena/stored_profile.h"
#include "game/player/spawn_char.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"

namespace arena::game {
namespace {

int StoredSkin(World& world, int count) {
    store::KeyValueStore* store = store::StoreSystem::Of(world);
    return store ? profile::SavedSkinIndex(*store, count) : 0;
}

}  // namespace

void SkinManager::OnCreate() {
    // Registered before any buffered message for this copy can arrive; only the character's
    // owner speaks for its look.
    if (auto* id = GetComponent<net::NetworkIdentity>()) {
        view = Ref<net::NetworkIdentity>(id);
        id->On<int32_t>("SetSkin", net::Sender::Owner,
                        std::function<void(int32_t)>([this](int32_t i) { SetSkin(i); }));
    }
}

void SkinManager::OnEnable() {
    const int skin = StoredSkin(GetWorld(), static_cast<int>(KumpulanSkin.size()));
    if (SpawnChar::Offline) {
        SetSkin(skin);
        return;
    }
    view = Ref<net::NetworkIdentity>(GetComponent<net::NetworkIdentity>());
    if (view && view->IsMine()) view->Rpc("SetSkin", static_cast<int32_t>(skin));
}

void SkinManager::SetSkin(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= KumpulanSkin.size()) {
        GetWorld().GetLog().Warning("SetSkin: skin " + std::to_string(id) + " is not one of the " +
                                    std::to_string(KumpulanSkin.size()) + " skins; ignored");
        return;
    }
    if (graphics::MeshRenderer* r = renderer.Get()) r->material = KumpulanSkin[std::size_t(id)];
}

}  // namespace arena::game
