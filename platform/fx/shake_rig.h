#pragma once

#include "platform/fx/fx_system.h"
#include "platform/math/vector.h"
#include "platform/random/random.h"

namespace arena {

// Shakes the object it sits on, the camera's parent: its local position gets a jitter that
// decays linearly to nothing over the shake, then returns to the exact rest position. The
// jitter comes from a source seeded by one draw from the world's random source per shake, so a
// run is reproducible and the shake takes nothing else from the world's sequence. Another
// object placing the rig during a shake moves its rest position there.
class ShakeRig : public FxComponent {
public:
    float defaultMagnitude = 0.1f;  // for ShakeAll without a magnitude
    Vector3 axes = Vector3::One();  // scales the jitter on each local axis
    // A shake runs on real time so that pausing the game does not leave the camera offset.
    bool useUnscaledTime = true;

    // An overlapping shake takes the longer of the remaining and the new duration and the
    // stronger of the current and the new magnitude. Ignored while the rig is not live, or for
    // a duration or magnitude of 0 or less.
    void Shake(float duration, float magnitude);
    // Every live rig of the world; a magnitude below 0 means each rig's default.
    static void ShakeAll(World& world, float duration, float magnitude = -1.0f);

    bool IsShaking() const { return shaking_; }
    // The current jitter size (magnitude decayed so far), 0 when still.
    float Strength() const;
    Vector3 RestPosition() const { return rest_; }

protected:
    void OnDisable() override;

private:
    void Tick(float dt, float realDt) override;
    const char* KindName() const override { return "ShakeRig"; }
    void Settle();

    Random jitter_;
    bool shaking_ = false;
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
    float magnitude_ = 0.0f;
    Vector3 rest_;
    Vector3 written_;
};

}  // namespace arena
