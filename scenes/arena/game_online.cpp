#include "scenes/arena/game_online.h"

#include <string>
#include <vector>

#include "game/arena/kabar_pemain.h"
#include "game/arena/penangkap_jatuh.h"
#include "game/common/room_path.h"
#include "game/lobby/penjaga_koneksi.h"
#include "game/player/fungsi_tombol.h"
#include "game/player/kontrol_desktop.h"
#include "game/player/random_posisi_karakter.h"
#include "game/player/spawn_char.h"
#include "game/ui/follow_xz.h"
#include "game/ui/suara_tombol.h"
#include "game/ui/tata_letak_sentuh.h"
#include "game/weapons/tombol_ganti_senjata.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/fx/shake_rig.h"
#include "platform/net/engine/network_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/touch_drag_field.h"
#include "platform/ui/virtual_joystick.h"
#include "scenes/arena/areas.h"
#include "scenes/arena/character.h"
#include "scenes/arena/enemies.h"
#include "scenes/arena/hud.h"
#include "scenes/arena/pickups.h"
#include "scenes/arena/reward_screen.h"
#include "scenes/arena/weapons.h"
#include "scenes/kit/parts.h"
#include "scenes/kit/widgets.h"
#include "scenes/lobby/lobby_scenes.h"
#include "scenes/sound_bank.h"

