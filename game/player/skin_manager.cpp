/*
 * Reads the saved skin index whenever the component is enabled and sends it as a message, whose
 * handler puts the matching material on the renderer. OnCreate has to declare the handler before
 * OnEnable sends.
 */
#include "game/player/skin_manager.h"

#include <string>

#include "game/arena/stored_profile.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"

namespace arena::game {
namespace {

int StoredSkin(World& world, int count) {
    store::KeyValueStore* store = store::StoreSystem::Of(world);
    // Without a store the first skin is used.
    return store ? profile::SavedSkinIndex(*store, count) : 0;
}

}  // namespace

void SkinManager::OnCreate() {
    // Registered before any buffered message for this copy can arrive.
    view = Ref<net::NetworkIdentity>(GetComponent<net::NetworkIdentity>());
    setSkin_.Declare(*this, [this](std::int32_t i) { SetSkin(i); });
}

void SkinManager::OnEnable() {
    const int skin = StoredSkin(GetWorld(), static_cast<int>(KumpulanSkin.size()));
    if (RoomPath::Acts(GetWorld(), view.Get())) setSkin_.Send(skin);
}

void SkinManager::SetSkin(int id) {
    // With four skins, 0 to 3 pass, while -1 and 4 are logged and leave the current material in
    // place.
    if (id < 0 || static_cast<std::size_t>(id) >= KumpulanSkin.size()) {
        GetWorld().GetLog().Warning("SetSkin: skin " + std::to_string(id) + " is not one of the " +
                                    std::to_string(KumpulanSkin.size()) + " skins; ignored");
        return;
    }
    if (graphics::MeshRenderer* r = renderer.Get()) r->material = KumpulanSkin[std::size_t(id)];
}

}  // namespace arena::game
