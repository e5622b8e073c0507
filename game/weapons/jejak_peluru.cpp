#include "game/weapons/jejak_peluru.h"

#include <algorithm>
#include <vector>

#include "game/common/room_path.h"
#include "game/player/player_control.h"
#include "game/weapons/bekas_peluru.h"
#include "platform/core/world.h"
#include "platform/fx/fx_system.h"
#include "platform/math/quaternion.h"
#include "platform/net/engine/network_identity.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace arena::game {
namespace {
// The streak is not drawn shorter than this.
constexpr float kGarisTerpendek = 0.05f;
// Things that move (characters, enemies) are looked through: the mark belongs on what stays.
// Past this many of them the line is taken as landing nowhere.
constexpr int kTembusPaling = 8;
// Farther than this from where its round was made, a shooter is taken as moved on (a respawn).
constexpr float kJauhPenembak = 2.5f;
}  // namespace

void JejakPeluru::OnEnable() {
    // The pose the round was created with: the muzzle and the way it was fired.
    asal_ = Object().Position();
    arah_ = Object().Forward();
    asalGaris_ = asal_;
    arahGaris_ = arah_;
    moncong_ = {};
    umur_ = 0.0f;
    jatuh_ = false;
    berbekas_ = false;
    jarak_ = Jangkauan;
    if (SceneObject* g = Garis.Get()) g->SetActive(false);
    // Shown already in the frame the round is made, where it still sits at the muzzle.
    if (SceneObject* k = Kilat.Get()) {
        k->SetActive(LamaKilat > 0.0f);
        k->SetPositionAndRotation(asal_, Object().Rotation());
    }
}

void JejakPeluru::OnFirstFrame() {
    CariTitikJatuh();
    jarakGaris_ = jarak_;
    IkutiPenembak();
}

void JejakPeluru::IkutiPenembak() {
    const auto* id = GetComponent<net::NetworkIdentity>();
    if (!id || RoomPath::Acts(GetWorld(), id)) return;
    // One list for every round of this thread: looking for the shooter allocates nothing.
    static thread_local std::vector<PlayerControl*> pemain;
    pemain.clear();
    GetWorld().FindObjectsOfType(pemain);
    for (PlayerControl* p : pemain) {
        const net::NetworkIdentity* v = p->view.Get();
        SceneObject* m = p->TempatSpawn.Get();
        if (!v || !m || v->Owner() != id->Owner()) continue;
        const Vector3 tampak = m->Position();
        // A shooter shown far from where it fired (a respawn on the way) keeps the true line.
        if ((tampak - asal_).SqrMagnitude() > kJauhPenembak * kJauhPenembak) return;
        const Vector3 ujung = asal_ + arah_ * jarak_;
        const Vector3 garis = ujung - tampak;
        const float panjang = garis.Magnitude();
        if (panjang < kGarisTerpendek) return;
        moncong_ = Ref<SceneObject>(m);
        asalGaris_ = tampak;
        arahGaris_ = garis / panjang;
        jarakGaris_ = panjang;
        return;
    }
}

void JejakPeluru::CariTitikJatuh() {
    auto* physics = GetWorld().GetSystem<physics::PhysicsSystem>();
    if (!physics) return;
    physics::QueryFilter filter;
    filter.hitTriggers = false;
    if (auto* body = GetComponent<Rigidbody>()) filter.ignore = body->Body();
    // Rounds on a layer of their own are looked through without a second cast each (a burst
    // is a line of them).
    if (const int lapisan = Object().Layer(); lapisan > 0 && lapisan < physics::kLayerCount)
        filter.layerMask &= ~(1u << static_cast<unsigned>(lapisan));
    float dari = 0.0f;
    for (int i = 0; i < kTembusPaling && dari < Jangkauan; ++i) {
        auto hit = physics->Raycast(asal_ + arah_ * dari, arah_, Jangkauan - dari, filter);
        if (!hit || !hit->object) return;
        if (!hit->object->GetComponentInParent<Rigidbody>()) {
            jatuh_ = true;
            jarak_ = dari + hit->distance;
            titik_ = hit->point;
            normal_ = hit->normal;
            return;
        }
        dari += hit->distance + 0.05f;
    }
}

void JejakPeluru::OnAfterFrame() {
    umur_ += GetWorld().DeltaTime();
    // The flash stays at the muzzle while the round flies on, and goes out after its moment.
    if (SceneObject* k = Kilat.Get(); k && k->ActiveSelf()) {
        if (umur_ + kFxEndTolerance >= LamaKilat) {
            k->SetActive(false);
        } else {
            const SceneObject* m = moncong_.Get();
            k->SetPositionAndRotation(m ? m->Position() : asal_,
                                      Quaternion::LookRotation(arahGaris_));
        }
    }
    const float kepala = std::min(umur_ * Kecepatan, jarakGaris_);
    // Once the round is there, the tail runs on into the landing and the streak is gone.
    const float ekor = std::clamp(umur_ * Kecepatan - Panjang, 0.0f, jarakGaris_);
    if (SceneObject* g = Garis.Get()) {
        const float panjang = kepala - ekor;
        const bool tampak = panjang > kGarisTerpendek;
        if (g->ActiveSelf() != tampak) g->SetActive(tampak);
        if (tampak) {
            g->SetPositionAndRotation(asalGaris_ + arahGaris_ * ((kepala + ekor) * 0.5f),
                                      Quaternion::LookRotation(arahGaris_));
            g->SetLocalScale({1.0f, 1.0f, panjang});
        }
    }
    if (jatuh_ && !berbekas_ && umur_ * Kecepatan >= jarak_ && !Object().IsDestroyPending()) {
        berbekas_ = true;
        if (!Bekas.empty()) BekasPeluru::Pasang(GetWorld(), Bekas, titik_, normal_);
    }
}

}  // namespace arena::game
