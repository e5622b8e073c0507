#include "scenes/tap_arena/tap_arena.h"

#include <string>
#include <vector>

#include "game/tap_arena/game_spawner.h"
#include "game/tap_arena/game_system.h"
#include "game/tap_arena/ui_kalah.h"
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
#include "scenes/sound_bank.h"
#include "scenes/tap_arena/tap_arena_templates.h"

namespace arena::scenes {
namespace {

using graphics::Material;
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
constexpr Color kTeks = Color::Hex(0xF4F6F8);
constexpr Color kPanel = Color::Hex(0x10161E, 0.65f);
constexpr Color kBar = Color::Hex(0xF2B33D);

SceneObject& Padat(World& w, const char* name, Vector3 at, Vector3 size, Color color,
                   float yaw = 0.0f) {
    SceneObject& o = w.CreateObject(name);
    o.SetPosition(at);
    o.SetRotation(Quaternion::AngleAxis(yaw, Vector3::Up()));
    o.AddComponent<BoxCollider>().size = size;
    o.AddComponent<MeshRenderer>(Primitive::Cube, Material{name, color}, size);
    return o;
}

void BuildField(World& w) {
    const float panjang = kUjungJauh - kUjungDekat;
    const float tengah = (kUjungJauh + kUjungDekat) * 0.5f;
    SceneObject& floor =
        Padat(w, "Lantai", {0.0f, -0.5f, tengah}, {2.0f * kSetengahLebar, 1.0f, panjang}, kRumput);
    // Lighter stripes across the field: flat art, not colliders.
    for (int i = 0; i < 5; ++i) {
        SceneObject& line = w.CreateObject("Garis", &floor);
        line.SetLocalPosition({0.0f, 0.505f, -14.0f + static_cast<float>(i) * 8.0f});
        line.AddComponent<MeshRenderer>(Primitive::Quad, Material{"Garis", kJalur},
                                        Vector3{2.0f * kSetengahLebar, 3.0f, 1.0f})
            .rotation = Quaternion::Euler(90.0f, 0.0f, 0.0f);
    }
    const float h = 1.6f, t = 1.0f;
    Padat(w, "Dinding", {-kSetengahLebar - t / 2, h / 2, tengah}, {t, h, panjang}, kDinding);
    Padat(w, "Dinding", {kSetengahLebar + t / 2, h / 2, tengah}, {t, h, panjang}, kDinding);
    Padat(w, "Dinding", {0.0f, h / 2, kUjungJauh + t / 2}, {2 * kSetengahLebar + 2 * t, h, t},
          kDinding);
    Padat(w, "Dinding", {0.0f, h / 2, kUjungDekat - t / 2}, {2 * kSetengahLebar + 2 * t, h, t},
          kDinding);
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
        Padat(w, c.batu ? "Batu" : "Peti", c.at, c.size, c.batu ? kBatu : kPeti, c.yaw);
}

// The defended spot: a pad the enemies walk to, with a trigger that rays pass through.
void BuildMarkas(World& w) {
    SceneObject& markas = w.CreateObject("Markas");
    markas.SetTag("Player");
    markas.SetLayer(physics::kIgnoreQueriesLayer);
    markas.SetPosition({0.0f, 0.0f, -2.0f});
    auto& trigger = markas.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {6.0f, 2.0f, 2.0f};
    trigger.center = {0.0f, 1.0f, 0.0f};
    markas.AddComponent<MeshRenderer>(Primitive::Cylinder, Material{"Markas", kMarkas, 0.5f},
                                      Vector3{6.0f, 0.08f, 2.0f}, Vector3{0.0f, 0.04f, 0.0f});
    SceneObject& menara = w.CreateObject("Menara", &markas);
    menara.SetLocalPosition({0.0f, 1.2f, -1.5f});
    menara.AddComponent<MeshRenderer>(Primitive::Cylinder, Material{"Menara", kMarkas, 0.3f},
                                      Vector3{1.0f, 2.4f, 1.0f});
}

void BuildCamera(World& w) {
    SceneObject& cam = w.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0.0f, 21.0f, -15.0f});
    cam.SetRotation(Quaternion::LookRotation(Vector3{0.0f, 0.0f, 13.0f} - cam.Position()));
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

RectTransform& Kotak(World& w, SceneObject& parent, const char* name, Vector2 anchor,
                     Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    SceneObject& o = w.CreateObject(name, &parent);
    auto& rect = o.AddComponent<RectTransform>();
    rect.Place(anchor, position, size, pivot);
    return rect;
}

Text& Tulisan(World& w, SceneObject& parent, const char* name, const char* text, Vector2 anchor,
              Vector2 position, Vector2 size, int fontSize) {
    RectTransform& rect = Kotak(w, parent, name, anchor, position, size);
    Text& t = rect.Object().AddComponent<Text>(text);
    t.fontSize = fontSize;
    t.color = kTeks;
    t.alignment = TextAlignment::MiddleCenter;
    return t;
}

Button& Tombol(World& w, SceneObject& parent, const char* name, const char* label, Vector2 anchor,
               Color color) {
    RectTransform& rect = Kotak(w, parent, name, anchor, {0, 0}, {300, 86});
    Image& image = rect.Object().AddComponent<Image>();
    image.sprite = "rounded";
    image.color = color;
    Tulisan(w, rect.Object(), "Teks", label, {0.5f, 0.5f}, {0, 0}, {300, 86}, 34);
    return rect.Object().AddComponent<Button>();
}

void BuildHud(World& w, game::GameSystem& gs) {
    SceneObject& canvas = w.CreateObject("HUD");
    auto& c = canvas.AddComponent<Canvas>();
    c.referenceResolution = {1280.0f, 720.0f};
    c.matchWidthOrHeight = 0.5f;

    // Top: the score in the middle, the level and its progress bar on the left.
    gs.Teks_Score = &Tulisan(w, canvas, "Teks_Score", "0", {0.5f, 1.0f}, {0, -60}, {320, 96}, 72);
    gs.Teks_Level = &Tulisan(w, canvas, "Teks_Level", "", {0.0f, 1.0f}, {150, -36}, {260, 50}, 32);
    // The bar is 720 units long for a whole level; its back is shown at half size.
    RectTransform& latar =
        Kotak(w, canvas, "SliderLatar", {0.0f, 1.0f}, {24, -72}, {736, 44}, {0.0f, 1.0f});
    latar.Object().AddComponent<Image>().color = kPanel;
    latar.Object().SetLocalScale({0.5f, 0.5f, 1.0f});
    RectTransform& bar =
        Kotak(w, latar.Object(), "Ui_Slider", {0.0f, 0.5f}, {8, 0}, {0, 30}, {0.0f, 0.5f});
    bar.Object().AddComponent<Image>().color = kBar;
    gs.Ui_Slider = &bar;

    // The defeat screen covers everything and takes the touches below it.
    SceneObject& kalah = w.CreateObject("UI_Kalah", &canvas);
    kalah.AddComponent<RectTransform>().Stretch();
    Image& cover = kalah.AddComponent<Image>();
    cover.color = Color::Hex(0x05080C, 0.78f);
    cover.raycastTarget = true;
    Tulisan(w, kalah, "Judul", "Kalah!", {0.5f, 0.80f}, {0, 0}, {800, 100}, 72);
    Tulisan(w, kalah, "LabelScore", "Score", {0.4f, 0.62f}, {0, 0}, {300, 50}, 30);
    Tulisan(w, kalah, "LabelBest", "Best Score", {0.6f, 0.62f}, {0, 0}, {300, 50}, 30);
    auto& ui = kalah.AddComponent<game::Ui_Kalah>();
    ui.Teks_Score = &Tulisan(w, kalah, "Teks_Score", "0", {0.4f, 0.52f}, {0, 0}, {300, 80}, 60);
    ui.Teks_BestScore =
        &Tulisan(w, kalah, "Teks_BestScore", "0", {0.6f, 0.52f}, {0, 0}, {300, 80}, 60);
    World* world = &w;
    Tombol(w, kalah, "Btn_MainLagi", "Main Lagi", {0.4f, 0.28f}, Color::Hex(0x3FAF5A))
        .onClick.Add([world] { world->LoadScene(kTapArenaScene); });
    Tombol(w, kalah, "Btn_Menu", "Menu", {0.6f, 0.28f}, Color::Hex(0x2B3440, 0.95f))
        .onClick.Add([world] { world->LoadScene(kMenuScene); });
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
