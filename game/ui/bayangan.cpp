/*
 * Places a shadow disc under an object by a downward raycast, and bobs a model on a sine wave.
 * Both components record the scene's original size or height on the first frame and derive every
 * later value from it, so their changes do not add up from frame to frame.
 */
#include "game/ui/bayangan.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/math/quaternion.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace arena::game {

void Bayangan::OnFirstFrame() {
    if (SceneObject* disc = Disc.Get()) discSize_ = disc->LocalScale();
}

void Bayangan::OnAfterFrame() {
    SceneObject* disc = Disc.Get();
    if (!disc) return;
    // The ray starts 0.3 above the object's origin, so an origin resting on the ground still finds
    // it; the height below takes the 0.3 off again.
    const Vector3 from = Object().Position() + Vector3{0.0f, 0.3f, 0.0f};
    // Squared distance: moves up to 0.001 reuse the last result. lastFrom_ changes only with a new
    // cast, so slow drift adds up and is noticed.
    if (!known_ || (from - lastFrom_).SqrMagnitude() > 1e-6f) {
        known_ = true;
        lastFrom_ = from;
        ground_ = false;
        if (auto* physics = GetWorld().GetSystem<physics::PhysicsSystem>()) {
            physics::QueryFilter filter;
            filter.hitTriggers = false;  // pick-up volumes and sensors are no ground
            // Keeps the ray from hitting the object's own body.
            if (auto* rb = Object().GetComponent<Rigidbody>()) filter.ignore = rb->Body();
            if (auto hit = physics->Raycast(from, Vector3::Down(), Jarak, filter)) {
                ground_ = true;
                groundPoint_ = hit->point;
            }
        }
    }
    auto* mesh = disc->GetComponent<graphics::MeshRenderer>();
    if (mesh) {
        mesh->material.color = Warna;
        mesh->material.unlit = true;
        mesh->material.emission = 0.0f;
    }
    if (!ground_) {
        if (mesh) mesh->material.color.a = 0.0f;
        return;
    }
    // Higher up, the shadow is smaller and fainter, as under a sun high above.
    const float height = std::max(from.y - 0.3f - groundPoint_.y, 0.0f);
    // At height 3 the factor is 0.5; from 3.9 upwards it stays at 0.35.
    const float k = std::clamp(1.0f - height / 6.0f, 0.35f, 1.0f);
    // Lifted slightly so the disc does not flicker against the ground surface.
    disc->SetPosition(groundPoint_ + Vector3{0.0f, 0.02f, 0.0f});
    disc->SetRotation(Quaternion{});
    disc->SetLocalScale({discSize_.x * k, discSize_.y, discSize_.z * k});
    if (mesh) mesh->material.color.a = Gelap * k;
}

void Melayang::OnFirstFrame() {
    if (SceneObject* m = Model.Get()) baseY_ = m->LocalPosition().y;
}

void Melayang::OnFrame() {
    SceneObject* m = Model.Get();
    if (!m || Lama <= 0.0f) return;
    t_ = std::fmod(t_ + GetWorld().DeltaTime(), Lama);
    Vector3 p = m->LocalPosition();
    // One full sine turn per Lama: with the defaults, the model is 0.12 up after 0.4 s.
    p.y = baseY_ + Tinggi * std::sin(t_ / Lama * 6.2831853f);
    m->SetLocalPosition(p);
}

}  // namespace arena::game
