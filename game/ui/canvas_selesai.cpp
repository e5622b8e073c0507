#include "game/ui/canvas_selesai.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/arena/game_system_online.h"
#include "game/arena/stored_profile.h"
#include "game/common/room_path.h"
#include "game/ui/kumpulan_suara.h"
#include "game/ui/ui_control.h"
#include "platform/ads/ads_client.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"

namespace arena::game {

namespace {
// Each frame closes this share of the gap between the shown and the paid value.
constexpr float kLangkahHitung = 0.05f;

int DataScore() {
    GameSystemOnline* gso = GameSystemOnline::instance.Get().Get();
    return gso ? gso->DataScore : 0;
}
}  // namespace

float HitungKoin(int score) {
    return std::trunc(static_cast<float>(score) / 100.0f) * 10.0f;
}

std::string FormatKoin(float value) {
    // Halves round away from zero, as the counting labels always have.
    const long long n = std::llround(static_cast<double>(value));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, n < 0 ? "-%02lld" : "%02lld", n < 0 ? -n : n);
    return buffer;
}

void CanvasSelesai::OnCreate() {
    instance = Ref<CanvasSelesai>(this);
}

void CanvasSelesai::OnEnable() {
    KoinSementar = 0.0f;
    dibayar_ = false;
    const int score = DataScore();
    DapatKoin = HitungKoin(score);
    if (store::KeyValueStore* store = store::StoreSystem::Of(GetWorld()))
        if (score >= profile::Score(*store)) profile::SetScore(*store, score);
}

void CanvasSelesai::OnFrame() {
    KoinSementar = KoinSementar + (DapatKoin - KoinSementar) * kLangkahHitung;
    const std::string koin = FormatKoin(KoinSementar);
    if (Text* t = Teks_Koin_Bonus.Get()) t->text = koin;
    if (Text* t = Teks_Koin_Double.Get()) t->text = koin;
    if (Text* t = Teks_Score.Get()) t->text = std::to_string(DataScore());
    if (Text* t = Teks_Highscore.Get())
        if (store::KeyValueStore* store = store::StoreSystem::Of(GetWorld()))
            t->text = std::to_string(profile::Score(*store));
}

void CanvasSelesai::Claim(bool dobel) {
    // Every press used to pay again: one showing, one payment.
    if (dibayar_) return;
    dibayar_ = true;
    const float koin = dobel ? DapatKoin * 2.0f : DapatKoin;
    // A score near the integer range gives a reward past it; pay the most the balance holds.
    const int bayar = koin >= 2147483520.0f ? 2147483647 : static_cast<int>(koin);
    if (GameSystemOnline* gso = GameSystemOnline::instance.Get().Get()) gso->TambahKoin(bayar);
}

void CanvasSelesai::Iklan(bool) {
    auto* ads = GetWorld().GetSystem<ads::AdsClient>();
    if (!ads) return;
    ads->ShowRewardedTo(*this, &CanvasSelesai::BerhasilDouble);
}

void CanvasSelesai::BerhasilDouble(bool Bener) {
    // The failure sound used to follow the success sound even after a completed
    // advertisement; it now answers only one that was not completed.
    if (!Bener) {
        KumpulanSuara::Panggil(suara::kGagal);
        return;
    }
    Claim(true);
    if (!RoomPath::InRoom(GetWorld())) {
        if (UI_Control* t = Transisi.Get()) t->Btn_Restart();
        KumpulanSuara::Panggil(suara::kSukses);
        return;
    }
    if (GameSystemOnline* gso = GameSystemOnline::instance.Get().Get()) gso->RestartKarakter();
    KumpulanSuara::Panggil(suara::kSukses);
    Object().SetActive(false);
}

void CanvasSelesai::Restart() {
    if (GameSystemOnline* gso = GameSystemOnline::instance.Get().Get()) gso->RestartKarakter();
    KumpulanSuara::Panggil(suara::kSukses);
    Object().SetActive(false);
}

void CanvasSelesai::WriteFields(FieldWriter& out) const {
    out.Field("DapatKoin", DapatKoin);
    out.Field("KoinSementar", KoinSementar);
    out.Field("Dibayar", dibayar_);
    if (const Text* t = Teks_Koin_Bonus.Get()) out.Field("Teks_Koin_Bonus", t->text);
    if (const Text* t = Teks_Highscore.Get()) out.Field("Teks_Highscore", t->text);
}

}  // namespace arena::game
