/*
 * Turns its object to the main camera's position every frame while lookToCamera is set; the camera
 * is looked up once, on the first frame.
 */
#include "game/ui/hadap_player.h"

#include "platform/camera/camera.h"
#include "platform/core/world.h"

namespace arena::game {

void HadapPlayer::OnFirstFrame() {
    if (Camera* cam = Camera::Main(GetWorld())) cameraMain = Ref<SceneObject>(&cam->Object());
}

void HadapPlayer::OnFrame() {
    SceneObject* cam = cameraMain.Get();
    if (!lookToCamera || !cam) return;
    Object().LookAt(cam->Position(), Vector3::Up());
    // Roll is cleared after LookAt, which sets the whole rotation.
    Vector3 e = Object().LocalEulerAngles();
    Object().SetLocalEulerAngles({e.x, e.y, 0.0f});
}

}  // namespace arena::game
