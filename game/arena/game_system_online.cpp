#include "game/arena/game_system_online.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/arena/stored_profile.h"
#include "game/player/player_control.h"
#include "platform/core/world.h"
#include "platform/fx/floating_text.h"
#include "platform/store/store_system.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_size_tween.h"

namespace arena::game {

namespace {
// The health bar's full width in the heads-up display's layout.
constexpr float kLebarDarahPenuh = 551.998f;
constexpr float kLamaTweenDarah = 0.2f;

// Scores come from other players' machines too; a sum past the integer range stays at its end
// instead of wrapping (or being undefined).
int TambahJenuh(int a, int b) {
    int out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace

void GameSystemOnline::OnCreate() {
    instance = Ref<GameSystemOnline>(this);
    // A new arena is a new game: a death in an earlier one must not skip this one's death.
    IsGameOver = false;
    view = Ref<net::NetworkIdentity>(GetComponent<net::NetworkIdentity>());
    // Handlers are in place before the buffered messages of a late join are replayed.
    tambahScoreGlobal_.Declare(*this, [this](std::int32_t score) { TambahScoreGlobal(score); });
    // Seed before anything arrives: a player who joins late gets the room's buffered score
    // between this and the first frame, and a first-frame seeding would wipe it.
    SetDataAwal();
}

void GameSystemOnline::OnFirstFrame() {
    // Seeded already at creation; the labels are set by now.
    SetText();
}

void GameSystemOnline::SetDataAwal() {
    view = Ref<net::NetworkIdentity>(GetComponent<net::NetworkIdentity>());
    if (store::KeyValueStore* store = store::StoreSystem::Of(GetWorld())) {
        DataCoin = profile::Koin(*store);
        DataGem = profile::Gem(*store);
    }
    DataScore = 0;
    SetText();
}

void GameSystemOnline::SetText() {
    if (Text* t = TeksCoin.Get()) t->text = std::to_string(DataCoin);
    if (Text* t = TeksScore.Get()) t->text = std::to_string(DataScore);
    if (Text* t = TeksGem.Get()) t->text = std::to_string(DataGem);
}

void GameSystemOnline::SetDarah(int darah, int maxhp) {
    // A killing bite takes the health below 0; the display stops at an empty bar.
    const float d = static_cast<float>(std::max(darah, 0));
    const float m = static_cast<float>(maxhp);
    if (Text* t = TeksDarah.Get())
        t->text = Popups::FormatNumber(d) + " / " + Popups::FormatNumber(m);
    RectTransform* bar = UI_Darah.Get();
    auto* tweens = GetWorld().GetSystem<tween::TweenSystem>();
    if (!bar || !tweens || maxhp == 0) return;
    TweenRectSize(*tweens, *bar, {(d * kLebarDarahPenuh) / m, bar->Size().y}, kLamaTweenDarah);
}

void GameSystemOnline::TambahScore(int data) {
    DataScore = TambahJenuh(DataScore, data);
    SetText();
}

// The change goes to the stored balance, which another copy of the game on this profile may
// have moved since; the display shows what is stored.
void GameSystemOnline::TambahKoin(int data) {
    if (store::KeyValueStore* store = store::StoreSystem::Of(GetWorld()))
        DataCoin = profile::TambahKoin(*store, data);
    else
        DataCoin = TambahJenuh(DataCoin, data);
    SetText();
}

void GameSystemOnline::TambahGem(int data) {
    if (store::KeyValueStore* store = store::StoreSystem::Of(GetWorld()))
        DataGem = profile::TambahGem(*store, data);
    else
        DataGem = TambahJenuh(DataGem, data);
    SetText();
}

void GameSystemOnline::AddGlobalScore(int score) {
    tambahScoreGlobal_.Send(score);
}

void GameSystemOnline::TambahScoreGlobal(int score) {
    DataScore = TambahJenuh(DataScore, score);
    SetText();
}

void GameSystemOnline::SetGambarKarakter(const Gambar& gambar) {
    if (Image* image = GambarKarakter.Get()) {
        image->sprite = gambar.sprite;
        image->color = gambar.color;
    }
}

void GameSystemOnline::SpawnTulisanInfo(const std::string& tulisan) {
    SceneObject* anchor = TempatInfoKecil.Get();
    if (!anchor) return;
    SceneObject& popup = Popups::Spawn(GetWorld(), TeksInfoKecil, anchor->Position(), tulisan);
    popup.SetParent(anchor, false);
    popup.SetLocalPosition({0.0f, 0.0f, 0.0f});
}

void GameSystemOnline::RestartKarakter() {
    if (PlayerControl* player = Player.Get()) player->RestartKarakter();
}

void GameSystemOnline::WriteFields(FieldWriter& out) const {
    out.Field("DataCoin", DataCoin);
    out.Field("DataScore", DataScore);
    out.Field("DataGem", DataGem);
    out.Field("IsGameOver", IsGameOver.In(GetWorld()));
    if (const Text* t = TeksDarah.Get()) out.Field("TeksDarah", t->text);
}

}  // namespace arena::game
