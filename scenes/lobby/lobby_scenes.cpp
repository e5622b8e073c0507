/*
 * Registers the connecting scene and the room-joining scene and builds the connection notice they
 * share. Both scenes follow one path: ScreenCanvas makes the camera and backdrop, the scene adds
 * its status label and the component that does the work, and BuildPenjagaKoneksi comes last. The
 * notice starts hidden, and a guard component outside it holds pointers to its panel and text.
 */
#include "scenes/lobby/lobby_scenes.h"

#include "game/lobby/connect_to_server.h"
#include "game/lobby/join_room.h"
#include "game/lobby/penjaga_koneksi.h"
#include "game/ui/pilih_skin.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/kit/widgets.h"
#include "scenes/menu/main_menu.h"
#include "scenes/skins.h"

namespace arena::scenes {
namespace {

// Leaves a camera tagged MainCamera in the world and returns only the canvas, with the backdrop as
// its first child so that later widgets come after it.
SceneObject& ScreenCanvas(World& w) {
    SceneObject& cam = w.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    SceneObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    kit::Cover(canvas, "Background").AddComponent<Image>().color = Color::Hex(0x1E2A38);
    return canvas;
}

}  // namespace

game::PenjagaKoneksi& BuildPenjagaKoneksi(SceneObject& canvas, float batasTunggu,
                                          const char* tombol) {
    World& w = canvas.GetWorld();
    SceneObject& panel = kit::Cover(canvas, "PanelKoneksi");
    Image& dim = panel.AddComponent<Image>();
    dim.color = Color::Hex(0x0B1118, 0.88f);
    dim.raycastTarget = true;  // nothing under the notice takes a touch
    kit::Panel(panel, "Kotak", {{0.5f, 0.5f}, {}, {760, 320}}, Color::Hex(0x2B3440)).sprite =
        "rounded";
    Text& pesan = kit::Label(panel, "TeksPesan", "", {{0.5f, 0.5f}, {0, 60}, {700, 120}}, 36);
    // The guard gets an object of its own: the panel is switched off below, and the guard must not
    // go inactive with the notice it opens.
    auto& guard = w.CreateObject("PenjagaKoneksi").AddComponent<game::PenjagaKoneksi>();
    guard.Panel = &panel;
    guard.TeksPesan = &pesan;
    guard.BatasTunggu = batasTunggu;
    guard.SceneMenu = kMainMenuScene;
    kit::LabelledButton(panel, "Btn_KeMenu", tombol, {{0.5f, 0.5f}, {0, -80}, {340, 84}},
                        Color::Hex(0x5B6B7C), "rounded", 34)
        .onClick.Add(&guard, &game::PenjagaKoneksi::Btn_KeMenu);
    // Switched off last, once the text and button are wired to the guard.
    panel.SetActive(false);
    return guard;
}

void RegisterLobbyScenes(World& world) {
    world.RegisterScene(kConnectScene, [](World& w) {
        SceneObject& canvas = ScreenCanvas(w);
        kit::Label(canvas, "TeksStatus", "Connecting...", {{0.5f, 0.5f}, {}, {600, 80}}, 40);
        w.CreateObject("ConnectToServer").AddComponent<game::ConnectToServer>();
        // Built last, so the full-screen cover follows the other widgets under the canvas.
        BuildPenjagaKoneksi(canvas, kBatasTungguKoneksi, "Back to menu");
    });
    world.RegisterScene(kLobbyScene, [](World& w) {
        SceneObject& canvas = ScreenCanvas(w);
        kit::Label(canvas, "TeksStatus", "Finding a room...", {{0.5f, 0.65f}, {}, {700, 80}}, 40);
        SceneObject& drop =
            kit::Panel(canvas, "DropDownSkin", {{0.5f, 0.4f}, {}, {320, 60}}, Color::Hex(0xF5F5F5))
                .Object();
        auto& dropdown = drop.AddComponent<Dropdown>();
        // Options go in the order of Skins(), so option 2 is the third skin.
        for (const SkinDef& s : Skins()) dropdown.AddOption(std::string(s.name));
        Text& caption = kit::Label(drop, "Caption", "", {{0.5f, 0.5f}, {}, {300, 60}}, 28);
        caption.color = Color::Black();
        dropdown.captionText = &caption;
        // The caption starts empty, so the refresh has to come after the options and captionText
        // are set.
        dropdown.RefreshShownValue();
        // The skin chosen in the menu is the one the join stores again.
        drop.AddComponent<game::PilihSkin>().DropDownSkin = &dropdown;
        auto& join = w.CreateObject("JoinRoom").AddComponent<game::JoinRoom>();
        join.DropDownSkin = &dropdown;
        BuildPenjagaKoneksi(canvas, kBatasTungguKoneksi, "Back to menu");
    });
}

}  // namespace arena::scenes
