/*
 * Schedules the object's removal on its first frame and, on a collision, destroys its box collider
 * and the rigid body cached in that frame.
 */
#include "game/weapons/l_auto_destroy.h"

#include "platform/core/world.h"

namespace arena::game {

void L_AutoDestroy::OnFirstFrame() {
    rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    GetWorld().Destroy(Object(), CustomTime);
}

void L_AutoDestroy::OnCollisionEnter(const Collision&) {
    World& world = GetWorld();
    if (auto* box = GetComponent<BoxCollider>()) world.Destroy(*box);
    if (Rigidbody* body = rb.Get()) world.Destroy(*body);
}

}  // namespace arena::game
