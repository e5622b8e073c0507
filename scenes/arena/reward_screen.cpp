/*
 * Builds the arena's end-of-game screen and its pause menu as hidden panels on two canvases of
 * their own, then wires their buttons and the back key. The transition overlay comes first because
 * both panels keep a pointer to it. The reward screen comes next and leaves its panel in the game
 * system's Ui_Selesai, which the pause step reads for the back key's list. Without a game system
 * the reward screen is skipped, and the pause and the overlay are still built.
 */
#include "scenes/arena/reward_screen.h"

#include <string>

#include "game/arena/game_system_online.h"
#include "game/common/room_path.h"
#include "game/ui/animasi_ui.h"
#include "game/ui/canvas_selesai.h"
#include "game/ui/menu_jeda.h"
#include "game/ui/tombol_kembali.h"
#include "game/ui/ui_control.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/arena/hud.h"
#include "scenes/kit/widgets.h"
#include "scenes/menu/main_menu.h"
#include "scenes/ui/transition.h"

namespace arena::scenes {
namespace {

constexpr Color kGelap = Color::Hex(0x05080C, 0.8f);
constexpr Color kKotak = Color::Hex(0x0E151D, 0.94f);
constexpr Color kKoin = Color::Hex(0xF5C542);
constexpr Color kHijau = Color::Hex(0x3FAF5A);
constexpr Color kOranye = Color::Hex(0xD9822B);
constexpr Color kBiru = Color::Hex(0x2F7FD8);
constexpr Color kAbu = Color::Hex(0x2B3440, 0.95f);

// The match value of 0.5 weighs screen width and height equally when the canvas scales. The order
// decides which canvas lies on top: the pause at 20 covers the reward screen at 10.
SceneObject& TopCanvas(World& w, const char* name, int order) {
    SceneObject& o = w.CreateObject(name);
    auto& c = o.AddComponent<Canvas>();
    c.matchWidthOrHeight = 0.5f;
    c.sortingOrder = order;
    return o;
}

// A dimmed cover that takes every touch and a box in its middle.
SceneObject& Modal(SceneObject& canvas, const char* name, Vector2 box) {
    // The caller gets the cover, not the box, so its labels and buttons become siblings of "Kotak"
    // and a single SetActive on the cover shows or hides everything.
    SceneObject& panel = kit::Cover(canvas, name);
    Image& dim = panel.AddComponent<Image>();
    dim.color = kGelap;
    dim.raycastTarget = true;
    kit::Panel(panel, "Kotak", {{0.5f, 0.5f}, {}, box}, kKotak).sprite = "rounded";
    return panel;
}

void BuildRewardScreen(World& w, game::GameSystemOnline& gso, game::UI_Control& transisi) {
    SceneObject& canvas = TopCanvas(w, "CanvasSelesai", kUrutanSelesai);
    // Positions below are offsets from the box's centre. The three buttons span -345 to -135, -115
    // to 115 and 135 to 345, which leaves gaps of 20 and stays inside the box's half width of 380.
    SceneObject& selesai = Modal(canvas, "Ui_Selesai", {760, 540});
    auto& reward = selesai.AddComponent<game::CanvasSelesai>();
    reward.Transisi = &transisi;
    const Vector2 c{0.5f, 0.5f};
    kit::Label(selesai, "Judul", "Permainan Selesai", {c, {0, 200}, {700, 80}}, 52);
    kit::Label(selesai, "LabelScore", "Skor", {c, {-150, 120}, {260, 44}}, 28);
    reward.Teks_Score = &kit::Label(selesai, "Teks_Score", "0", {c, {-150, 72}, {260, 56}}, 44);
    kit::Label(selesai, "LabelHighscore", "Skor Terbaik", {c, {150, 120}, {260, 44}}, 28);
    reward.Teks_Highscore =
        &kit::Label(selesai, "Teks_Highscore", "0", {c, {150, 72}, {260, 56}}, 44);
    kit::Panel(selesai, "IkonKoin", {c, {-80, -12}, {56, 56}}, kKoin).sprite = "coin";
    Text& bonus = kit::Label(selesai, "Teks_Koin_Bonus", "00", {c, {40, -12}, {180, 72}}, 60,
                             TextAlignment::MiddleLeft);
    bonus.color = kKoin;
    reward.Teks_Koin_Bonus = &bonus;

    Button& claim = kit::LabelledButton(selesai, "Btn_Claim", "Klaim", {c, {-240, -170}, {210, 84}},
                                        kHijau, "rounded", 32);
    Ref<game::CanvasSelesai> r(&reward);
    Ref<game::UI_Control> t(&transisi);
    World* world = &w;
    // The handler holds Refs and looks both up at the click. If either is gone it does nothing at
    // all: no claim, no scene change. The claim runs before the room is left and the scene
    // changes.
    claim.onClick.Add([r, t, world] {
        game::CanvasSelesai* screen = r.Get();
        game::UI_Control* overlay = t.Get();
        if (!screen || !overlay) return;
        screen->Claim(false);
        // Back in the menu the run is single-player again; a room is left on the way.
        if (game::RoomPath::InRoom(*world)) overlay->KeluarGame();
        overlay->SetOnlineSystem(false);
        overlay->Btn_Pindah(kMainMenuScene);
    });
    Button& dobel = kit::LabelledButton(selesai, "Btn_Double", "", {c, {0, -170}, {230, 84}},
                                        kOranye, "rounded", 26);
    // The button shows the counted reward itself (not doubled), after "x2".
    if (SceneObject* label = dobel.Object().FindChild("Label")) {
        Text* text = label->GetComponent<Text>();
        text->text = "x2 Iklan";
        text->alignment = TextAlignment::MiddleLeft;
        // The caption starts 18 units in from the left edge, which keeps the right side free for
        // the number.
        label->GetComponent<RectTransform>()->Stretch({0, 0}, {1, 1}, {18, 0}, {0, 0});
    }
    // Anchored to the right edge, 50 units in and 90 wide, the number covers 135 to 225 of the
    // button's 230 units.
    reward.Teks_Koin_Double = &kit::Label(dobel.Object(), "Teks_Koin_Double", "00",
                                          {{1.0f, 0.5f}, {-50, 0}, {90, 60}}, 30);
    dobel.onClick.Add(&reward, &game::CanvasSelesai::Iklan, true);
    Button& restart = kit::LabelledButton(selesai, "Btn_Restart", "Main Lagi",
                                          {c, {240, -170}, {210, 84}}, kBiru, "rounded", 30);
    restart.onClick.Add(&reward, &game::CanvasSelesai::Restart);

    auto& pop = selesai.AddComponent<game::AnimasiUI>();
    pop.Obj_TombolNya = {&claim.Object(), &dobel.Object(), &restart.Object()};
    pop.WaktuTunggu = 0.3f;
    pop.TungguDulu = true;
    pop.WaktuAnimasi = 0.1f;
    pop.WaktuLamaAnimasi = 0.25f;
    pop.PilihanEase = 27;
    // Hidden only once it is fully built; the game system keeps the handle through which the panel
    // is reached later.
    selesai.SetActive(false);
    gso.Ui_Selesai = &selesai;
}

void BuildPause(World& w, const ArenaHud& hud, game::UI_Control& transisi) {
    SceneObject& canvas = TopCanvas(w, "CanvasJeda", kUrutanJeda);
    SceneObject& jeda = Modal(canvas, "Ui_Jeda", {520, 380});
    // The menu sits on the canvas, not on the panel it controls, so it stays on an active object
    // while "Ui_Jeda" is hidden and the pause button and back key can still call it.
    auto& menu = canvas.AddComponent<game::MenuJeda>();
    menu.Panel = &jeda;
    menu.Transisi = &transisi;
    menu.SceneMenu = kMainMenuScene;
    const Vector2 c{0.5f, 0.5f};
    kit::Label(jeda, "Judul", "Jeda", {c, {0, 120}, {400, 80}}, 56);
    kit::LabelledButton(jeda, "Btn_Lanjut", "Lanjut", {c, {0, 10}, {320, 84}}, kHijau, "rounded",
                        34)
        .onClick.Add(&menu, &game::MenuJeda::Btn_Lanjut);
    kit::LabelledButton(jeda, "Btn_KeMenu", "Ke Menu", {c, {0, -100}, {320, 84}}, kAbu, "rounded",
                        34)
        .onClick.Add(&menu, &game::MenuJeda::Btn_KeMenu);
    jeda.SetActive(false);

    // This button belongs to the display's canvas, under the pause cover. With its pivot at the
    // top left it takes 22 to 98 units from the left and 150 to 226 from the top. Without that
    // canvas, the back key still opens the pause.
    if (hud.canvas)
        kit::LabelledButton(*hud.canvas, "Btn_Jeda", "II",
                            {{0.0f, 1.0f}, {22, -150}, {76, 76}, {0.0f, 1.0f}}, kAbu, "rounded", 30)
            .onClick.Add(&menu, &game::MenuJeda::Btn_Jeda);

    auto& kembali = w.CreateObject("TombolKembali").AddComponent<game::TombolKembali>();
    game::TombolKembali::DataPanel reward;
    // Read at this moment, so the reward screen must already be built. Without a game system the
    // entry holds an empty Ref.
    reward.Panel = hud.gso ? hud.gso->Ui_Selesai : Ref<SceneObject>();
    reward.OnTutup.Add([] {});  // the reward screen ends only through its own buttons
    kembali.Panels.push_back(std::move(reward));
    game::TombolKembali::DataPanel pause;
    pause.Panel = &jeda;
    // Closing by the back key runs the same method as the "Lanjut" button, so both ways out of the
    // pause behave alike.
    pause.OnTutup.Add(&menu, &game::MenuJeda::Btn_Lanjut);
    kembali.Panels.push_back(std::move(pause));
    kembali.OnKembali.Add(&menu, &game::MenuJeda::Btn_Jeda);
}

}  // namespace

void BuildRewardScreenAndPause(World& w, const ArenaHud& hud) {
    game::UI_Control& transisi = BuildTransisi(w, true);
    if (hud.gso) BuildRewardScreen(w, *hud.gso, transisi);
    BuildPause(w, hud, transisi);
}

}  // namespace arena::scenes
