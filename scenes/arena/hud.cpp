/*
 * Builds the arena's on-screen display and connects it to the hub object that updates it.
 * BuildArenaHud makes the hub first, then lays the widgets out on one canvas and stores pointers
 * to those that change in the hub's fields as it goes. The weapon buttons also go into the bar's
 * lists, where the order of creation fixes each weapon's index. What later steps need, such as the
 * canvas, the stick, the drag areas and the buttons, is gathered in ArenaHud, which goes to the
 * reward screen and pause and then back to the caller.
 */
#include "scenes/arena/hud.h"

#include <string>

#include "game/arena/game_system_online.h"
#include "game/arena/tanda_kena.h"
#include "game/ui/suara_tombol.h"
#include "game/weapons/tombol_ganti_senjata.h"
#include "game/weapons/tombol_senjata_info.h"
#include "platform/anim/clip_player.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_identity.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/touch_drag_field.h"
#include "platform/ui/virtual_joystick.h"
#include "scenes/arena/reward_screen.h"
#include "scenes/arena/weapons.h"
#include "scenes/kit/widgets.h"

namespace arena::scenes {
namespace {

// Layout in reference units of a 1280x720 landscape screen, origin bottom left.
constexpr float kLebarDarah = 551.998f;  // the full health bar
constexpr float kTinggiDarah = 28.0f;
constexpr Vector2 kUkuranTombolSenjata{240.0f, 90.0f};  // the reload bar fills 240 x 65.71
constexpr Vector2 kUkuranTombolMelee{130.0f, 90.0f};

constexpr Color kPanel = Color::Hex(0x10161E, 0.65f);
constexpr Color kTombolBiasa = Color::Hex(0x2B3440, 0.85f);
constexpr Color kTombolPilih = Color::Hex(0xF2B33D, 0.95f);
constexpr Color kDarah = Color::Hex(0x4CD964);
constexpr Color kKoin = Color::Hex(0xF5C542);
constexpr Color kGem = Color::Hex(0x3FD0E0);

// The corners min and max are fractions of the parent, not reference units, so the area keeps its
// share of the screen at any size.
TouchDragField& DragField(World& w, SceneObject& parent, const char* name, Vector2 min,
                          Vector2 max) {
    SceneObject& o = w.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Stretch(min, max);
    return o.AddComponent<TouchDragField>();
}

}  // namespace

// Call once per scene: each call creates a new hub with the same fixed scene id. Weapon presses
// get no handlers here; BuildControls adds them through the returned pointers.
ArenaHud BuildArenaHud(World& w) {
    ArenaHud hud;

    // The hub first: the weapon bar's component rides on it.
    SceneObject& hub = w.BuildObject("GameSystemOnline", [](SceneObject& o) {
        // The id is fixed at 100 and must differ from the wave spawner's 101, as both are used in
        // the same room.
        o.AddComponent<net::NetworkIdentity>().SetSceneId(kSceneIdGameSystemOnline);
        o.AddComponent<game::GameSystemOnline>();
        o.AddComponent<game::TombolGantiSenjata>();
    });
    // Both lookups are dereferenced unchecked, which holds because the builder above has just
    // added these components.
    auto& gso = *hub.GetComponent<game::GameSystemOnline>();
    auto& bar = *hub.GetComponent<game::TombolGantiSenjata>();
    hud.gso = &gso;
    hud.senjata = &bar;
    gso.Senjata = &bar;
    gso.TeksInfoKecil = kTeksInfoKecil;

    SceneObject& canvas = w.CreateObject("HUD");
    auto& c = canvas.AddComponent<Canvas>();
    c.referenceResolution = {1280.0f, 720.0f};
    c.matchWidthOrHeight = 0.5f;
    hud.canvas = &canvas;

    // Drag areas lie under every widget, so a touch on a widget is the widget's.
    hud.touchField = &DragField(w, canvas, "TouchField", {0.5f, 0.0f}, {1.0f, 1.0f});
    // Starts at 45% of the height to leave the lower left to the movement stick. At the 720
    // reference height that is 324, above the stick's top edge at 40 + 260 = 300.
    hud.touchField2 = &DragField(w, canvas, "TouchField2", {0.0f, 0.45f}, {0.5f, 1.0f});
    gso.TouchField = hud.touchField;
    gso.TouchField2 = hud.touchField2;

    // Top left: portrait, name, health.
    const Vector2 topLeft{0.0f, 1.0f};
    // The last pair is the pivot. With anchor and pivot both at the top left, a y of -20 puts the
    // top edge 20 units below the screen's.
    Image& potret = kit::Panel(canvas, "GambarKarakter", {topLeft, {20, -20}, {110, 110}, {0, 1}},
                               Color::White());
    potret.sprite = "portrait";
    gso.GambarKarakter = &potret;
    gso.TeksNama = &kit::Label(canvas, "TeksNama", "", {topLeft, {145, -18}, {420, 40}, {0, 1}}, 28,
                               TextAlignment::MiddleLeft);
    // The backing is 8 units larger than the bar each way, which leaves an even border of 4: the
    // bar starts at x 4 and is centred in height.
    Image& darahLatar = kit::Panel(
        canvas, "DarahLatar",
        {topLeft, {145, -66}, {kLebarDarah + 8.0f, kTinggiDarah + 8.0f}, {0, 1}}, kPanel);
    SceneObject& darah =
        kit::Widget(darahLatar.Object(), "UI_Darah",
                    {{0.0f, 0.5f}, {4, 0}, {kLebarDarah, kTinggiDarah}, {0.0f, 0.5f}});
    darah.AddComponent<Image>().color = kDarah;
    // The pivot is on the bar's left edge, so a change of width moves only its right end.
    gso.UI_Darah = darah.GetComponent<RectTransform>();
    gso.TeksDarah = &kit::Label(darahLatar.Object(), "TeksDarah", "",
                                {{0.5f, 0.5f}, {0, 0}, {kLebarDarah, kTinggiDarah}}, 22);

    // Top right: coins, gems, score.
    const Vector2 topRight{1.0f, 1.0f};
    // The anchor is the right edge but the pivot is the left one, so x is where a widget begins.
    // The three counters all end 20 units from the screen's edge: -200 + 180 for coins and gems,
    // -150 + 130 for the score.
    kit::Panel(canvas, "IkonKoin", {topRight, {-250, -24}, {40, 40}, {0, 1}}, kKoin).sprite =
        "coin";
    gso.TeksCoin = &kit::Label(canvas, "TeksCoin", "0", {topRight, {-200, -20}, {180, 48}, {0, 1}},
                               30, TextAlignment::MiddleLeft);
    kit::Panel(canvas, "IkonGem", {topRight, {-250, -78}, {40, 40}, {0, 1}}, kGem).sprite = "gem";
    gso.TeksGem = &kit::Label(canvas, "TeksGem", "0", {topRight, {-200, -74}, {180, 48}, {0, 1}},
                              30, TextAlignment::MiddleLeft);
    kit::Label(canvas, "LabelScore", "SKOR", {topRight, {-250, -130}, {90, 48}, {0, 1}}, 24,
               TextAlignment::MiddleLeft);
    gso.TeksScore =
        &kit::Label(canvas, "TeksScore", "0", {topRight, {-150, -128}, {130, 52}, {0, 1}}, 34,
                    TextAlignment::MiddleLeft);

    // Top, between the health bar and the counters: level and kills, written by the wave spawner.
    const Vector2 topCentre{0.5f, 1.0f};
    // Centred at 225 and 300 wide, the panel spans x 715 to 1015 on a 1280 screen. That fits
    // between the health backing, which ends at 705, and the counter icons, which begin at 1030,
    // so widening any of them needs a new layout.
    kit::Panel(canvas, "InfoLatar", {topCentre, {225, -14}, {300, 84}, {0.5f, 1.0f}}, kPanel);
    kit::Label(canvas, "LabelLevel", "LEVEL", {topCentre, {150, -18}, {140, 30}, {0.5f, 1.0f}}, 20);
    gso.Ui_Info_Level = &kit::Label(canvas, "Ui_Info_Level", "Level - 1",
                                    {topCentre, {150, -46}, {150, 44}, {0.5f, 1.0f}}, 24);
    kit::Label(canvas, "LabelMusuh", "MUSUH", {topCentre, {300, -18}, {140, 30}, {0.5f, 1.0f}}, 20);
    gso.Ui_Info_Musuh = &kit::Label(canvas, "Ui_Info_Musuh", "0",
                                    {topCentre, {300, -46}, {140, 44}, {0.5f, 1.0f}}, 32);
    // The kill count pops on every kill.
    gso.Ui_Info_Musuh->Object()
        .AddComponent<ClipPlayer>()
        .AddClip("Info", 0.35f)
        .WithPose(Pose{}.Swing("", PoseChannel::LocalScale, {1.5f, 1.5f, 1.0f}, {1, 1, 1}));

    // Centre: crosshair (shown with a gun in hand), pop-up anchors, the no-ammunition notice.
    Image& cross =
        kit::Panel(canvas, "GambarCrossHair", {{0.5f, 0.5f}, {0, 0}, {48, 48}}, Color::White());
    cross.sprite = "crosshair";
    cross.Object().SetActive(false);
    gso.GambarCrossHair = &cross;
    // The hit marker: an X around the crosshair for a moment after the player's hit.
    Image& kena =
        kit::Panel(canvas, "TandaKena", {{0.5f, 0.5f}, {0, 0}, {84, 84}}, Color::Hex(0xFF4D3D));
    kena.sprite = "hitmarker";
    kena.Object().SetActive(false);
    // The component sits on the canvas and not on the marker, which starts inactive.
    canvas.AddComponent<game::TandaKena>().Tanda = &kena.Object();
    gso.TempatInfoKecil =
        &kit::Widget(canvas, "TempatInfoKecil", {{0.5f, 0.72f}, {0, 0}, {400, 40}});
    gso.TempatInfoReload =
        &kit::Widget(canvas, "TempatInfoReload", {{0.5f, 0.40f}, {0, 0}, {300, 40}});
    Image& noAmmo = kit::Panel(canvas, "Ui_Info_Peluru", {{0.5f, 0.30f}, {0, 0}, {420, 60}},
                               Color::Hex(0x8E1B1B, 0.85f));
    kit::Label(noAmmo.Object(), "Teks", "Peluru Habis!", {{0.5f, 0.5f}, {0, 0}, {420, 60}}, 30);
    noAmmo.Object().SetActive(false);
    // The text is a child of the panel, so switching this one object shows or hides the whole
    // notice.
    gso.Ui_Info_Peluru = &noAmmo.Object();

    // Bottom centre: the weapon bar, melee first, then one button per gun.
    SceneObject& barObj =
        kit::Widget(canvas, "BarSenjata", {{0.5f, 0.0f}, {0, 20}, {640, 96}, {0.5f, 0.0f}});
    // Index 0 is the idle colour and index 1 the selected one.
    bar.Warna = {kTombolBiasa, kTombolPilih};
    hud.btnMelee = &kit::LabelledButton(barObj, "Btn_Melee", "Pedang",
                                        {{0.0f, 0.5f}, {0, 0}, kUkuranTombolMelee, {0.0f, 0.5f}},
                                        kTombolBiasa, "rounded", 24);
    // Melee takes index 0 of the backgrounds, so gun i lands at i + 1, the number BuildControls
    // passes to GantiWarna. InfoSenjata has no melee entry, so there gun i stays at i.
    bar.GambarBelakang.push_back(hud.btnMelee->GetComponent<Image>());
    // Two names are listed and ArenaHud has two button slots, so another gun needs a name here and
    // a larger btnSenjata.
    const char* namaSenjata[kJumlahSenjata] = {"Pistol", "Senapan"};
    for (int i = 0; i < kJumlahSenjata; ++i) {
        const std::string name = "Btn_Senjata" + std::to_string(i);
        // The first gun starts at 130 + 15 = 145 and the second at 145 + 255 = 400. The second
        // ends at 640, exactly the bar's width.
        const float x =
            kUkuranTombolMelee.x + 15.0f + static_cast<float>(i) * (kUkuranTombolSenjata.x + 15.0f);
        Image& bg =
            kit::Panel(barObj, name.c_str(),
                       {{0.0f, 0.5f}, {x, 0}, kUkuranTombolSenjata, {0.0f, 0.5f}}, kTombolBiasa);
        bg.sprite = "rounded";
        SceneObject& btn = bg.Object();
        hud.btnSenjata[i] = &btn.AddComponent<Button>();
        // Added by hand because this button is put together from a panel; those from
        // LabelledButton already carry one.
        btn.AddComponent<game::SuaraTombol>();
        // The reload bar grows under the counts.
        SceneObject& reload =
            kit::Widget(btn, "ImageReload", {{0.0f, 0.0f}, {0, 0}, {0.0f, 65.71f}, {0.0f, 0.0f}});
        // Starts with no width and is pinned to the bottom left corner, so it widens to the right.
        reload.AddComponent<Image>().color = Color::Hex(0xFFFFFF, 0.35f);
        reload.SetActive(false);
        kit::Label(btn, "Nama", namaSenjata[i], {{0.0f, 1.0f}, {10, -4}, {140, 26}, {0.0f, 1.0f}},
                   18, TextAlignment::MiddleLeft);
        auto& info = btn.AddComponent<game::TombolSenjataInfo>();
        info.TeksPeluru =
            &kit::Label(btn, "TeksPeluru", "0", {{0.0f, 0.0f}, {10, 6}, {110, 56}, {0.0f, 0.0f}},
                        40, TextAlignment::MiddleLeft);
        info.TeksMax =
            &kit::Label(btn, "TeksMax", "0", {{1.0f, 0.0f}, {-10, 10}, {100, 40}, {1.0f, 0.0f}}, 26,
                        TextAlignment::MiddleRight);
        info.ImageReload = reload.GetComponent<RectTransform>();
        bar.GambarBelakang.push_back(&bg);
        // Both lists are filled in the same pass, which keeps a gun's background and its counts in
        // step.
        bar.InfoSenjata.push_back(&info);
    }

    // Bottom left: the movement stick.
    Image& stick =
        kit::Panel(canvas, "JoystickKiri", {{0.0f, 0.0f}, {40, 40}, {260, 260}, {0.0f, 0.0f}},
                   Color::Hex(0xFFFFFF, 0.18f));
    stick.sprite = "joystick";
    hud.joystick = &stick.Object().AddComponent<VirtualJoystick>();

    // The end of a game and the pause lie on canvases of their own above all of this.
    BuildRewardScreenAndPause(w, hud);
    // The struct holds plain pointers to scene objects and components, so it must not be used
    // after they are gone.
    return hud;
}

}  // namespace arena::scenes
