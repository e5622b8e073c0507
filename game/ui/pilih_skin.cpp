/*
 * Keeps a drop-down and the stored skin index in step: each enabling loads the index into the
 * control, and a change made there reaches Simpan through the listener added at creation.
 */
#include "game/ui/pilih_skin.h"

#include "game/arena/stored_profile.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"

namespace arena::game {

void PilihSkin::OnCreate() {
    if (Dropdown* d = DropDownSkin.Get()) d->onValueChanged.Add(this, &PilihSkin::Simpan);
}

void PilihSkin::OnEnable() {
    Dropdown* d = DropDownSkin.Get();
    store::KeyValueStore* store = store::StoreSystem::Of(GetWorld());
    if (!d || !store) return;
    // Set without notifying, so showing the stored choice does not run Simpan and write it again.
    d->SetValueWithoutNotify(profile::SavedSkinIndex(*store, d->OptionCount()));
    d->RefreshShownValue();
}

void PilihSkin::Simpan() {
    Dropdown* d = DropDownSkin.Get();
    store::KeyValueStore* store = store::StoreSystem::Of(GetWorld());
    if (d && store) profile::SetSavedSkin(*store, d->Value());
}

}  // namespace arena::game
