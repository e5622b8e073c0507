/*
 * Sets the shake trigger on the animator, if one is referenced.
 */
#include "game/ui/camera_shake.h"

namespace arena::game {

void CameraShake::ShakeCamera() {
    if (Animator* a = CamerShakeAnimator.Get()) a->SetTrigger("CameraShakeTrigger");
}

}  // namespace arena::game
