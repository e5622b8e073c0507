#include "game/player/player_animation_event.h"

#include "game/common/room_path.h"
#include "game/player/player_control.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"

namespace arena::game {

audio::ClipPtr SuaraSerangan::RandomClip() const {
    if (Clip.empty()) return nullptr;
    World* w = World::Current();
    const int i = w ? w->GetRandom().PickExcludingLast(static_cast<int>(Clip.size())) : 0;
    return Clip[static_cast<std::size_t>(i)];
}

void PlayerAnimationEvent::OnFirstFrame() {
    view = Ref<net::NetworkIdentity>(GetComponent<net::NetworkIdentity>());
}

void PlayerAnimationEvent::PlayAnim(int id) {
    PlayAnimFunction(id);
    if (id < 0 || static_cast<std::size_t>(id) >= SpawnClip.size()) return;
    // Every copy makes the sound, also those whose owner made the effect.
    if (PlayerControl* pc = GetComponent<PlayerControl>())
        if (audio::AudioSource* s = pc->source.Get()) {
            if (audio::ClipPtr clip = SpawnClip[std::size_t(id)].RandomClip()) s->PlayOneShot(clip);
        }
}

void PlayerAnimationEvent::PlayAnimFunction(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= SpawnObject.size()) return;
    World& world = GetWorld();
    const Vector3 at = Object().Position();
    // The owner's copy makes the effect for the room; the others get it from there.
    if (!RoomPath::Acts(world, view.Get())) return;
    SceneObject* made =
        RoomPath::Create(world, SpawnObject[std::size_t(id)], at, Quaternion::Identity());
    if (made && static_cast<std::size_t>(id) < SpawnPos.size())
        if (SceneObject* anchor = SpawnPos[std::size_t(id)].Get()) {
            // Through the anchor so the effect takes its exact pose, then loose so that it stays
            // where the blow landed.
            made->SetParent(anchor);
            made->SetLocalPosition({});
            made->SetLocalEulerAngles({});
            made->SetParent(nullptr);
        }
    if (Animator* a = GetComponent<Animator>()) a->ResetTrigger("Attack");
}

}  // namespace arena::game
