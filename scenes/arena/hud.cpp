#include "scenes/arena/hud.h"

#include <string>

#include "game/arena/game_system_online.h"
#include "game/weapons/tombol_ganti_senjata.h"
#include "game/weapons/tombol_senjata_info.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_identity.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/touch_drag_field.h"
#include "platform/ui/virtual_joystick.h"
#include "scenes/arena/weapons.h"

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
constexpr Color kTeks = Color::Hex(0xF4F6F8);

SceneObject& Widget(World& w, SceneObject& parent, const char* name, Vector2 anchor,
                    Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    SceneObject& o = w.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Place(anchor, position, size, pivot);
    return o;
}

Image& Panel(World& w, SceneObject& parent, const char* name, Vector2 anchor, Vector2 position,
             Vector2 size, Color color, Vector2 pivot = {0.5f, 0.5f}) {
    SceneObject& o = Widget(w, parent, name, anchor, position, size, pivot);
    Image& image = o.AddComponent<Image>();
    image.color = color;
    return image;
}

Text& Label(World& w, SceneObject& parent, const char* name, const std::string& text,
            Vector2 anchor, Vector2 position, Vector2 size, int fontSize,
            TextAlignment align = TextAlignment::MiddleCenter, Vector2 pivot = {0.5f, 0.5f}) {
    SceneObject& o = Widget(w, parent, name, anchor, position, size, pivot);
    Text& t = o.AddComponent<Text>(text);
    t.fontSize = fontSize;
    t.color = kTeks;
    t.alignment = align;
    return t;
}

TouchDragField& DragField(World& w, SceneObject& parent, const char* name, Vector2 min,
                          Vector2 max) {
    SceneObject& o = w.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Stretch(min, max);
    return o.AddComponent<TouchDragField>();
}

}  // namespace

