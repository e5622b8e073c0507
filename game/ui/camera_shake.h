#pragma once

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena::game {

// Fires the camera rig's shake animation; what the shake looks like is the rig's scene data.
class CameraShake : public Component {
public:
    Ref<Animator> CamerShakeAnimator;

    void ShakeCamera();
};

}  // namespace arena::game
