/*
 * Edits the stored settings and shows them, with the store as the only copy: the panel keeps no
 * values of its own. Each button method passes a small change to Ubah, which applies it to the
 * store and then has Tampilkan read the labels back from there. Volume takes one more step,
 * because the mixer has to be given the new value as well.
 */
#include "game/ui/pengaturan.h"

#include <cmath>
#include <string>

#include "game/arena/stored_profile.h"
#include "game/ui/kumpulan_suara.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"

namespace arena::game {

namespace {
constexpr float kLangkahVolume = 0.1f;
constexpr float kLangkahTouch = 0.1f;

// Rounds rather than truncates, so a value a little under a whole percent is not shown one lower:
// 0.699 gives 69.9 and reads 70%.
std::string Persen(float v) {
    return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%";
}
const char* Nyala(bool on) {
    return on ? "Nyala" : "Mati";
}
// Steps land on whole tenths, so ten presses down from full reach 0 exactly.
float Langkah(float v, int arah, float step) {
    // An arah of 0 or less counts as a step down. A value off the grid joins it at the first step:
    // 0.72 up gives 0.82, then 8.2 rounds to 8 and the result is 0.8.
    return std::round((v + static_cast<float>(arah > 0 ? 1 : -1) * step) * 10.0f) / 10.0f;
}
}  // namespace

void TerapkanVolume(World& world) {
    auto* audio = world.GetSystem<audio::AudioSystem>();
    store::KeyValueStore* store = store::StoreSystem::Of(world);
    // Reads the volume from the store instead of taking it as an argument, so a new value must be
    // stored before this call. With no audio system or no store the mixer stays as it is.
    if (audio && store) audio->GetMixer().SetMasterVolume(settings::Volume(*store));
}

void Pengaturan::OnEnable() {
    Tampilkan();
}

void Pengaturan::Tampilkan() {
    store::KeyValueStore* store = store::StoreSystem::Of(GetWorld());
    if (!store) return;
    if (Text* t = TeksVolume.Get()) t->text = Persen(settings::Volume(*store));
    if (Text* t = TeksUkuran.Get()) t->text = Persen(settings::TouchSize(*store));
    if (Text* t = TeksTransparan.Get()) t->text = Persen(settings::TouchOpacity(*store));
    if (Text* t = TeksKidal.Get()) t->text = Nyala(settings::LeftHanded(*store));
    if (Text* t = TeksBantuBidik.Get()) t->text = Nyala(settings::AimAssist(*store));
    if (Text* t = TeksFps.Get()) t->text = std::to_string(settings::FrameCap(*store));
    if (Text* t = TeksHemat.Get()) t->text = Nyala(settings::BatteryMode(*store));
}

namespace {
// One change: stored at once, a click, the labels again.
template <class F>
void Ubah(Pengaturan& panel, F&& change) {
    store::KeyValueStore* store = store::StoreSystem::Of(panel.GetWorld());
    // Without a store nothing changes, so there is no click either.
    if (!store) return;
    change(*store);
    KumpulanSuara::Panggil(suara::kKlik);
    panel.Tampilkan();
}
}  // namespace

void Pengaturan::UbahVolume(int arah) {
    Ubah(*this, [arah](store::KeyValueStore& s) {
        settings::SetVolume(s, Langkah(settings::Volume(s), arah, kLangkahVolume));
    });
    // Must follow Ubah, which has stored the new volume by the time it returns.
    TerapkanVolume(GetWorld());
}
void Pengaturan::UbahUkuran(int arah) {
    Ubah(*this, [arah](store::KeyValueStore& s) {
        settings::SetTouchSize(s, Langkah(settings::TouchSize(s), arah, kLangkahTouch));
    });
}
void Pengaturan::UbahTransparan(int arah) {
    Ubah(*this, [arah](store::KeyValueStore& s) {
        settings::SetTouchOpacity(s, Langkah(settings::TouchOpacity(s), arah, kLangkahTouch));
    });
}
void Pengaturan::GantiKidal() {
    Ubah(*this,
         [](store::KeyValueStore& s) { settings::SetLeftHanded(s, !settings::LeftHanded(s)); });
}
void Pengaturan::GantiBantuBidik() {
    Ubah(*this,
         [](store::KeyValueStore& s) { settings::SetAimAssist(s, !settings::AimAssist(s)); });
}
void Pengaturan::GantiFps() {
    Ubah(*this, [](store::KeyValueStore& s) {
        // Any stored cap other than the high one, not just the low one, switches to high.
        const bool tinggi = settings::FrameCap(s) == settings::kFrameCapHigh;
        settings::SetFrameCap(s, tinggi ? settings::kFrameCapLow : settings::kFrameCapHigh);
    });
}
void Pengaturan::GantiHemat() {
    Ubah(*this,
         [](store::KeyValueStore& s) { settings::SetBatteryMode(s, !settings::BatteryMode(s)); });
}

}  // namespace arena::game
