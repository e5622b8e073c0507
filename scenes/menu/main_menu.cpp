/*
 * Builds the whole main menu in one pass and registers that builder as the scene. BuildMainMenu
 * creates the menu component early, fills its fields with labels and binds the buttons to
 * component methods or lambdas. The two modal panels come near the end, and the buttons that open
 * them and the back handler are wired only after that, because they need references to them.
 * Panels and the failure notice are created inactive and shown later by switching them on. Lambdas
 * that touch one of them hold a Ref and check it, since the object may be gone by then.
 */
#include "scenes/menu/main_menu.h"

#include <string>

#include "game/ui/animasi_kostum.h"
#include "game/ui/animasi_ui.h"
#include "game/ui/canvas_ganti_nama.h"
#include "game/ui/main_cepat.h"
#include "game/ui/pengaturan.h"
#include "game/ui/pilih_skin.h"
#include "game/ui/system_main_menu.h"
#include "game/ui/tombol_kembali.h"
#include "game/ui/ui_auto_close.h"
#include "game/ui/ui_control.h"
#include "platform/app/app_services.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "scenes/arena/game_online.h"
#include "scenes/kit/widgets.h"
#include "scenes/lobby/lobby_scenes.h"
#include "scenes/skins.h"
#include "scenes/sound_bank.h"
#include "scenes/tap_arena/tap_arena.h"
#include "scenes/ui/remote_number.h"
#include "scenes/ui/transition.h"