namespace arena::scenes {
namespace {

using graphics::Primitive;

// The arena: a 60 x 60 floor inside walls, crates and pillars to dodge around and stand on.
constexpr float kSetengahArena = 30.0f;
constexpr Color kLantai = Color::Hex(0x3B4A5A);
constexpr Color kGarisLantai = Color::Hex(0x4F6378);
constexpr Color kDinding = Color::Hex(0x8C6E54);
constexpr Color kPeti = Color::Hex(0xC98B3A);
constexpr Color kTiang = Color::Hex(0x9AA5B1);
constexpr Color kPenanda = Color::Hex(0x7CF2A0);
constexpr Color kTombolAksi = Color::Hex(0x2B3440, 0.85f);
constexpr Color kTombolTembak = Color::Hex(0xD64541, 0.9f);

void BuildGround(World& w) {
    SceneObject& floor = kit::Solid(w, "Lantai", kTagLantai, {0.0f, -0.5f, 0.0f},
                                    {2 * kSetengahArena, 1.0f, 2 * kSetengahArena}, kLantai);
    // Painted lines give the eye a sense of speed; they are flat art, not colliders.
    for (int i = -2; i <= 2; ++i) {
        SceneObject& line = w.CreateObject("Garis", &floor);
        line.SetLocalPosition({float(i) * 12.0f, 0.505f, 0.0f});
        kit::Shape(line, Primitive::Quad, kGarisLantai, {0.15f, 2 * kSetengahArena, 1.0f})
            .rotation = Quaternion::Euler(90.0f, 0.0f, 0.0f);
    }
    // Taller than the highest jump from the tallest crate (a jump peaks about 2.4 m up), so
    // nobody clears them.
    const float h = 6.0f, t = 1.0f, len = 2 * kSetengahArena + t;
    kit::Solid(w, "Dinding", "Dinding", {0, h / 2, kSetengahArena + t / 2}, {len, h, t}, kDinding);
    kit::Solid(w, "Dinding", "Dinding", {0, h / 2, -kSetengahArena - t / 2}, {len, h, t}, kDinding);
    kit::Solid(w, "Dinding", "Dinding", {kSetengahArena + t / 2, h / 2, 0}, {t, h, len}, kDinding);
    kit::Solid(w, "Dinding", "Dinding", {-kSetengahArena - t / 2, h / 2, 0}, {t, h, len}, kDinding);
    // The floor of last resort, well below everything and wider than the arena by far.
    SceneObject& jatuh = w.CreateObject("PenangkapJatuh");
    jatuh.SetPosition({0.0f, -30.0f, 0.0f});
    kit::Box(jatuh, {20 * kSetengahArena, 20.0f, 20 * kSetengahArena}, {}, true);
    jatuh.AddComponent<game::PenangkapJatuh>();
}

void BuildObstacles(World& w) {
    struct Peti {
        Vector3 at;
        Vector3 size;
        float yaw;
    };
    const Peti peti[] = {
        {{6, 0.75f, 6}, {1.5f, 1.5f, 1.5f}, 15},    {{-8, 0.75f, 4}, {3.0f, 1.5f, 1.5f}, 0},
        {{10, 1.0f, -9}, {2.0f, 2.0f, 2.0f}, 40},   {{-12, 0.5f, -12}, {4.0f, 1.0f, 2.0f}, -20},
        {{0, 0.6f, 14}, {6.0f, 1.2f, 1.2f}, 0},     {{18, 0.75f, 16}, {1.5f, 1.5f, 1.5f}, 30},
        {{-20, 1.25f, 18}, {2.5f, 2.5f, 2.5f}, 10}, {{20, 0.5f, -20}, {3.0f, 1.0f, 3.0f}, 0},
    };
    for (const Peti& p : peti) kit::Solid(w, "Peti", kTagRintangan, p.at, p.size, kPeti, p.yaw);
    // Pillars are too tall to stand on and block shots.
    for (Vector3 at : {Vector3{-4, 2.5f, -6}, Vector3{14, 2.5f, 4}, Vector3{-16, 2.5f, 0}})
        kit::Solid(w, "Tiang", "Dinding", at, {1.2f, 5.0f, 1.2f}, kTiang);
}

std::vector<Ref<SceneObject>> BuildSpawnPoints(World& w) {
    // The last point of the list is never drawn; it stands in the centre as a fallback.
    const Vector3 points[] = {
        {-22, 0.05f, -22}, {22, 0.05f, -22}, {-22, 0.05f, 22}, {22, 0.05f, 22}, {0, 0.05f, 0}};
    return kit::Markers(w, "TitikSpawn", points);
}

void BuildPickUps(World& w, bool offline) {
    // Gems, ammunition and health come from the areas (the master client's, in a room);
    // single-player play also lays out a ring of coins and a star to start with.
    if (offline) {
        for (int i = 0; i < 8; ++i) {
            const float a = float(i) * 45.0f;
            const Vector3 at = Quaternion::AngleAxis(a, Vector3::Up()) * Vector3{0, 0, 9.0f};
            w.Instantiate(kKoin, at);
        }
        w.Instantiate(kBintang, {0, 1.2f, 14});
    }
    BuildAreaSpawners(w);
    // Hazards hurt only their toucher, so every game lays them out locally.
    w.Instantiate(kDuri, {-3, 0, -14}, Quaternion::AngleAxis(180.0f, Vector3::Up()));
    w.Instantiate(kDuri, {12, 0, 12}, Quaternion::AngleAxis(-135.0f, Vector3::Up()));
    w.Instantiate(kApi, {-14, 0, 10});
    w.Instantiate(kApi, {4, 0, -22});
}

void BuildCameras(World& w) {
    SceneObject& main = w.CreateObject("Main Camera");
    main.SetTag("MainCamera");
    main.SetPosition({0, 4, -8});
    auto& cam = main.AddComponent<Camera>();
    cam.fieldOfView = 60.0f;
    cam.depth = 0.0f;
    main.AddComponent<ShakeRig>().defaultMagnitude = 0.15f;
    // The aiming camera rides on the main one and eases forward over the shoulder with a gun.
    SceneObject& sub = w.CreateObject("SubCamera", &main);
    sub.SetTag("SubCamera");
    auto& aim = sub.AddComponent<Camera>();
    aim.fieldOfView = 55.0f;
    aim.depth = 1.0f;
}

void BuildControls(World& w, const ArenaHud& hud) {
    auto& fungsi = w.CreateObject("FungsiTombol").AddComponent<game::FungsiTombol>();
    // Keys and the mouse for play at a desk, beside the touch controls.
    fungsi.Object().AddComponent<game::KontrolDesktop>().Tombol = fungsi;
    SceneObject& canvas = *hud.canvas;
    Button& tembak =
        kit::LabelledButton(canvas, "Btn_Tembak", "Tembak", {{1.0f, 0.0f}, {-120, 150}, {160, 160}},
                            kTombolTembak, "circle", 26);
    tembak.onPointerDown.Add(&fungsi, &game::FungsiTombol::Btn_Tembak);
    // Its sound is the shot or the swing, not a click.
    tembak.GetComponent<game::SuaraTombol>()->Bunyi = false;
    tembak.onPointerUp.Add(&fungsi, &game::FungsiTombol::Btn_Reset);
    Button& loncat =
        kit::LabelledButton(canvas, "Btn_Loncat", "Loncat", {{1.0f, 0.0f}, {-290, 180}, {110, 110}},
                            kTombolAksi, "circle", 26);
    loncat.onPointerDown.Add(&fungsi, &game::FungsiTombol::Btn_Loncat);
    Button& pakai =
        kit::LabelledButton(canvas, "Btn_Pakai_Senjata", "Senjata",
                            {{1.0f, 0.0f}, {-120, 330}, {116, 116}}, kTombolAksi, "circle", 26);
    pakai.onClick.Add(&fungsi, &game::FungsiTombol::Btn_Pakai_Senjata);

    if (hud.btnMelee) {
        hud.btnMelee->onClick.Add(&fungsi, &game::FungsiTombol::LepasSenjata);
        if (hud.senjata)
            hud.btnMelee->onClick.Add(hud.senjata, &game::TombolGantiSenjata::GantiWarna, 0);
    }
    for (int i = 0; i < kJumlahSenjata && i < 2; ++i) {
        Button* b = hud.btnSenjata[i];
        if (!b) continue;
        b->onClick.Add(&fungsi, &game::FungsiTombol::GantiSenjata, i);
        if (hud.senjata) b->onClick.Add(hud.senjata, &game::TombolGantiSenjata::GantiWarna, i + 1);
    }
    // The player's touch layout from the settings: size, opacity, the left-hand mirror.
    w.BuildObject("TataLetakSentuh", [&](SceneObject& o) {
        auto& tata = o.AddComponent<game::TataLetakSentuh>();
        for (SceneObject* c : {&tembak.Object(), &loncat.Object(), &pakai.Object()})
            tata.Kontrol.emplace_back(c->GetComponent<RectTransform>());
        if (hud.joystick) tata.Kontrol.emplace_back(hud.joystick->GetComponent<RectTransform>());
        for (TouchDragField* f : {hud.touchField, hud.touchField2})
            if (f) tata.Kontrol.emplace_back(f->GetComponent<RectTransform>());
    });
}

// Where another player's objects may be: the arena with room for a jump, a fall off the edge
// and a bullet's flight past the walls. Creations and poses outside it are dropped.
constexpr float kRuangLuar = 100.0f;

void BuildGameOnline(World& w) {
    const bool offline = !game::RoomPath::InRoom(w);
    if (auto* net = w.GetSystem<net::NetworkSystem>()) {
        const float half = kSetengahArena + kRuangLuar;
        net->SetBounds({-half, -kRuangLuar, -half}, {half, kRuangLuar, half});
    }
    BuildSoundBank(w);
    BuildGround(w);
    BuildObstacles(w);
    BuildCameras(w);
    std::vector<Ref<SceneObject>> points = BuildSpawnPoints(w);

    // Single-player: SpawnChar switches the networking layer off and makes the character,
    // which the spawn points then place. In a room the spawn points create it for the room.
    if (offline) {
        SceneObject& spawn = w.CreateObject("SpawnChar");
        spawn.SetPosition(points.front()->Position());
        spawn.AddComponent<game::SpawnChar>().Play = kKarakter;
    }
    auto& posisi =
        w.CreateObject("RandomPosisiKarakter").AddComponent<game::RandomPosisiKarakter>();
    posisi.Karakter = kKarakter;
    posisi.Posis = points;

    BuildPickUps(w, offline);

    SceneObject& follow = w.CreateObject("FollowXZ");
    follow.SetPosition({0.0f, 0.02f, 0.0f});
    kit::Shape(follow, Primitive::Cylinder, {kPenanda, 0.6f, true}, {1.3f, 0.02f, 1.3f}, {},
               "Penanda");
    follow.AddComponent<game::FollowXZ>().FollowSpeed = 12.0f;

    ArenaHud hud = BuildArenaHud(w);
    BuildControls(w, hud);
    // After the display: the spawner writes its labels when it is created.
    BuildWaveSpawner(w, BuildEnemySpawnPoints(w));
    BuildSeatCorner(w);
    if (!offline) {
        SceneObject& top = w.CreateObject("CanvasKoneksi");
        auto& canvas = top.AddComponent<Canvas>();
        canvas.matchWidthOrHeight = 0.5f;
        canvas.sortingOrder = kUrutanKoneksi;
        game::PenjagaKoneksi& guard = BuildPenjagaKoneksi(top, 0.0f, "Ke Menu");
        guard.PesanPutus = "Koneksi ke server terputus";
        w.CreateObject("KabarPemain").AddComponent<game::KabarPemain>();
    }
}

}  // namespace

void RegisterGameOnline(World& world) {
    RegisterWeaponTemplates(world);
    RegisterCharacterTemplates(world);
    RegisterPickUpTemplates(world);
    RegisterEnemyTemplates(world);
    world.RegisterScene(kGameOnlineScene, BuildGameOnline);
}

}  // namespace arena::scenes
