/*
 * Places impact marks through a ring of slots kept per world, and ages each mark until it fades
 * and is destroyed. Pasang either moves the mark in the next slot or creates one there; in both
 * cases Mulai restarts its age and alpha.
 */
#include "game/weapons/bekas_peluru.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/math/quaternion.h"

namespace arena::game {
namespace {
// Off the surface by this much, so the disc is never drawn into it.
constexpr float kAngkat = 0.006f;
}  // namespace

SceneObject* BekasPeluru::Pasang(World& world, std::string_view templateName, Vector3 titik,
                                 Vector3 normal) {
    // A normal shorter than about 0.0001 has no usable direction, so the mark then faces up.
    const Vector3 n = normal.SqrMagnitude() > 1e-8f ? normal.Normalized() : Vector3::Up();
    const Vector3 at = titik + n * kAngkat;
    const Quaternion turn = Quaternion::FromToRotation(Vector3::Up(), n);
    Cincin& ring = cincin_.In(world);
    Ref<SceneObject>& slot = ring.bekas[ring.berikut];
    // Wraps after the last slot: 23 is followed by 0.
    ring.berikut = (ring.berikut + 1) % kBatas;
    // The slots are taken in turn, so the one up next holds the oldest mark still showing.
    if (SceneObject* old = slot.Get(); old && !old->IsDestroyPending()) {
        old->SetPositionAndRotation(at, turn);
        // Moving a mark does not enable it again, so its age and alpha are restarted by hand.
        if (auto* mark = old->GetComponent<BekasPeluru>()) mark->Mulai();
        return old;
    }
    SceneObject* made = world.Instantiate(templateName, at, turn);
    slot = Ref<SceneObject>(made);
    return made;
}

std::size_t BekasPeluru::Hidup(World& world) {
    const Cincin& ring = cincin_.In(world);
    return static_cast<std::size_t>(
        std::count_if(ring.bekas.begin(), ring.bekas.end(), [](const Ref<SceneObject>& r) {
            const SceneObject* o = r.Get();
            return o && !o->IsDestroyPending();
        }));
}

void BekasPeluru::OnCreate() {
    // Taken once at creation, before any fading, because OnFrame overwrites the material's alpha.
    if (graphics::MeshRenderer* m = Gambar.Get()) alpha_ = m->material.color.a;
}

void BekasPeluru::OnEnable() {
    Mulai();
}

void BekasPeluru::Mulai() {
    umur_ = 0.0f;
    if (graphics::MeshRenderer* m = Gambar.Get()) m->material.color.a = alpha_;
}

void BekasPeluru::OnFrame() {
    umur_ += GetWorld().DeltaTime();
    // The share of alpha left. With Lama 4 and Pudar 1.5 it stays 1 until age 2.5 and is 0.5 at
    // 3.25. A Pudar of 0 avoids the division and shows the mark in full to its end.
    const float sisa = Pudar > 0.0f ? std::clamp((Lama - umur_) / Pudar, 0.0f, 1.0f) : 1.0f;
    if (graphics::MeshRenderer* m = Gambar.Get()) m->material.color.a = alpha_ * sisa;
    if (umur_ >= Lama) GetWorld().Destroy(Object());
}

}  // namespace arena::game
