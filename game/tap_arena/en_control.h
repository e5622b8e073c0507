#pragma once

#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/recycled_memory.h"
#include "platform/core/ref.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace arena::game {

// A tap arena enemy: walks to the spot tagged "Player", takes a hit point per touch and is
// knocked back; at zero it is thrown back and up, spins, and vanishes 3 s later paying its
// score. Reaching the spot ends the game.
class En_Control : public Component {
public:
    Ref<NavAgent> MusuhNav;
    Ref<SceneObject> Karakter;
    Ref<Animator> Anim3D;
    Ref<ClipPlayer> Anim;
    bool IsDead = false;
    int HP = 1;
    float Score = 100.0f;
    // Each copy fills its own lists and copies come and go all game: recycled blocks.
    using ClipList = std::vector<audio::ClipPtr, RecyclingAllocator<audio::ClipPtr>>;
    ClipList S_OnHit;
    ClipList S_OnDead;
    ClipList S_OnDestroy;

    void Tersentuh(const RaycastHit& hit);
    void PanggilMati();
    audio::ClipPtr SuaraHit();
    audio::ClipPtr SuaraMati();
    audio::ClipPtr SuaraHancur();

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine Mati();
    audio::ClipPtr Acak(const ClipList& clips);

    Ref<Rigidbody> rb;
};

}  // namespace arena::game
