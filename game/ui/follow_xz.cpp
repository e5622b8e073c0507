/*
 * Moves its object toward the target by a share of the gap after each frame, at the height
 * recorded on the first frame.
 */
#include "game/ui/follow_xz.h"

#include "platform/core/world.h"
#include "platform/math/mathf.h"

namespace arena::game {

void FollowXZ::OnFirstFrame() {
    SaveY = Object().Position().y;
    if (SceneObject* player = GetWorld().FindWithTag("Player")) CharPos = Ref<SceneObject>(player);
}

void FollowXZ::OnAfterFrame() {
    SceneObject* target = CharPos.Get();
    if (!target) return;
    // Speed 5 at 0.02 s closes a tenth; the clamp prevents overshooting on long frames.
    float t = mathf::Clamp(FollowSpeed * GetWorld().DeltaTime(), 0.0f, 1.0f);
    Vector3 p = Object().Position();
    p = p + (target->Position() - p) * t;
    Object().SetPosition({p.x, SaveY, p.z});
}

}  // namespace arena::game
