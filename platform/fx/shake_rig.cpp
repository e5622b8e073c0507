/*
 * Offsets a rig's local position by a decaying random jitter and puts it back afterwards. Shake
 * sets up or extends the shake, Tick writes a new offset from rest_ each frame, and Settle ends
 * it. Comparing the object's position with written_, the last one set here, tells whether
 * something else has moved the rig.
 */
#include "platform/fx/shake_rig.h"

#include <algorithm>
#include <vector>

#include "platform/core/world.h"

namespace arena {

void ShakeRig::Shake(float duration, float magnitude) {
    if (!IsActiveAndEnabled() || !(duration > 0.0f) || !(magnitude > 0.0f)) return;
    if (shaking_) {
        float left = duration_ - elapsed_;
        // Strength() and left both depend on the old duration_ and elapsed_, so they are read
        // before those change. Half way through a shake of 1 s at 0.4, Shake(0.3, 0.1) goes on
        // with magnitude 0.2 for 0.5 s.
        magnitude_ = std::max(Strength(), magnitude);
        duration_ = std::max(left, duration);
    } else {
        SceneObject& o = Object();
        rest_ = o.LocalPosition();
        written_ = rest_;
        jitter_.Seed(GetWorld().GetRandom().NextU32());
        magnitude_ = magnitude;
        duration_ = duration;
        shaking_ = true;
    }
    elapsed_ = 0.0f;
    MarkStarted();
}

void ShakeRig::ShakeAll(World& world, float duration, float magnitude) {
    FxSystem* s = detail::FindFxSystem(world, "ShakeRig");
    if (!s) return;
    // A shake comes with every killing hit: no list is gathered for it.
    s->ForEach<ShakeRig>(
        [&](ShakeRig& r) { r.Shake(duration, magnitude < 0.0f ? r.defaultMagnitude : magnitude); });
}

float ShakeRig::Strength() const {
    if (!shaking_ || duration_ <= 0.0f) return 0.0f;
    return magnitude_ * std::max(0.0f, 1.0f - elapsed_ / duration_);
}

void ShakeRig::Tick(float dt, float realDt) {
    if (!shaking_) return;
    SceneObject& o = Object();
    Vector3 now = o.LocalPosition();
    // A position other than the last one written came from elsewhere and becomes the new rest, so
    // the jitter is added around it.
    if (now != written_) rest_ = now;
    elapsed_ += useUnscaledTime ? realDt : dt;
    if (elapsed_ >= duration_ - kFxEndTolerance) {
        Settle();
        return;
    }
    float s = Strength();
    Vector3 j{jitter_.Range(-1.0f, 1.0f) * axes.x, jitter_.Range(-1.0f, 1.0f) * axes.y,
              jitter_.Range(-1.0f, 1.0f) * axes.z};
    written_ = rest_ + j * s;
    o.SetLocalPosition(written_);
}

void ShakeRig::Settle() {
    SceneObject& o = Object();
    // Only undo our own offset: a rig placed by someone else keeps that place.
    if (o.LocalPosition() == written_) o.SetLocalPosition(rest_);
    shaking_ = false;
    elapsed_ = duration_ = magnitude_ = 0.0f;
}

void ShakeRig::OnDisable() {
    // Settles before unregistering, since no later Tick would take the offset away.
    if (shaking_) Settle();
    FxComponent::OnDisable();
}

}  // namespace arena