ArenaHud BuildArenaHud(World& w) {
    ArenaHud hud;

    // The hub first: the weapon bar's component rides on it.
    SceneObject& hub = w.BuildObject("GameSystemOnline", [](SceneObject& o) {
        o.AddComponent<net::NetworkIdentity>().SetSceneId(kSceneIdGameSystemOnline);
        o.AddComponent<game::GameSystemOnline>();
        o.AddComponent<game::TombolGantiSenjata>();
    });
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
    hud.touchField2 = &DragField(w, canvas, "TouchField2", {0.0f, 0.45f}, {0.5f, 1.0f});
    gso.TouchField = hud.touchField;
    gso.TouchField2 = hud.touchField2;

    // Top left: portrait, name, health.
    const Vector2 topLeft{0.0f, 1.0f};
    Image& potret =
        Panel(w, canvas, "GambarKarakter", topLeft, {20, -20}, {110, 110}, Color::White(), {0, 1});
    potret.sprite = "portrait";
    gso.GambarKarakter = &potret;
    gso.TeksNama = &Label(w, canvas, "TeksNama", "", topLeft, {145, -18}, {420, 40}, 28,
                          TextAlignment::MiddleLeft, {0, 1});
    Image& darahLatar = Panel(w, canvas, "DarahLatar", topLeft, {145, -66},
                              {kLebarDarah + 8.0f, kTinggiDarah + 8.0f}, kPanel, {0, 1});
    SceneObject& darah = Widget(w, darahLatar.Object(), "UI_Darah", {0.0f, 0.5f}, {4, 0},
                                {kLebarDarah, kTinggiDarah}, {0.0f, 0.5f});
    darah.AddComponent<Image>().color = kDarah;
    gso.UI_Darah = darah.GetComponent<RectTransform>();
    gso.TeksDarah = &Label(w, darahLatar.Object(), "TeksDarah", "", {0.5f, 0.5f}, {0, 0},
                           {kLebarDarah, kTinggiDarah}, 22);

    // Top right: coins, gems, score.
    const Vector2 topRight{1.0f, 1.0f};
    Panel(w, canvas, "IkonKoin", topRight, {-250, -24}, {40, 40}, kKoin, {0, 1}).sprite = "coin";
    gso.TeksCoin = &Label(w, canvas, "TeksCoin", "0", topRight, {-200, -20}, {180, 48}, 30,
                          TextAlignment::MiddleLeft, {0, 1});
    Panel(w, canvas, "IkonGem", topRight, {-250, -78}, {40, 40}, kGem, {0, 1}).sprite = "gem";
    gso.TeksGem = &Label(w, canvas, "TeksGem", "0", topRight, {-200, -74}, {180, 48}, 30,
                         TextAlignment::MiddleLeft, {0, 1});
    Label(w, canvas, "LabelScore", "SKOR", topRight, {-250, -130}, {90, 48}, 24,
          TextAlignment::MiddleLeft, {0, 1});
    gso.TeksScore = &Label(w, canvas, "TeksScore", "0", topRight, {-150, -128}, {130, 52}, 34,
                           TextAlignment::MiddleLeft, {0, 1});

    // Top, between the health bar and the counters: level and kills, written by the wave spawner.
    const Vector2 topCentre{0.5f, 1.0f};
    Panel(w, canvas, "InfoLatar", topCentre, {225, -14}, {300, 84}, kPanel, {0.5f, 1.0f});
    Label(w, canvas, "LabelLevel", "LEVEL", topCentre, {150, -18}, {140, 30}, 20,
          TextAlignment::MiddleCenter, {0.5f, 1.0f});
    gso.Ui_Info_Level = &Label(w, canvas, "Ui_Info_Level", "1", topCentre, {150, -46}, {140, 44},
                               32, TextAlignment::MiddleCenter, {0.5f, 1.0f});
    Label(w, canvas, "LabelMusuh", "MUSUH", topCentre, {300, -18}, {140, 30}, 20,
          TextAlignment::MiddleCenter, {0.5f, 1.0f});
    gso.Ui_Info_Musuh = &Label(w, canvas, "Ui_Info_Musuh", "0", topCentre, {300, -46}, {140, 44},
                               32, TextAlignment::MiddleCenter, {0.5f, 1.0f});

    // Centre: crosshair (shown with a gun in hand), pop-up anchors, the no-ammunition notice.
    Image& cross =
        Panel(w, canvas, "GambarCrossHair", {0.5f, 0.5f}, {0, 0}, {48, 48}, Color::White());
    cross.sprite = "crosshair";
    cross.Object().SetActive(false);
    gso.GambarCrossHair = &cross;
    gso.TempatInfoKecil = &Widget(w, canvas, "TempatInfoKecil", {0.5f, 0.72f}, {0, 0}, {400, 40});
    gso.TempatInfoReload = &Widget(w, canvas, "TempatInfoReload", {0.5f, 0.40f}, {0, 0}, {300, 40});
    Image& noAmmo = Panel(w, canvas, "Ui_Info_Peluru", {0.5f, 0.30f}, {0, 0}, {420, 60},
                          Color::Hex(0x8E1B1B, 0.85f));
    Label(w, noAmmo.Object(), "Teks", "Peluru Habis!", {0.5f, 0.5f}, {0, 0}, {420, 60}, 30);
    noAmmo.Object().SetActive(false);
    gso.Ui_Info_Peluru = &noAmmo.Object();

    // Bottom centre: the weapon bar, melee first, then one button per gun.
    SceneObject& barObj =
        Widget(w, canvas, "BarSenjata", {0.5f, 0.0f}, {-20, 20}, {640, 96}, {0.5f, 0.0f});
    bar.Warna = {kTombolBiasa, kTombolPilih};
    Image& melee = Panel(w, barObj, "Btn_Melee", {0.0f, 0.5f}, {0, 0}, kUkuranTombolMelee,
                         kTombolBiasa, {0.0f, 0.5f});
    melee.sprite = "rounded";
    hud.btnMelee = &melee.Object().AddComponent<Button>();
    Label(w, melee.Object(), "Nama", "Pedang", {0.5f, 0.5f}, {0, 0}, kUkuranTombolMelee, 24);
    bar.GambarBelakang.push_back(&melee);
    const char* namaSenjata[kJumlahSenjata] = {"Pistol", "Senapan"};
    for (int i = 0; i < kJumlahSenjata; ++i) {
        const std::string name = "Btn_Senjata" + std::to_string(i);
        const float x =
            kUkuranTombolMelee.x + 15.0f + static_cast<float>(i) * (kUkuranTombolSenjata.x + 15.0f);
        Image& bg = Panel(w, barObj, name.c_str(), {0.0f, 0.5f}, {x, 0}, kUkuranTombolSenjata,
                          kTombolBiasa, {0.0f, 0.5f});
        bg.sprite = "rounded";
        SceneObject& btn = bg.Object();
        hud.btnSenjata[i] = &btn.AddComponent<Button>();
        // The reload bar grows under the counts.
        SceneObject& reload =
            Widget(w, btn, "ImageReload", {0.0f, 0.0f}, {0, 0}, {0.0f, 65.71f}, {0.0f, 0.0f});
        reload.AddComponent<Image>().color = Color::Hex(0xFFFFFF, 0.35f);
        reload.SetActive(false);
        Label(w, btn, "Nama", namaSenjata[i], {0.0f, 1.0f}, {10, -4}, {140, 26}, 18,
              TextAlignment::MiddleLeft, {0.0f, 1.0f});
        auto& info = btn.AddComponent<game::TombolSenjataInfo>();
        info.TeksPeluru = &Label(w, btn, "TeksPeluru", "0", {0.0f, 0.0f}, {10, 6}, {110, 56}, 40,
                                 TextAlignment::MiddleLeft, {0.0f, 0.0f});
        info.TeksMax = &Label(w, btn, "TeksMax", "0", {1.0f, 0.0f}, {-10, 10}, {100, 40}, 26,
                              TextAlignment::MiddleRight, {1.0f, 0.0f});
        info.ImageReload = reload.GetComponent<RectTransform>();
        bar.GambarBelakang.push_back(&bg);
        bar.InfoSenjata.push_back(&info);
    }

    // Bottom left: the movement stick.
    Image& stick = Panel(w, canvas, "JoystickKiri", {0.0f, 0.0f}, {50, 50}, {260, 260},
                         Color::Hex(0xFFFFFF, 0.18f), {0.0f, 0.0f});
    stick.sprite = "joystick";
    hud.joystick = &stick.Object().AddComponent<VirtualJoystick>();

    // The end-of-game panel covers everything and stops touches below it.
    SceneObject& selesai = w.CreateObject("Ui_Selesai", &canvas);
    selesai.AddComponent<RectTransform>().Stretch();
    Image& cover = selesai.AddComponent<Image>();
    cover.color = Color::Hex(0x05080C, 0.78f);
    cover.raycastTarget = true;
    Label(w, selesai, "Judul", "Permainan Selesai", {0.5f, 0.62f}, {0, 0}, {800, 90}, 56);
    Image& restart =
        Panel(w, selesai, "Btn_Restart", {0.5f, 0.38f}, {0, 0}, {320, 90}, Color::Hex(0x3FAF5A));
    hud.btnRestart = &restart.Object().AddComponent<Button>();
    hud.btnRestart->onClick.Add(&gso, &game::GameSystemOnline::RestartKarakter);
    Label(w, restart.Object(), "Teks", "Main Lagi", {0.5f, 0.5f}, {0, 0}, {320, 90}, 34);
    selesai.SetActive(false);
    gso.Ui_Selesai = &selesai;

    return hud;
}

}  // namespace arena::scenes
