/*
 * Builds the overlay that hides the screen before a scene change. The animator controller holds
 * the shared timing and curtain pose, while each overlay binds the controller's "WhereToMove"
 * event to its own UI_Control. The name "Tirai" in the pose and the event name must match those
 * used in BuildTransisi.
 */
#include "scenes/ui/transition.h"

#include <memory>

#include "game/ui/ui_control.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace arena::scenes {

namespace {
std::shared_ptr<const AnimatorController> TransisiController() {
    // Built on the first call and then shared; it holds no reference to a world or an object, so
    // it can outlive them.
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->AddState("idle", 1.0f, true);
        // The curtain grows from the top edge down over the screen; the window shows the pose.
        Pose tirai;
        tirai.tracks.push_back({"Tirai",
                                PoseChannel::LocalScale,
                                {{0.0f, {1.0f, 0.0f, 1.0f}}, {0.85f, {1.0f, 1.0f, 1.0f}}}});
        c->AddState("end", kLamaTransisi, false)
            .WithPose(std::move(tirai))
            .EventAtFraction(1.0f, "WhereToMove");
        return c;
    }();
    return controller;
}
}  // namespace

game::UI_Control& BuildTransisi(World& w, bool aktif) {
    SceneObject& o = w.CreateObject("Transisi");
    auto& canvas = o.AddComponent<Canvas>();
    canvas.sortingOrder = kUrutanTransisi;
    // At rest the curtain has no height: it neither shows nor takes touches.
    SceneObject& tirai = w.CreateObject("Tirai", &o);
    auto& rect = tirai.AddComponent<RectTransform>();
    rect.Stretch();
    // With the pivot on the top edge, scaling y from 0 to 1 extends the curtain downwards.
    rect.pivot = {0.5f, 1.0f};
    tirai.SetLocalScale({1.0f, 0.0f, 1.0f});
    Image& cover = tirai.AddComponent<Image>();
    cover.color = Color::Hex(0x0B0F14);
    cover.raycastTarget = true;
    auto& anim = o.AddComponent<Animator>(TransisiController());
    anim.useUnscaledTime = true;
    auto& control = o.AddComponent<game::UI_Control>();
    anim.BindEvent("WhereToMove", &control, &game::UI_Control::WhereToMove);
    // Deactivated last, once the components and the event binding are in place.
    if (!aktif) o.SetActive(false);
    return control;
}

}  // namespace arena::scenes
