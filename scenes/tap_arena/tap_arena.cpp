#include "scenes/tap_arena/tap_arena.h"

#include <string>
#include <vector>

#include "game/tap_arena/game_spawner.h"
#include "game/tap_arena/game_system.h"
#include "game/tap_arena/ui_kalah.h"
#include "game/ui/ui_control.h"
#include "platform/audio/audio_system.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/fx/shake_rig.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/kit/parts.h"
#include "scenes/kit/widgets.h"
#include "scenes/menu/main_menu.h"
#include "scenes/sound_bank.h"
#include "scenes/tap_arena/tap_arena_templates.h"
#include "scenes/ui/transition.h"

namespace arena::scenes {
namespace {

using graphics::MeshRenderer;
using graphics::Primitive;

// The field runs from the spawn line at the far end (z = 30) to the defended spot (z = -2).
constexpr float kSetengahLebar = 15.0f;
constexpr float kUjungDekat = -6.0f;
constexpr float kUjungJauh = 34.0f;
constexpr Color kRumput = Color::Hex(0x4F7A43);
constexpr Color kJalur = Color::Hex(0x5E8B50);
constexpr Color kDinding = Color::Hex(0x8C6E54);
constexpr Color kBatu = Color::Hex(0x8F9AA6);
constexpr Color kPeti = Color::Hex(0xC98B3A);
constexpr Color kMarkas = Color::Hex(0x3FA7F5);
constexpr Color kPanel = Color::Hex(0x10161E, 0.65f);
constexpr Color kBar = Color::Hex(0xF2B33D);

void BuildField(World& w) {
    const float panjang = kUjungJauh - kUjungDekat;
    const float tengah = (kUjungJauh + kUjungDekat) * 0.5f;
    SceneObject& floor = kit::Solid(w, "Lantai", "Lantai", {0.0f, -0.5f, tengah},
                                    {2.0f * kSetengahLebar, 1.0f, panjang}, kRumput);
    // Lighter stripes across the field: flat art, not colliders.
    for (int i = 0; i < 5; ++i) {
        SceneObject& line =
            kit::Part(floor, "Garis", Primitive::Quad, kJalur, {2.0f * kSetengahLebar, 3.0f, 1.0f});
        line.SetLocalPosition({0.0f, 0.505f, -14.0f + static_cast<float>(i) * 8.0f});
        line.GetComponent<MeshRenderer>()->rotation = Quaternion::Euler(90.0f, 0.0f, 0.0f);
    }
    const float h = 1.6f, t = 1.0f;
    kit::Solid(w, "Dinding", "Dinding", {-kSetengahLebar - t / 2, h / 2, tengah}, {t, h, panjang},
               kDinding);
    kit::Solid(w, "Dinding", "Dinding", {kSetengahLebar + t / 2, h / 2, tengah}, {t, h, panjang},
               kDinding);
    kit::Solid(w, "Dinding", "Dinding", {0.0f, h / 2, kUjungJauh + t / 2},
               {2 * kSetengahLebar + 2 * t, h, t}, kDinding);
    kit::Solid(w, "Dinding", "Dinding", {0.0f, h / 2, kUjungDekat - t / 2},
               {2 * kSetengahLebar + 2 * t, h, t}, kDinding);
}

// Rocks and crates split the field into lanes, so enemies from different points take
// different ways round them.
void BuildCover(World& w) {
    struct Penutup {
        Vector3 at;
        Vector3 size;
        float yaw;
        bool batu;
    };
    const Penutup cover[] = {
        {{-7.0f, 0.8f, 22.0f}, {4.0f, 1.6f, 1.6f}, 10.0f, false},
        {{7.0f, 0.8f, 22.0f}, {4.0f, 1.6f, 1.6f}, -10.0f, false},
        {{0.0f, 1.0f, 15.0f}, {3.0f, 2.0f, 3.0f}, 45.0f, true},
        {{-10.0f, 0.75f, 9.0f}, {2.0f, 1.5f, 2.0f}, 20.0f, false},
        {{10.0f, 0.75f, 9.0f}, {2.0f, 1.5f, 2.0f}, -20.0f, false},
        {{-4.0f, 0.6f, 5.0f}, {3.0f, 1.2f, 1.2f}, 0.0f, true},
        {{4.5f, 0.6f, 4.0f}, {2.4f, 1.2f, 1.2f}, 30.0f, true},
    };
    for (const Penutup& c : cover)
        kit::Solid(w, c.batu ? "Batu" : "Peti", "Rintangan", c.at, c.size, c.batu ? kBatu : kPeti,
                   c.yaw);
}

// The defended spot: a pad the enemies walk to, with a trigger that rays pass through.
void BuildMarkas(World& w) {
    SceneObject& markas = w.CreateObject("Markas");
    markas.SetTag("Player");
    markas.SetLayer(physics::kIgnoreQueriesLayer);
    markas.SetPosition({0.0f, 0.0f, -2.0f});
    kit::Box(markas, {6.0f, 2.0f, 2.0f}, {0.0f, 1.0f, 0.0f}, true);
    kit::Shape(markas, Primitive::Cylinder, {kMarkas, 0.5f}, {6.0f, 0.08f, 2.0f},
               {0.0f, 0.04f, 0.0f});
    kit::Part(markas, "Menara", Primitive::Cylinder, {kMarkas, 0.3f}, {1.0f, 2.4f, 1.0f})
        .SetLocalPosition({0.0f, 1.2f, -1.5f});
}

void BuildCamera(World& w) {
    SceneObject& cam = w.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0.0f, 24.0f, -12.0f});
    cam.SetRotation(Quaternion::LookRotation(Vector3{0.0f, 0.0f, 12.0f} - cam.Position()));
    cam.AddComponent<Camera>().fieldOfView = 55.0f;
    cam.AddComponent<ShakeRig>().defaultMagnitude = 0.25f;
}