namespace arena::scenes {
namespace {

constexpr Color kLatar = Color::Hex(0x16202B);
constexpr Color kKotak = Color::Hex(0x0E151D, 0.92f);
constexpr Color kGelap = Color::Hex(0x05080C, 0.78f);
constexpr Color kMain = Color::Hex(0x3FAF5A);
constexpr Color kOnline = Color::Hex(0x2F7FD8);
constexpr Color kCepat = Color::Hex(0xF2B33D);
constexpr Color kTap = Color::Hex(0xB0479C);
constexpr Color kBiasa = Color::Hex(0x2B3440, 0.95f);
constexpr Color kIklan = Color::Hex(0xD9822B);
constexpr Color kKoin = Color::Hex(0xF5C542);
constexpr Color kGem = Color::Hex(0x3FD0E0);
constexpr Color kMerah = Color::Hex(0x8E1B1B, 0.9f);

constexpr int kHurufTombol = 30;

Button& Tombol(SceneObject& parent, const char* name, const char* label, kit::Place place,
               Color color, int font = kHurufTombol) {
    return kit::LabelledButton(parent, name, label, place, color, "rounded", font);
}

// A dimmed cover that takes every touch, with a box in the middle: the modal panels.
SceneObject& Modal(SceneObject& canvas, const char* name, Vector2 size, const char* title) {
    SceneObject& panel = kit::Cover(canvas, name);
    Image& dim = panel.AddComponent<Image>();
    dim.color = kGelap;
    dim.raycastTarget = true;
    // The box is a child of the cover, so switching the cover off hides both. The title stays 20
    // units inside each side: 600 wide in a box of 640.
    Image& box = kit::Panel(panel, "Kotak", {{0.5f, 0.5f}, {}, size}, kKotak);
    box.sprite = "rounded";
    kit::Label(box.Object(), "Judul", title, {{0.5f, 1.0f}, {0, -44}, {size.x - 40, 60}}, 40);
    // Returns the box, where content goes; callers reach the cover, which is what gets shown or
    // hidden, through Parent().
    return box.Object();
}

// Fills menu.Gui_Nama as its last step, so anything that reads that field has to run after this
// call.
void BuildNamePanel(SceneObject& canvas, game::SystemMainMenu& menu) {
    SceneObject& box = Modal(canvas, "Gui_Nama", {640, 420}, "Nama Pemain");
    SceneObject& panel = *box.Parent();
    auto& ganti = panel.AddComponent<game::CanvasGantiNama>();
    ganti.TeksNama = &kit::Label(box, "TeksNama", "", {{0.5f, 1.0f}, {0, -110}, {560, 50}}, 32);
    ganti.TeksNama->color = kKoin;

    Image& field =
        kit::Panel(box, "InputNama", {{0.5f, 0.5f}, {0, -10}, {520, 70}}, Color::Hex(0xF5F5F5));
    field.sprite = "rounded";
    auto& input = field.Object().AddComponent<InputField>();
    input.placeholder = "Ketik nama...";
    // Two labels lie over the same area, black for what is typed and grey for the hint. The hint's
    // wording is given twice, to the input and to its label, and should stay the same in both.
    Text& typed = kit::Label(field.Object(), "Teks", "", {{0.5f, 0.5f}, {}, {490, 60}}, 32,
                             TextAlignment::MiddleLeft);
    typed.color = Color::Black();
    Text& hint = kit::Label(field.Object(), "Placeholder", "Ketik nama...",
                            {{0.5f, 0.5f}, {}, {490, 60}}, 30, TextAlignment::MiddleLeft);
    hint.color = Color::Hex(0x8A939C);
    input.textLabel = &typed;
    input.placeholderLabel = &hint;
    ganti.InputNama = &input;

    // This button and the next have the same position and size, so they overlap whenever both are
    // active. Their order in ganti.Tombol below is save first, advert second.
    Button& simpan =
        Tombol(box, "Btn_SimpanNama", "Simpan", {{0.5f, 0.0f}, {-110, 70}, {260, 80}}, kMain);
    simpan.onClick.Add(&ganti, &game::CanvasGantiNama::btn_GantiNama);
    Button& iklan = Tombol(box, "Btn_GantiNamaIklan", "Ganti (Iklan)",
                           {{0.5f, 0.0f}, {-110, 70}, {260, 80}}, kIklan, 26);
    iklan.onClick.Add(&ganti, &game::CanvasGantiNama::GantiNamaBayar);
    ganti.Tombol = {&simpan.Object(), &iklan.Object()};
    auto& tutup = panel.AddComponent<game::UI_Control>();
    Button& close =
        Tombol(box, "Btn_TutupNama", "Tutup", {{0.5f, 0.0f}, {160, 70}, {200, 80}}, kBiasa);
    close.onClick.Add(&tutup, &game::UI_Control::close);

    auto& pop = box.AddComponent<game::AnimasiUI>();
    pop.DiriSendiri = true;
    pop.WaktuLamaAnimasi = 0.25f;
    pop.PilihanEase = 27;  // back out: a small overshoot
    panel.SetActive(false);
    menu.Gui_Nama = &panel;
}

// One row of the settings: a name, the value, and either -/+ or a single switch button.
Text& BarisPengaturan(SceneObject& box, game::Pengaturan& p, int row, const char* name,
                      const char* label, void (game::Pengaturan::*ubah)(int),
                      void (game::Pengaturan::*ganti)()) {
    // Rows are centred 62 units apart and are 52 high, which leaves a gap of 10. Row 0 lies 120
    // below the top of the box and row 6 lies 492 below it, in a box 600 high.
    const float y = -120.0f - 62.0f * static_cast<float>(row);
    kit::Label(box, std::string("Label") + name, label,
               {{0.0f, 1.0f}, {40, y}, {330, 52}, {0, 0.5f}}, 28, TextAlignment::MiddleLeft);
    Text& value =
        kit::Label(box, std::string("Teks") + name, "", {{0.0f, 1.0f}, {520, y}, {150, 52}}, 28);
    value.color = kKoin;
    // Exactly one of ubah and ganti must be given: ubah makes the pair of step buttons, and a null
    // ubah means ganti is bound without another check.
    if (ubah) {
        // The value spans 445 to 595 across the box, so minus ends at 442 and plus starts at 598.
        // The joined name is a temporary, which is enough because Widget copies it into a string.
        Button& minus = Tombol(box, (std::string("Btn_Kurang") + name).c_str(), "-",
                               {{0.0f, 1.0f}, {410, y}, {64, 52}}, kBiasa, 34);
        minus.onClick.Add(&p, ubah, -1);
        Button& plus = Tombol(box, (std::string("Btn_Tambah") + name).c_str(), "+",
                              {{0.0f, 1.0f}, {630, y}, {64, 52}}, kBiasa, 34);
        plus.onClick.Add(&p, ubah, 1);
    } else {
        Button& sw = Tombol(box, (std::string("Btn_Ganti") + name).c_str(), "Ganti",
                            {{0.0f, 1.0f}, {660, y}, {130, 52}}, kBiasa, 24);
        sw.onClick.Add(&p, ganti);
    }
    return value;
}

// Returns the cover rather than the box, since the caller shows and hides the whole panel through
// it.
SceneObject& BuildSettingsPanel(SceneObject& canvas) {
    SceneObject& box = Modal(canvas, "Gui_Pengaturan", {760, 600}, "Pengaturan");
    SceneObject& panel = *box.Parent();
    auto& p = panel.AddComponent<game::Pengaturan>();
    using P = game::Pengaturan;
    // Each row number must be used once, as it alone sets the row's height in the box. Rows 0 to 2
    // get step buttons and rows 3 to 6 a single switch button.
    p.TeksVolume = &BarisPengaturan(box, p, 0, "Volume", "Volume suara", &P::UbahVolume, nullptr);
    p.TeksUkuran = &BarisPengaturan(box, p, 1, "Ukuran", "Ukuran tombol", &P::UbahUkuran, nullptr);
    p.TeksTransparan =
        &BarisPengaturan(box, p, 2, "Transparan", "Kepekatan tombol", &P::UbahTransparan, nullptr);
    p.TeksKidal = &BarisPengaturan(box, p, 3, "Kidal", "Tangan kiri", nullptr, &P::GantiKidal);
    p.TeksBantuBidik =
        &BarisPengaturan(box, p, 4, "BantuBidik", "Bantuan bidik", nullptr, &P::GantiBantuBidik);
    p.TeksFps = &BarisPengaturan(box, p, 5, "Fps", "Batas FPS", nullptr, &P::GantiFps);
    p.TeksHemat = &BarisPengaturan(box, p, 6, "Hemat", "Hemat baterai", nullptr, &P::GantiHemat);
    auto& tutup = panel.AddComponent<game::UI_Control>();
    Tombol(box, "Btn_TutupPengaturan", "Tutup", {{0.5f, 0.0f}, {0, 50}, {240, 70}}, kBiasa)
        .onClick.Add(&tutup, &game::UI_Control::close);
    panel.SetActive(false);
    return panel;
}

void BuildMainMenu(World& w) {
    BuildSoundBank(w);
    SceneObject& cam = w.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();

    SceneObject& canvasObj = w.CreateObject("Canvas");
    auto& canvas = canvasObj.AddComponent<Canvas>();
    canvas.matchWidthOrHeight = 0.5f;
    kit::Cover(canvasObj, "Latar").AddComponent<Image>().color = kLatar;
    // A slow glow behind the title.
    Image& glow = kit::Panel(canvasObj, "Cahaya", {{0.5f, 0.78f}, {}, {900, 360}},
                             Color::Hex(0x2F7FD8, 0.35f));
    glow.sprite = "glow";
    auto& napas = glow.Object().AddComponent<game::AnimasiKostum>();
    napas.PilihanAnimasi = game::AnimasiKostum::Data::ScaleXY;
    napas.Animasi_Value = 0.12f;
    napas.Lama_Animasi = 2.4f;
    napas.PilihanEase = 4;  // sine in-out
    napas.PilihanLoop = 1;  // yoyo

    Text& judul = kit::Label(canvasObj, "Judul", "ARENA", {{0.5f, 0.80f}, {}, {700, 130}}, 96);
    judul.color = Color::White();

    // Created before the labels below because they are stored straight into its fields.
    auto& menu = w.CreateObject("SystemMainMenu").AddComponent<game::SystemMainMenu>();
    PlaceRemoteNumber(w);
    // One transition control is shared: three of the play buttons call it directly, and MainCepat
    // receives it for the fourth.
    game::UI_Control& transisi = BuildTransisi(w, false);

    // Top left: the player's name and its button; top right: the balances.
    Image& namaBox =
        kit::Panel(canvasObj, "KotakNama", {{0.0f, 1.0f}, {20, -20}, {460, 70}, {0, 1}}, kKotak);
    namaBox.sprite = "rounded";
    menu.TeksNamaPlayer =
        &kit::Label(namaBox.Object(), "TeksNamaPlayer", "",
                    {{0.0f, 0.5f}, {20, 0}, {290, 60}, {0, 0.5f}}, 30, TextAlignment::MiddleLeft);
    // Only created here; its press is bound once the name panel exists.
    Button& gantiNama = Tombol(namaBox.Object(), "Btn_GantiNama", "Ganti",
                               {{1.0f, 0.5f}, {-70, 0}, {120, 52}}, kBiasa, 24);
    // Offsets run from the top right corner. The coin spans -300 to -256 and its number starts at
    // -245; both are centred at -52 in height, the coin from -30 - 22 and the number from -24 -
    // 28. The gem row repeats this 62 lower.
    const Vector2 kanan{1.0f, 1.0f};
    kit::Panel(canvasObj, "IkonKoin", {kanan, {-300, -30}, {44, 44}, {0, 1}}, kKoin).sprite =
        "coin";
    menu.TeksDuit = &kit::Label(canvasObj, "TeksDuit", "0", {kanan, {-245, -24}, {200, 56}, {0, 1}},
                                34, TextAlignment::MiddleLeft);
    kit::Panel(canvasObj, "IkonGem", {kanan, {-300, -92}, {44, 44}, {0, 1}}, kGem).sprite = "gem";
    menu.TeksGem = &kit::Label(canvasObj, "TeksGem", "0", {kanan, {-245, -86}, {200, 56}, {0, 1}},
                               34, TextAlignment::MiddleLeft);

    // The play buttons pop in one after another.
    SceneObject& main = kit::Widget(canvasObj, "TombolMain", {{0.5f, 0.42f}, {}, {420, 380}});
    // The position in this table is the index used for tombol below, so a new or moved row means
    // changing the bindings too.
    const struct {
        const char* name;
        const char* label;
        Color color;
    } tombolMain[] = {
        {"Btn_MainSendiri", "Main Sendiri", kMain},
        {"Btn_MainOnline", "Main Online", kOnline},
        {"Btn_MainCepat", "Main Cepat", kCepat},
        {"Btn_TapArena", "Tap Arena", kTap},
    };
    Button* tombol[4] = {};
    // Button 0 is centred at -45 and button 3 at -330. Each is 80 high, so the gap is 15 and the
    // last one ends at -370, inside the holder's 380.
    for (int i = 0; i < 4; ++i)
        tombol[i] = &Tombol(main, tombolMain[i].name, tombolMain[i].label,
                            {{0.5f, 1.0f}, {0, -45.0f - 95.0f * float(i)}, {400, 80}},
                            tombolMain[i].color, 34);
    auto& cascade = main.AddComponent<game::AnimasiUI>();
    cascade.AutoAmbilChild = true;
    cascade.WaktuAnimasi = 0.08f;
    cascade.WaktuLamaAnimasi = 0.3f;
    cascade.PilihanEase = 27;

    // For each of these buttons the mode is added ahead of the scene change, so that the choice is
    // made before the menu is left. Only Main Online passes true. Button 2 is bound further down,
    // after MainCepat has its fields.
    tombol[0]->onClick.Add(&transisi, &game::UI_Control::SetOnlineSystem, false);
    tombol[0]->onClick.Add(&transisi, &game::UI_Control::Btn_Pindah, std::string(kGameOnlineScene));
    tombol[1]->onClick.Add(&transisi, &game::UI_Control::SetOnlineSystem, true);
    tombol[1]->onClick.Add(&transisi, &game::UI_Control::Btn_Pindah, std::string(kConnectScene));
    tombol[3]->onClick.Add(&transisi, &game::UI_Control::SetOnlineSystem, false);
    tombol[3]->onClick.Add(&transisi, &game::UI_Control::Btn_Pindah, std::string(kTapArenaScene));

    Text& status = kit::Label(canvasObj, "TeksStatus", "", {{0.5f, 0.0f}, {0, 40}, {900, 50}}, 30);
    status.color = kCepat;
    auto& cepat = main.AddComponent<game::MainCepat>();
    cepat.TeksStatus = &status;
    cepat.Transisi = &transisi;
    cepat.SceneLobby = kLobbyScene;
    cepat.SceneArena = kGameOnlineScene;
    tombol[2]->onClick.Add(&cepat, &game::MainCepat::Btn_MainCepat);

    // Left: sign-in and the skin; right: free coins, settings, rate, quit.
    SceneObject& kiri =
        kit::Widget(canvasObj, "Kiri", {{0.0f, 0.5f}, {40, -40}, {300, 360}, {0, 0.5f}});
    Tombol(kiri, "Btn_Login", "Masuk Akun", {{0.5f, 1.0f}, {0, -40}, {280, 72}}, kOnline, 28)
        .onClick.Add(&menu, &game::SystemMainMenu::CheckLogin);
    kit::Label(kiri, "LabelSkin", "Karakter", {{0.5f, 1.0f}, {0, -120}, {280, 40}}, 26);
    Image& drop = kit::Panel(kiri, "DropDownSkin", {{0.5f, 1.0f}, {0, -172}, {280, 60}},
                             Color::Hex(0xF5F5F5));
    drop.sprite = "rounded";
    auto& dropdown = drop.Object().AddComponent<Dropdown>();
    // Options follow Skins(), the same order the lobby uses, so an index means the same skin in
    // both places.
    for (const SkinDef& s : Skins()) dropdown.AddOption(std::string(s.name));
    Text& caption = kit::Label(drop.Object(), "Caption", "", {{0.5f, 0.5f}, {}, {260, 56}}, 28);
    caption.color = Color::Black();
    dropdown.captionText = &caption;
    dropdown.RefreshShownValue();
    kiri.AddComponent<game::PilihSkin>().DropDownSkin = &dropdown;

    SceneObject& kanan2 =
        kit::Widget(canvasObj, "Kanan", {{1.0f, 0.5f}, {-40, -40}, {300, 380}, {1, 0.5f}});
    auto& ui = kanan2.AddComponent<game::UI_Control>();
    // The 50 in the label is plain text and does not follow kKoinGratis, so change the two
    // together.
    Tombol(kanan2, "Btn_KoinGratis", "+50 Koin (Iklan)", {{0.5f, 1.0f}, {0, -40}, {280, 72}},
           kIklan, 26)
        .onClick.Add(&ui, &game::UI_Control::IklanGratisDuit, kKoinGratis);
    Button& pengaturan = Tombol(kanan2, "Btn_Pengaturan", "Pengaturan",
                                {{0.5f, 1.0f}, {0, -125}, {280, 72}}, kBiasa, 28);
    Tombol(kanan2, "Btn_Rate", "Beri Nilai", {{0.5f, 1.0f}, {0, -210}, {280, 72}}, kBiasa, 28)
        .onClick.Add(&ui, &game::UI_Control::Btn_Rate);
    Tombol(kanan2, "Btn_Keluar", "Keluar", {{0.5f, 1.0f}, {0, -295}, {280, 72}}, kMerah, 28)
        .onClick.Add(&ui, &game::UI_Control::Btn_ExitGame);

    // A failed sign-in says so for a few seconds; the menu's own state is the signed-in one.
    Image& gagal =
        kit::Panel(canvasObj, "InfoLoginGagal", {{0.5f, 0.0f}, {0, 100}, {560, 60}}, kMerah);
    gagal.sprite = "rounded";
    kit::Label(gagal.Object(), "Teks", "Gagal masuk akun", {{0.5f, 0.5f}, {}, {540, 56}}, 28);
    gagal.Object().AddComponent<game::UI_AutoClose>();
    gagal.Object().SetActive(false);
    // The callbacks copy this Ref instead of keeping a pointer, so a sign-in answer that arrives
    // when the notice is gone finds null and does nothing.
    Ref<SceneObject> infoGagal(&gagal.Object());
    menu.OnLoginFailed.Add([infoGagal] {
        if (SceneObject* o = infoGagal.Get()) o->SetActive(true);
    });
    menu.OnLoginSuccess.Add([infoGagal] {
        if (SceneObject* o = infoGagal.Get()) o->SetActive(false);
    });

    // The modal panels lie over everything else of the menu.
    BuildNamePanel(canvasObj, menu);
    // Gui_Nama is set by the call above, so this copy has to be taken after it for the button to
    // have a panel to open.
    Ref<SceneObject> namePanel = menu.Gui_Nama;
    gantiNama.onClick.Add([namePanel] {
        if (SceneObject* o = namePanel.Get()) o->SetActive(true);
    });
    SceneObject& settings = BuildSettingsPanel(canvasObj);
    Ref<SceneObject> settingsRef(&settings);
    pengaturan.onClick.Add([settingsRef] {
        if (SceneObject* o = settingsRef.Get()) o->SetActive(true);
    });

    // Back: the open panel closes; with none open the game quits.
    auto& kembali = w.CreateObject("TombolKembali").AddComponent<game::TombolKembali>();
    // These entries name the same panels that the buttons above open. A panel added to the menu
    // needs an entry here as well, or the back button will not know that it is open.
    kembali.Panels.push_back({menu.Gui_Nama, {}});
    kembali.Panels.push_back({settingsRef, {}});
    World* world = &w;
    // The lambda takes a copy of the pointer, and the world has to outlive it. Without AppServices
    // in the world, nothing happens.
    kembali.OnKembali.Add([world] {
        if (auto* app = world->GetSystem<app::AppServices>()) app->Quit();
    });
}

}  // namespace

// Passes the builder itself and does not call it, so the menu's objects are made when the world
// runs the scene.
void RegisterMainMenu(World& world) {
    world.RegisterScene(kMainMenuScene, BuildMainMenu);
}

}  // namespace arena::scenes
