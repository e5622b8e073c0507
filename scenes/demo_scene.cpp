/*
 * Registers a small demo scene in which a figure walks in a circle, or where the stick points, and
 * drops a marker every second. Registration only stores builders: the "Marker" and "Pop" templates
 * are used later, by the walker's routine and by the display's button. The scene builder makes the
 * floor, walker and camera first and the display last, because the display hands its stick to the
 * walker and aims its pop-up at it.
 */
#include "scenes/demo_scene.h"

#include <string>

#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/fx/floating_text.h"
#include "platform/fx/fx_system.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/virtual_joystick.h"
#include "scenes/kit/parts.h"
#include "scenes/kit/widgets.h"

namespace arena {
namespace {

using graphics::Primitive;
namespace kit = scenes::kit;

// Walks in a circle and drops a marker every second through a routine. The stick, when the
// scene has one, steers it instead.
class Walker : public Component {
public:
    float speed = 2.0f;
    float turnDegreesPerSecond = 45.0f;
    // Empty until BuildHud sets it. OnFrame looks at it anew each time, so it may be set after the
    // component is added.
    Ref<VirtualJoystick> stick;

protected:
    void OnFirstFrame() override {
        GetWorld().GetLog().Info("walker starts at " + Describe(Object().Position()));
        StartRoutine(DropMarkers());
    }
    void OnFrame() override {
        float dt = GetWorld().DeltaTime();
        Vector2 v = stick ? stick->Value() : Vector2{};
        // A missing stick and a stick at rest both give a zero vector and fall through to the
        // circle. The test also keeps a zero direction out of LookRotation.
        if (v.x != 0.0f || v.y != 0.0f) {
            // Stick up becomes world +z, away from the camera. The vector is not normalised, so
            // tilt sets the pace: length 1 gives 2 * 1.5 = 3 units a second, length 0.5 gives 1.5.
            Vector3 way{v.x, 0.0f, v.y};
            Object().SetRotation(Quaternion::LookRotation(way));
            Object().Translate(way * speed * 1.5f * dt);
            return;
        }
        // The turn is multiplied on the left, so it is about the world's up axis. At 45 degrees a
        // second a circle takes 8 seconds and 16 units of path, a radius of about 2.5. Turning
        // comes before moving, so the step follows the new heading.
        Object().SetRotation(Quaternion::AngleAxis(turnDegreesPerSecond * dt, Vector3::Up()) *
                             Object().Rotation());
        Object().Translate(Object().Forward() * speed * dt);
    }

private:
    // The loop has no end of its own; the wait at its top hands control back to the game and puts
    // the first marker one second after the start.
    Routine DropMarkers() {
        for (int i = 1;; ++i) {
            co_await Seconds(1.0);
            World& w = GetWorld();
            SceneObject* m = w.Instantiate("Marker", Object().Position());
            // A marker lives 2.5 seconds and a new one comes each second, so two or three are
            // present once the walk is under way. If none could be created, the log line and the
            // count still go on.
            if (m) w.Destroy(*m, 2.5f);
            w.GetLog().Info("marker " + std::to_string(i) + " at " + Describe(Object().Position()));
        }
    }
    static std::string Describe(Vector3 p) {
        char buf[64];
        // The size limit cuts off very long numbers instead of writing past the buffer.
        std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
        return buf;
    }
};

// A title, a bar, a stick for the walker and a button that flashes the screen and pops a
// number over the walker: one of each thing the window draws.
void BuildHud(World& w, SceneObject& walker) {
    SceneObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    kit::Label(canvas, "Title", "Demo", {{0, 1}, {170, -40}, {300, 50}}, 36,
               TextAlignment::MiddleLeft);
    SceneObject& bar =
        kit::Panel(canvas, "Bar", {{0, 1}, {170, -90}, {300, 24}}, Color::Hex(0x202830, 0.8f))
            .Object();
    auto& image = kit::Cover(bar, "BarFill").AddComponent<Image>();
    image.color = Color::Hex(0x4CD964);
    image.type = ImageType::Filled;
    // The fill amount works on an image of type Filled; 0.7 shows 210 of the bar's 300 units.
    image.SetFillAmount(0.7f);

    SceneObject& stickArea = kit::Widget(canvas, "Stick", {{0, 0}, {190, 190}, {260, 260}});
    stickArea.AddComponent<Image>("ring", Color(1, 1, 1, 0.35f));
    auto& stick = stickArea.AddComponent<VirtualJoystick>();
    // The walker must already carry its Walker component here; the scene builder adds it before
    // calling BuildHud.
    walker.GetComponent<Walker>()->stick = Ref<VirtualJoystick>(&stick);

    Button& button =
        kit::LabelledButton(canvas, "Flash", "Flash", {{1, 0}, {-140, 140}, {160, 160}},
                            Color::Hex(0xD64541, 0.9f), "circle", 28);
    Ref<SceneObject> target(&walker);
    // The walker is looked up at the click: if it is gone the screen still flashes, but no number
    // appears. The height of 2.2 puts the number above the name tag at 1.9.
    button.onClick.Add([&w, target] {
        HitFlash::Flash(w, Color(1.0f, 0.2f, 0.2f, 0.35f), 0.25f);
        if (SceneObject* o = target.Get())
            Popups::SpawnNumber(w, "Pop", o->Position() + Vector3{0, 2.2f, 0}, 10);
    });
}

}  // namespace

namespace scenes {

void RegisterDemoScene(World& world) {
    world.RegisterTemplate("Marker", [](SceneObject& root) {
        root.SetTag("Marker");
        kit::Shape(root, Primitive::Cylinder, {Color::Hex(0xffd23f), 0.4f}, {0.35f, 0.1f, 0.35f},
                   {0.0f, 0.1f, 0.0f}, "Marker");
        if (auto* tweens = root.GetWorld().GetSystem<tween::TweenSystem>()) {
            // The scale drops to zero only when there is a tween system to grow it back; otherwise
            // the marker simply appears at full size.
            root.SetLocalScale({0, 0, 0});
            tweens->ScaleTo(root, {1, 1, 1}, 0.4f).SetEase(27);  // back-out pop
        }
    });
    world.RegisterTemplate("Pop", [](SceneObject& root) {
        auto& t = root.AddComponent<FloatingText>();
        t.color = Color::Hex(0xFFE066);
        t.size = 0.6f;
        t.lifetime = 0.8f;
        t.riseSpeed = 1.5f;
    });
    world.RegisterScene("Demo", [](World& w) {
        SceneObject& floor = w.CreateObject("Floor");
        // This scale multiplies the shapes below. The slab becomes 20 units wide with its top
        // exactly at y = 0, where the walker stands; the rim becomes 20.8 wide, 0.4 past each
        // side, with its top at -0.04.
        floor.SetLocalScale({20, 1, 20});
        // A thin slab of the floor's size, and a darker rim under it.
        kit::Shape(floor, Primitive::Cube, Color::Hex(0x6f8a5a), {1.0f, 0.05f, 1.0f},
                   {0.0f, -0.025f, 0.0f});
        kit::Part(floor, "FloorRim", Primitive::Cube, Color::Hex(0x4b5d3d), {1.04f, 0.04f, 1.04f},
                  {0.0f, -0.06f, 0.0f}, "Rim");

        SceneObject& walker = w.CreateObject("Walker");
        walker.SetTag("Player");
        walker.AddComponent<Walker>();
        kit::Shape(walker, Primitive::Capsule, Color::Hex(0x2f6fd6), {0.8f, 0.5f, 0.8f},
                   {0.0f, 0.5f, 0.0f}, "Body");
        kit::Part(walker, "Head", Primitive::Sphere, Color::Hex(0xf0c8a0), {0.55f, 0.55f, 0.55f},
                  {0.0f, 1.3f, 0.0f}, "Skin");
        kit::Part(walker, "Nose", Primitive::Cube, Color::Hex(0xe0a070), {0.15f, 0.12f, 0.25f},
                  {0.0f, 1.3f, 0.3f}, "Skin");
        SceneObject& name = w.CreateObject("Name", &walker);
        name.SetLocalPosition({0.0f, 1.9f, 0.0f});
        name.AddComponent<Text3D>("Walker").size = 0.35f;

        SceneObject& camera = w.CreateObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.SetPosition({0.0f, 9.0f, -13.0f});
        // The position must be set first, since the view direction is taken from it: (0, 0, 1)
        // minus (0, 9, -13) is (0, -9, 14), about 33 degrees downward.
        camera.SetRotation(Quaternion::LookRotation(Vector3{0.0f, 0.0f, 1.0f} - camera.Position()));
        camera.AddComponent<Camera>().fieldOfView = 50.0f;

        BuildHud(w, walker);
    });
}

}  // namespace scenes
}  // namespace arena
