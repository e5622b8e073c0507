/*
 * Paces an enemy's blows: each frame runs down a pause, and once that is over and the sensor
 * reports a target, the enemy turns, swings and starts a new pause.
 */
#include "game/enemies/pemicu_serangan.h"

#include "game/enemies/en_control_online.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/sensors/range_sensor.h"

namespace arena::game {

void PemicuSerangan::Pukul(bool buka) {
    const En_Control_Online* musuh = Musuh.Get();
    // Closing works whatever the enemy's state; opening needs a living one.
    if (SceneObject* area = AreaSerangan.Get()) area->SetActive(buka && musuh && !musuh->IsDead);
}

void PemicuSerangan::OnFrame() {
    En_Control_Online* musuh = Musuh.Get();
    if (!musuh) return;
    if (musuh->IsDead) {
        // A body that falls mid-swing hurts nobody.
        if (SceneObject* area = AreaSerangan.Get(); area && area->ActiveSelf())
            area->SetActive(false);
        return;
    }
    jeda_ -= GetWorld().DeltaTime();
    if (!musuh->Acts() || jeda_ > 0.0f) return;
    RangeSensor* sensor = musuh->SensorATK.Get();
    Animator* anim = musuh->Anim3D.Get();
    SceneObject* target = sensor ? sensor->Nearest() : nullptr;
    if (!target || !anim) return;
    SceneObject& self = musuh->Object();
    Vector3 to = target->Position() - self.Position();
    to.y = 0.0f;
    // Only the horizontal direction counts, and a target within 0.01 units of it gives none to
    // look along, so the enemy keeps its rotation.
    if (to.SqrMagnitude() > 1e-4f) self.SetRotation(Quaternion::LookRotation(to));
    anim->SetTrigger("Serang");
    jeda_ = JedaSerang;
}

}  // namespace arena::game
