/*
 * Shows the final score beside the best one and saves the score when it equals or beats the best.
 * OnEnable and OnFrame both go through Tampilkan, which keeps the score it last showed so that
 * OnFrame uses the store again only after a change.
 */
#include "game/tap_arena/ui_kalah.h"

#include <cmath>
#include <limits>
#include <string>

#include "game/arena/stored_profile.h"
#include "game/tap_arena/game_system.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"

namespace arena::game {

namespace {
// The integer part, held inside the stored integer's range (a cast past it is undefined).
int BagianBulat(float score) {
    // A NaN is the only value unequal to itself; it shows as 0.
    if (!(score == score)) return 0;
    const double t = std::trunc(static_cast<double>(score));
    // The comparison is made in double, which holds the int limits exactly; a score of 3e9 becomes
    // 2147483647.
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}
}  // namespace

void Ui_Kalah::OnEnable() {
    if (GameSystem* gs = GameSystem::instance.Get().Get()) Tampilkan(gs->DataScore);
}

void Ui_Kalah::OnFrame() {
    GameSystem* gs = GameSystem::instance.Get().Get();
    // An enemy already dying when the game ends still pays its score a few seconds later.
    if (gs && gs->DataScore != ditampilkan_) Tampilkan(gs->DataScore);
}

void Ui_Kalah::Tampilkan(float score) {
    ditampilkan_ = score;
    if (Text* t = Teks_Score.Get()) t->text = std::to_string(BagianBulat(score));
    store::KeyValueStore* store = store::StoreSystem::Of(GetWorld());
    if (!store) return;
    const int best = profile::Score(*store);
    if (static_cast<double>(score) >= static_cast<double>(best))
        profile::SetScore(*store, BagianBulat(score));
    if (Text* t = Teks_BestScore.Get()) t->text = std::to_string(profile::Score(*store));
}

void Ui_Kalah::WriteFields(FieldWriter& out) const {
    if (const Text* t = Teks_Score.Get()) out.Field("Teks_Score", t->text);
    if (const Text* t = Teks_BestScore.Get()) out.Field("Teks_BestScore", t->text);
}

}  // namespace arena::game
