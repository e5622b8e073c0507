/*
 * Registers with a World the "Demo" scene and the "Marker" template it depends on. The scene's
 * walker moves itself in its frame callback, while a routine started on its first frame
 * instantiates markers by template name, so that name must match the one registered here.
 */
#include "apps/headless/demo_scene.h"

#include <string>

#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace arena {
namespace {

// Walks in a circle and drops a marker every second through a routine.
class Walker : public Component {
public:
    float speed = 2.0f;
    // With speed 2, a full circle takes 8 seconds and has a radius of about 2.55 units (2 / 0.785
    // radians per second).
    float turnDegreesPerSecond = 45.0f;

protected:
    void OnFirstFrame() override {
        GetWorld().GetLog().Info("walker starts at " + Describe(Object().Position()));
        StartRoutine(DropMarkers());
    }
    void OnFrame() override {
        float dt = GetWorld().DeltaTime();
        // The turn is applied before the move, so the step below follows the new heading.
        Object().SetRotation(Quaternion::AngleAxis(turnDegreesPerSecond * dt, Vector3::Up()) *
                             Object().Rotation());
        Object().Translate(Object().Forward() * speed * dt);
    }

private:
    Routine DropMarkers() {
        // The loop has no end of its own; it gives control back at each co_await.
        for (int i = 1;; ++i) {
            co_await Seconds(1.0);
            World& w = GetWorld();
            SceneObject* m = w.Instantiate("Marker", Object().Position());
            if (m) w.Destroy(*m, 2.5f);
            w.GetLog().Info("marker " + std::to_string(i) + " at " + Describe(Object().Position()));
        }
    }
    static std::string Describe(Vector3 p) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
        return buf;
    }
};

}  // namespace

void RegisterDemoScene(World& world) {
    world.RegisterTemplate("Marker", [](SceneObject& root) {
        root.SetTag("Marker");
        if (auto* tweens = root.GetWorld().GetSystem<tween::TweenSystem>()) {
            // Zeroed only when there is a tween system to grow it back; without one the marker
            // would stay invisible.
            root.SetLocalScale({0, 0, 0});
            tweens->ScaleTo(root, {1, 1, 1}, 0.4f).SetEase(27);  // back-out pop
        }
    });
    world.RegisterScene("Demo", [](World& w) {
        w.CreateObject("Floor").SetLocalScale({20, 1, 20});
        SceneObject& walker = w.CreateObject("Walker");
        walker.SetTag("Player");
        walker.AddComponent<Walker>();
    });
}

}  // namespace arena
