/*
 * Shows the saved name and lets the player set one, directly or after a rewarded advertisement.
 * OnEnable picks which of the two buttons is active by whether a name is stored. Both paths check
 * the field with Valid and end in Simpan, which stores the name, updates the label and hides the
 * panel.
 */
#include "game/ui/canvas_ganti_nama.h"

#include "game/arena/stored_profile.h"
#include "game/ui/kumpulan_suara.h"
#include "platform/ads/ads_client.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"

namespace arena::game {

bool NamaKosong(const std::string& name) {
    // An empty name never enters the loop and counts as blank. Only ASCII white space is skipped,
    // so any byte of a multi-byte character counts as content.
    for (unsigned char c : name)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
    return true;
}

void CanvasGantiNama::OnCreate() {
    instance = Ref<CanvasGantiNama>(this);
    // The field stops where the room service's nickname limit would cut the name.
    if (InputField* field = InputNama.Get()) field->characterLimit = profile::kMaxNamaKarakter;
}

void CanvasGantiNama::OnEnable() {
    store::KeyValueStore* store = store::StoreSystem::Of(GetWorld());
    const bool ada = store && profile::HasSavedNama(*store);
    if (Text* t = TeksNama.Get()) t->text = ada ? profile::SavedNama(*store) : kBelumAda;
    if (SceneObject* o = Tombol[0].Get()) o->SetActive(!ada);
    if (SceneObject* o = Tombol[1].Get()) o->SetActive(ada);
    ClearText();
}

void CanvasGantiNama::ClearText() {
    if (InputField* field = InputNama.Get()) field->SetText("");
}

bool CanvasGantiNama::Valid() {
    InputField* field = InputNama.Get();
    if (field && !NamaKosong(field->GetText())) return true;
    KumpulanSuara::Panggil(suara::kGagal);
    return false;
}

void CanvasGantiNama::btn_GantiNama() {
    if (Valid()) Simpan();
}

void CanvasGantiNama::GantiNamaBayar() {
    // Checked before the advertisement, so nobody watches one with a blank field.
    if (!Valid()) return;
    auto* ads = GetWorld().GetSystem<ads::AdsClient>();
    if (!ads) return;
    // GantiNama receives the outcome; the name is saved only on success.
    ads->ShowRewardedTo(*this, &CanvasGantiNama::GantiNama);
}

void CanvasGantiNama::GantiNama(bool success) {
    if (!success) {
        KumpulanSuara::Panggil(suara::kGagal);
        return;
    }
    Simpan();
}

void CanvasGantiNama::Simpan() {
    InputField* field = InputNama.Get();
    store::KeyValueStore* store = store::StoreSystem::Of(GetWorld());
    if (!field || !store) return;
    profile::SetSavedNama(*store, field->GetText());
    field->SetText("");
    // Read back from the store, so the label shows the name as the profile returns it.
    if (Text* t = TeksNama.Get()) t->text = profile::SavedNama(*store);
    KumpulanSuara::Panggil(suara::kSukses);
    Object().SetActive(false);
}

}  // namespace arena::game
