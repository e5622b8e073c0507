#include "game/tap_arena/en_control.h"

#include "game/tap_arena/designer_lists.h"
#include "game/tap_arena/game_system.h"
#include "game/ui/kumpulan_suara.h"
#include "platform/core/world.h"
#include "platform/fx/shake_rig.h"

namespace arena::game {

namespace {
constexpr float kDorongMundur = 20.0f;  // impulse against the enemy's facing
constexpr float kLempar = 30.0f;        // impulse up on the killing hit
constexpr float kLamaGetar = 0.2f;
constexpr float kLamaMati = 3.0f;
}  // namespace

void En_Control::OnCreate() {
    Karakter = Ref<SceneObject>(GetWorld().FindWithTag("Player"));
    if (!Anim3D) Anim3D = Ref<Animator>(Object().GetComponentInChildren<Animator>());
    rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    designer::Require(*this, "En_Control", "S_OnHit", S_OnHit.size());
    designer::Require(*this, "En_Control", "S_OnDead", S_OnDead.size());
    designer::Require(*this, "En_Control", "S_OnDestroy", S_OnDestroy.size());
}

void En_Control::OnFirstFrame() {
    if (Animator* a = Anim3D.Get()) a->Play("Jalan");
}

void En_Control::OnFrame() {
    SceneObject* target = Karakter.Get();
    NavAgent* nav = MusuhNav.Get();
    if (!target || !nav || IsDead) return;
    if (!GameSystem::IsGameActive.Get()) {
        nav->SetEnabled(false);  // stops where it stands
        return;
    }
    nav->SetEnabled(true);
    nav->SetDestination(target->Position());
}

void En_Control::Tersentuh(const RaycastHit& hit) {
    HP -= 1;
    KumpulanSuara::Play(SuaraHit());
    const Vector3 mundur =
        -kDorongMundur * (hit.object ? hit.object->Forward() : Object().Forward());
    Rigidbody* body = rb.Get();
    if (HP > 0) {
        if (body) body->AddForce(mundur, physics::ForceMode::Impulse);
        return;
    }
    // Every hit while dying repeats all of this; the first routine to end removes the enemy.
    IsDead = true;
    if (ClipPlayer* clip = Anim.Get()) clip->Play("putar");
    StartRoutine(Mati());
    if (NavAgent* nav = MusuhNav.Get()) {
        // Off at once: from now on only physics moves the body.
        nav->SetEnabled(false);
        GetWorld().Destroy(*nav);
    }
    ShakeRig::ShakeAll(GetWorld(), kLamaGetar);
    if (body) {
        body->AddForce(mundur, physics::ForceMode::Impulse);
        body->AddForce(kLempar * Object().Up(), physics::ForceMode::Impulse);
    }
    KumpulanSuara::Play(SuaraMati());
}

void En_Control::PanggilMati() {
    StartRoutine(Mati());
}

Routine En_Control::Mati() {
    co_await Seconds(kLamaMati);
    // Hits in the same frame start routines that end in the same frame: the first one pays,
    // removes the enemy, and the rest find it on its way out.
    if (Object().IsDestroyPending()) co_return;
    World& w = GetWorld();
    if (GameSystem* gs = GameSystem::instance.Get().Get()) {
        gs->TambahScore(Score);
        gs->SetTeks();
        if (gs->Partikel.size() > 1)
            w.Instantiate(gs->Partikel[1], Object().Position(), Quaternion::Identity());
    }
    w.Destroy(Object());
    KumpulanSuara::Play(SuaraHancur());
}

void En_Control::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Player") || Object().IsDestroyPending()) return;
    GetWorld().Destroy(Object());
    GameSystem* gs = GameSystem::instance.Get().Get();
    if (gs && !gs->IsKebal) gs->GameSelesai();
}

audio::ClipPtr En_Control::Acak(const ClipList& clips) {
    return designer::PickClip(GetWorld(), clips);
}
audio::ClipPtr En_Control::SuaraHit() {
    return Acak(S_OnHit);
}
audio::ClipPtr En_Control::SuaraMati() {
    return Acak(S_OnDead);
}
audio::ClipPtr En_Control::SuaraHancur() {
    return Acak(S_OnDestroy);
}

void En_Control::WriteFields(FieldWriter& out) const {
    out.Field("HP", HP);
    out.Field("IsDead", IsDead);
    out.Field("Score", Score);
    out.Field("walking", MusuhNav.Get() != nullptr && MusuhNav->IsActiveAndEnabled());
}

}  // namespace arena::game
