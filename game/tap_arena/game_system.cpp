/*
 * Turns touches into rays on each active frame and passes a hit on an enemy to its Tersentuh. A
 * dying enemy later calls back TambahScore, which counts the kill and may raise the level, and
 * then SetTeks, which redraws the labels. Ambang gives the kill threshold that both the level step
 * and the bar width depend on. Clearing IsGameActive stops the shooting, but the score label goes
 * on easing towards DataScore.
 */
#include "game/tap_arena/game_system.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "game/tap_arena/designer_lists.h"
#include "game/tap_arena/en_control.h"
#include "game/ui/kumpulan_suara.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/easing.h"
#include "platform/ui/rect_size_tween.h"

namespace arena::game {

namespace {
constexpr float kLebarSlider = 720.0f;  // the bar's width for a whole level
constexpr float kLamaTween = 0.5f;
constexpr float kEasingLabel = 0.125f;  // per frame, not scaled by the frame time
constexpr float kTinggiEfekHit = 2.0f;
}  // namespace

void GameSystem::OnCreate() {
    camera = Ref<Camera>(Camera::Main(GetWorld()));
    instance = Ref<GameSystem>(this);
    if (!ScenedataValid()) SetEnabled(false);
}

bool GameSystem::ScenedataValid() const {
    bool ok = designer::Require(*this, "GameSystem", "DataNaikLevel", DataNaikLevel.size());
    ok = designer::Require(*this, "GameSystem", "Partikel", Partikel.size(), 2) && ok;
    // The test asks for "not greater than zero" so that a NaN fails as well, and isfinite catches
    // infinity. The loop goes on after a bad entry so that each one is logged.
    for (std::size_t i = 0; i < DataNaikLevel.size(); ++i) {
        // A threshold of 0 or less would divide the bar's width by it.
        if (!(DataNaikLevel[i] > 0.0f) || !std::isfinite(DataNaikLevel[i])) {
            GetWorld().GetLog().Error("GameSystem on '" + Object().Name() + "': DataNaikLevel[" +
                                      std::to_string(i) + "] is not a positive number");
            ok = false;
        }
    }
    return ok;
}

void GameSystem::OnFirstFrame() {
    // This flag is static, not a member, so a false left by an ended game has to be cleared here.
    IsGameActive = true;
    IDLevel = 0;
    DataScore = 0.0f;
    DataMusuh = 0.0f;
    SetSlider();
    SetTeks();
}

void GameSystem::OnFrame() {
    World& w = GetWorld();
    if (IsGameActive.Get()) {
        if (auto* input = w.GetSystem<InputSystem>()) {
            const int n = input->TouchCount();
            for (int i = 0; i < n; ++i) Tembak(input->GetTouch(i).position);
        }
    }

    // Each frame closes an eighth of the gap: from 0 towards 100 the value goes to 12.5, then to
    // about 23.4. This runs during a pause too.
    DataScoreSementara = DataScoreSementara + (DataScore - DataScoreSementara) * kEasingLabel;
    TulisScore();

    // Tested outside the active branch, since the same key has to resume a paused game.
    if (auto* input = w.GetSystem<InputSystem>())
        if (input->GetKeyDown(Key::Space)) IsGameActive = !IsGameActive.Get();
}

void GameSystem::Tembak(Vector2 screenPoint) {
    World& w = GetWorld();
    Camera* cam = camera.Get();
    auto* physics = w.GetSystem<physics::PhysicsSystem>();
    if (!cam || !physics) return;
    const Ray ray = cam->ScreenPointToRay(screenPoint);
    std::optional<RaycastHit> hit =
        physics->Raycast(ray.origin, ray.direction, physics::kMaxRayDistance);
    if (!hit || !hit->object) return;
    SceneObject& target = *hit->object;
    if (!target.CompareTag("Enemy")) {
        w.GetLog().Info("Kena Yang lain");
        return;
    }
    En_Control* enemy = target.GetComponent<En_Control>();
    if (!enemy) return;
    enemy->Tersentuh(*hit);
    const Vector3 at = target.Position() + Vector3{0.0f, kTinggiEfekHit, 0.0f};
    // Indexing without a check relies on OnCreate having disabled the component when Partikel has
    // fewer than two entries.
    w.Instantiate(Partikel[0], at, Object().Rotation());
}

void GameSystem::TulisScore() {
    Text* label = Teks_Score.Get();
    if (!label) return;
    // Rounded up, so the label shows a whole score exactly once the gap is below a point;
    // adding 0 turns a negative zero into "0".
    const double shown = std::ceil(static_cast<double>(DataScoreSementara)) + 0.0;
    // The largest float written out in full has 39 digits, so it fits here even with a sign.
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, shown, std::chars_format::fixed, 0);
    if (ec != std::errc()) return;
    label->text.assign(buf, end);
}