std::vector<Ref<SceneObject>> BuildSpawnPoints(World& w) {
    // The last point is never drawn: a spare in the middle of the line.
    const float xs[] = {-11.0f, -4.0f, 4.0f, 11.0f, 0.0f};
    std::vector<Ref<SceneObject>> out;
    for (std::size_t i = 0; i < std::size(xs); ++i) {
        SceneObject& p = w.CreateObject("TitikSpawn" + std::to_string(i));
        p.SetPosition({xs[i], 0.05f, 30.0f});
        out.emplace_back(&p);
    }
    return out;
}

void BuildHud(World& w, game::GameSystem& gs) {
    SceneObject& canvas = w.CreateObject("HUD");
    auto& c = canvas.AddComponent<Canvas>();
    c.referenceResolution = {1280.0f, 720.0f};
    c.matchWidthOrHeight = 0.5f;

    // Top: the score in the middle, the level and its progress bar on the left.
    const Vector2 top{0.5f, 1.0f}, topLeft{0.0f, 1.0f};
    gs.Teks_Score = &kit::Label(canvas, "Teks_Score", "0", {top, {0, -60}, {320, 96}}, 72);
    gs.Teks_Level = &kit::Label(canvas, "Teks_Level", "", {topLeft, {150, -36}, {260, 50}}, 32);
    // The bar is 720 units long for a whole level; its back is shown at half size.
    Image& latar =
        kit::Panel(canvas, "SliderLatar", {topLeft, {24, -72}, {736, 44}, {0.0f, 1.0f}}, kPanel);
    latar.Object().SetLocalScale({0.5f, 0.5f, 1.0f});
    Image& bar = kit::Panel(latar.Object(), "Ui_Slider",
                            {{0.0f, 0.5f}, {8, 0}, {0, 30}, {0.0f, 0.5f}}, kBar);
    gs.Ui_Slider = bar.Object().GetComponent<RectTransform>();

    // The defeat screen covers everything and takes the touches below it.
    SceneObject& kalah = kit::Cover(canvas, "UI_Kalah");
    Image& cover = kalah.AddComponent<Image>();
    cover.color = Color::Hex(0x05080C, 0.78f);
    cover.raycastTarget = true;
    kit::Label(kalah, "Judul", "Kalah!", {{0.5f, 0.80f}, {}, {800, 100}}, 72);
    kit::Label(kalah, "LabelScore", "Score", {{0.4f, 0.62f}, {}, {300, 50}}, 30);
    kit::Label(kalah, "LabelBest", "Best Score", {{0.6f, 0.62f}, {}, {300, 50}}, 30);
    auto& ui = kalah.AddComponent<game::Ui_Kalah>();
    ui.Teks_Score = &kit::Label(kalah, "Teks_Score", "0", {{0.4f, 0.52f}, {}, {300, 80}}, 60);
    ui.Teks_BestScore =
        &kit::Label(kalah, "Teks_BestScore", "0", {{0.6f, 0.52f}, {}, {300, 80}}, 60);
    // Both buttons leave behind the transition overlay, as the menu's do.
    game::UI_Control& transisi = BuildTransisi(w, false);
    kit::LabelledButton(kalah, "Btn_MainLagi", "Main Lagi", {{0.36f, 0.28f}, {}, {300, 86}},
                        Color::Hex(0x3FAF5A), "rounded", 34)
        .onClick.Add(&transisi, &game::UI_Control::Btn_Pindah, std::string(kTapArenaScene));
    kit::LabelledButton(kalah, "Btn_Menu", "Menu", {{0.64f, 0.28f}, {}, {300, 86}},
                        Color::Hex(0x2B3440, 0.95f), "rounded", 34)
        .onClick.Add(&transisi, &game::UI_Control::Btn_Pindah, std::string(kMainMenuScene));
    kalah.SetActive(false);
    gs.UI_Kalah = &kalah;
}

void BuildTapArena(World& w) {
    BuildSoundBank(w);
    BuildCamera(w);
    BuildField(w);
    BuildCover(w);
    BuildMarkas(w);

    SceneObject& sistem = w.CreateObject("GameSystem");
    auto& gs = sistem.AddComponent<game::GameSystem>();
    gs.Partikel = {kEfekHit, kEfekAsap};
    // From five kills a level up to twenty; past the last level its threshold holds.
    gs.DataNaikLevel = {5, 8, 10, 12, 15, 20};
    BuildHud(w, gs);

    auto& spawner = w.CreateObject("GameSpawner").AddComponent<game::GameSpawner>();
    // Two quick enemies to one slow one; the last entry of each list is a spare.
    spawner.ObjMusuh = {kMusuhKecil, kMusuhKecil, kMusuhBesar, kMusuhKecil};
    spawner.PosSpawn = BuildSpawnPoints(w);
    spawner.WaktuSpawn = {2.0f, 1.6f, 1.3f, 1.05f, 0.85f, 0.7f};
    if (auto* audio = w.GetSystem<audio::AudioSystem>())
        spawner.S_OnSpawnEnemy = {audio->Clip("spawn"), audio->Clip("spawn")};
}

}  // namespace

void RegisterTapArena(World& world) {
    RegisterTapArenaTemplates(world);
    world.RegisterScene(kTapArenaScene, BuildTapArena);
}

}  // namespace arena::scenes
