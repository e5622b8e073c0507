#include "scenes/lobby/lobby_scenes.h"

#include "game/lobby/connect_to_server.h"
#include "game/lobby/join_room.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/skins.h"

namespace arena::scenes {
namespace {

SceneObject& ScreenCanvas(World& w) {
    SceneObject& cam = w.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    SceneObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    SceneObject& bg = w.CreateObject("Background", &canvas);
    bg.AddComponent<RectTransform>().Stretch();
    bg.AddComponent<Image>().color = Color::Hex(0x1E2A38);
    return canvas;
}

Text& Label(World& w, SceneObject& parent, const char* name, const char* text, Vector2 anchor,
            Vector2 size, int fontSize) {
    SceneObject& o = w.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Place(anchor, {0, 0}, size);
    Text& t = o.AddComponent<Text>(text);
    t.fontSize = fontSize;
    t.color = Color::White();
    t.alignment = TextAlignment::MiddleCenter;
    return t;
}

}  // namespace

void RegisterLobbyScenes(World& world) {
    world.RegisterScene(kConnectScene, [](World& w) {
        SceneObject& canvas = ScreenCanvas(w);
        Label(w, canvas, "TeksStatus", "Connecting...", {0.5f, 0.5f}, {600, 80}, 40);
        w.CreateObject("ConnectToServer").AddComponent<game::ConnectToServer>();
    });
    world.RegisterScene(kLobbyScene, [](World& w) {
        SceneObject& canvas = ScreenCanvas(w);
        Label(w, canvas, "TeksStatus", "Finding a room...", {0.5f, 0.65f}, {700, 80}, 40);
        SceneObject& drop = w.CreateObject("DropDownSkin", &canvas);
        drop.AddComponent<RectTransform>().Place({0.5f, 0.4f}, {0, 0}, {320, 60});
        drop.AddComponent<Image>().color = Color::Hex(0xF5F5F5);
        auto& dropdown = drop.AddComponent<Dropdown>();
        for (const SkinDef& s : Skins()) dropdown.AddOption(std::string(s.name));
        Text& caption = Label(w, drop, "Caption", "", {0.5f, 0.5f}, {300, 60}, 28);
        caption.color = Color::Black();
        dropdown.captionText = &caption;
        dropdown.RefreshShownValue();
        auto& join = w.CreateObject("JoinRoom").AddComponent<game::JoinRoom>();
        join.DropDownSkin = &dropdown;
    });
}

}  // namespace arena::scenes