float GameSystem::Ambang() const {
    // Infinity keeps the equality test in TambahScore false and makes the bar width 0.
    if (DataNaikLevel.empty()) return std::numeric_limits<float>::infinity();
    const std::size_t last = DataNaikLevel.size() - 1;
    const std::size_t i = IDLevel < 0 ? 0 : static_cast<std::size_t>(IDLevel);
    return DataNaikLevel[i < last ? i : last];
}

void GameSystem::TambahScore(float Data) {
    DataScore += Data;
    DataMusuh += 1.0f;
    // Exact on purpose: a threshold that is not a whole number is never met.
    if (DataMusuh == Ambang()) {
        DataMusuh = 0.0f;
        IDLevel += 1;
    }
    // Runs after the level step so that the bar uses the new count and threshold: when the tenth
    // kill of ten completes a level, it goes back to width 0 instead of on to 720.
    SetSlider();
}

void GameSystem::SetSlider() {
    RectTransform* bar = Ui_Slider.Get();
    auto* tweens = GetWorld().GetSystem<tween::TweenSystem>();
    if (!bar || !tweens) return;
    // Three kills of ten give 3 * 720 / 10 = 216.
    const float lebar = (DataMusuh * kLebarSlider) / Ambang();
    // A newer width replaces a bar still on its way to an older one.
    tweens->Kill(sliderTween_);
    sliderTween_ = TweenRectSize(*tweens, *bar, {lebar, bar->Size().y}, kLamaTween)
                       .SetEase(static_cast<int>(tween::Easing::Default))
                       .SetSnapping(false)
                       .Id();
}

void GameSystem::SetTeks() {
    if (Text* label = Teks_Score.Get()) {
        if (auto* tweens = GetWorld().GetSystem<tween::TweenSystem>()) {
            // The older pop has to end first, or two tweens would write the same scale. The scale
            // is zeroed only when a tween system is there to grow it back; otherwise the label
            // would stay invisible.
            tweens->Kill(popTween_);
            label->Object().SetLocalScale({0.0f, 0.0f, 0.0f});
            popTween_ = tweens->ScaleTo(label->Object(), {1.0f, 1.0f, 1.0f}, kLamaTween)
                            .SetEase(static_cast<int>(tween::Easing::OutBack))
                            .Id();
        }
    }
    if (Text* level = Teks_Level.Get()) {
        char buf[24];
        // Levels count from 0 but are shown from 1, so IDLevel 0 reads "Level - 1". Widening
        // before the addition keeps the largest int from overflowing.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(IDLevel) + 1);
        level->text.assign("Level - ");
        if (ec == std::errc()) level->text.append(buf, end);
    }
}

void GameSystem::GameSelesai() {
    IsGameActive = false;
    if (SceneObject* layar = UI_Kalah.Get()) layar->SetActive(true);
    KumpulanSuara::Panggil(suara::kKalah);
}

void GameSystem::WriteFields(FieldWriter& out) const {
    out.Field("IsGameActive", IsGameActive.In(GetWorld()));
    out.Field("IDLevel", IDLevel);
    out.Field("DataScore", DataScore);
    out.Field("DataScoreSementara", DataScoreSementara);
    out.Field("DataMusuh", DataMusuh);
    if (const Text* t = Teks_Score.Get()) out.Field("Teks_Score", t->text);
    if (const Text* t = Teks_Level.Get()) out.Field("Teks_Level", t->text);
}

}  // namespace arena::game
