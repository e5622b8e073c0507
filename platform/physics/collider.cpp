/*
 * Hands colliders and rigid bodies to the world's PhysicsSystem and reaches the simulated bodies
 * on their behalf. Enabling a collider only registers it; its body appears at the next flush, when
 * the system reads the local shape and scales it. The Rigidbody calls flush first and then go
 * through the body of `shape_`, so they work right after enabling; without a system, reads give
 * zero and writes reach no body. A body is made static or moving at creation, so enabling or
 * disabling a rigid body registers its object's colliders again.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"

namespace arena {
namespace {

physics::PhysicsSystem* SystemOf(const Component& c) {
    return c.GetWorld().GetSystem<physics::PhysicsSystem>();
}

}  // namespace

// --- Collider ------------------------------------------------------------------------------

Rigidbody* Collider::AttachedRigidbody() const {
    return rigidbody_.Get();
}

SceneObject* Collider::ReportTarget() const {
    Rigidbody* rb = rigidbody_.Get();
    // Null for a rigid body on the collider's own object, whose components already hear the
    // contact; returning it would deliver each call twice.
    return rb && &rb->Object() != &Object() ? &rb->Object() : nullptr;
}

void Collider::OnEnable() {
    if (auto* s = SystemOf(*this)) s->Register(*this);
}

void Collider::OnDisable() {
    if (auto* s = SystemOf(*this)) s->Unregister(*this);
}

physics::ShapeDef BoxCollider::LocalShape() const {
    return physics::ShapeDef::Box(size * 0.5f, center);
}

physics::ShapeDef SphereCollider::LocalShape() const {
    return physics::ShapeDef::Sphere(radius, center);
}

physics::ShapeDef CapsuleCollider::LocalShape() const {
    // The world refuses a capsule shorter than two radii, so radius 0.5 with height 0.6 is passed
    // on as height 1.
    return physics::ShapeDef::Capsule(radius, std::max(height, 2.0f * radius), center);
}

// --- Rigidbody -----------------------------------------------------------------------------

physics::PhysicsWorld* Rigidbody::Sim() const {
    auto* s = SystemOf(*this);
    if (!s) return nullptr;
    s->Flush();
    return &s->Sim();
}

physics::BodyId Rigidbody::Body() const {
    if (auto* s = SystemOf(*this)) s->Flush();
    Collider* c = shape_.Get();
    return c ? c->body_ : physics::BodyId{};
}

Vector3 Rigidbody::Velocity() const {
    auto* sim = Sim();
    return sim ? sim->LinearVelocity(Body()) : Vector3{};
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (auto* sim = Sim()) sim->SetLinearVelocity(Body(), v);
}

Vector3 Rigidbody::AngularVelocity() const {
    auto* sim = Sim();
    return sim ? sim->AngularVelocity(Body()) : Vector3{};
}

void Rigidbody::SetAngularVelocity(Vector3 dps) {
    if (auto* sim = Sim()) sim->SetAngularVelocity(Body(), dps);
}

void Rigidbody::AddForce(Vector3 force, physics::ForceMode mode) {
    if (auto* sim = Sim()) sim->AddForce(Body(), force, mode);
}

void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (auto* sim = Sim()) sim->SetKinematic(Body(), kinematic);
}

void Rigidbody::OnEnable() {
    // Colliders that became static bodies before this rigid body woke are made again.
    auto* s = SystemOf(*this);
    if (!s) return;
    for (const auto& comp : Object().Components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->slot_ >= 0) {
            s->Unregister(*c);
            s->Register(*c);
        }
}

void Rigidbody::OnDisable() {
    auto* s = SystemOf(*this);
    shape_.Reset();
    if (!s) return;
    for (const auto& comp : Object().Components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->slot_ >= 0) {
            s->Unregister(*c);
            // A collider going inactive with its object stays out; the others get their kind
            // decided anew at the next flush.
            if (c->IsActiveAndEnabled()) s->Register(*c);
        }
}

}  // namespace arena
