#include "game/weapons/jejak_peluru.h"

#include <algorithm>

#include "game/weapons/bekas_peluru.h"
#include "platform/core/world.h"
#include "platform/fx/fx_system.h"
#include "platform/math/quaternion.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace arena::game {
namespace {
// The streak is not drawn shorter than this.
constexpr float kGarisTerpendek = 0.05f;
// Things that move (characters, enemies) are looked through: the mark belongs on what stays.
// Past this many of them the line is taken as landing nowhere.
constexpr int kTembusPaling = 8;
}  // namespace

void JejakPeluru::OnEnable() {
    // The pose the round was created with: the muzzle and the way it was fired.
    asal_ = Object().Position();
    arah_ = Object().Forward();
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
        if (umur_ + kFxEndTolerance >= LamaKilat)
            k->SetActive(false);
        else
            k->SetPositionAndRotation(asal_, Quaternion::LookRotation(arah_));
    }
    const float kepala = std::min(umur_ * Kecepatan, jarak_);
    // Once the round is there, the tail runs on into the landing and the streak is gone.
    const float ekor = std::clamp(umur_ * Kecepatan - Panjang, 0.0f, jarak_);
    if (SceneObject* g = Garis.Get()) {
        const float panjang = kepala - ekor;
        const bool tampak = panjang > kGarisTerpendek;
        if (g->ActiveSelf() != tampak) g->SetActive(tampak);
        if (tampak) {
            g->SetPositionAndRotation(asal_ + arah_ * ((kepala + ekor) * 0.5f),
                                      Quaternion::LookRotation(arah_));
            g->SetLocalScale({1.0f, 1.0f, panjang});
        }
    }
    if (jatuh_ && !berbekas_ && umur_ * Kecepatan >= jarak_ && !Object().IsDestroyPending()) {
        berbekas_ = true;
        if (!Bekas.empty()) BekasPeluru::Pasang(GetWorld(), Bekas, titik_, normal_);
    }
}

}  // namespace arena::game
