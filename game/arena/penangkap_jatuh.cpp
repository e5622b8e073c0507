/*
 * Looks upward from the touched collider for a character first and then for an enemy, and ignores
 * anything else. Only a copy that RoomPath::Acts accepts moves or removes the body and raises its
 * own count.
 */
#include "game/arena/penangkap_jatuh.h"

#include "game/common/room_path.h"
#include "game/enemies/en_control_online.h"
#include "game/player/player_control.h"
#include "game/player/random_posisi_karakter.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_identity.h"
#include "platform/physics/collider.h"

namespace arena::game {

void PenangkapJatuh::OnTriggerEnter(Collider& other) {
    World& world = GetWorld();
    SceneObject& fallen = other.Object();
    // An object already waiting to be destroyed is not handled or counted again.
    if (fallen.IsDestroyPending()) return;
    if (PlayerControl* pc = fallen.GetComponentInParent<PlayerControl>()) {
        SceneObject& body = pc->Object();
        if (!RoomPath::Acts(world, pc->view.Get())) return;
        RandomPosisiKarakter* points = RandomPosisiKarakter::instance->Get();
        // Without spawn points the character is neither moved nor counted.
        if (!points) return;
        points->AcakPosisi(body);
        if (auto* rb = body.GetComponent<Rigidbody>()) {
            // Otherwise the speed of the fall would carry on from the new position.
            rb->SetVelocity({});
            rb->SetAngularVelocity({});
        }
        ++Tertangkap;
        return;
    }
    if (En_Control_Online* enemy = fallen.GetComponentInParent<En_Control_Online>()) {
        SceneObject& body = enemy->Object();
        if (!RoomPath::Acts(world, enemy->view.Get())) return;
        RoomPath::Destroy(world, body);
        ++Tertangkap;
    }
}

}  // namespace arena::game
