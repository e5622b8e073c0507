#pragma once

#include <cstdint>
#include <span>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/physics/body.h"
#include "platform/physics/contact.h"

namespace arena {

class Rigidbody;
class World;
namespace physics {
class PhysicsSystem;
class PhysicsWorld;
}  // namespace physics

// A shape of an object that takes part in physics. Without a Rigidbody on its object the
// collider is static (it follows its object when the object is moved by hand); with one, the
// object's first solid collider is the rigid body's shape, and any other collider of the
// object follows it as a kinematic body. A trigger reports overlaps and blocks nothing.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center{};  // in the object's local space

    Rigidbody* AttachedRigidbody() const;
    physics::BodyId Body() const { return body_; }
    // The object whose components hear this collider's contacts besides its own: the
    // rigid body's object.
    SceneObject* ReportTarget() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The shape in the object's space, before the object's scale is applied.
    virtual physics::ShapeDef LocalShape() const = 0;

private:
    friend class physics::PhysicsSystem;
    friend class Rigidbody;
    physics::BodyId body_;
    int slot_ = -1;
    std::uint64_t syncedVersion_ = ~0ull;
    int syncedLayer_ = -1;
    bool isRigidbodyShape_ = false;
    Ref<Rigidbody> rigidbody_;
};

class BoxCollider final : public Collider {
public:
    Vector3 size{1, 1, 1};

protected:
    physics::ShapeDef LocalShape() const override;
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;

protected:
    physics::ShapeDef LocalShape() const override;
};

// Upright along the object's y axis; `height` is tip to tip.
class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;

protected:
    physics::ShapeDef LocalShape() const override;
};

// Makes its object's first solid collider a moving body.
class Rigidbody final : public Component {
public:
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    physics::RotationLock freezeRotation;
    float drag = 0.0f;          // fraction of velocity lost per second, 0..1
    float angularDrag = 0.05f;  // the same for turning
    bool continuous = false;    // swept against solid bodies, for fast movers
    bool neverSleep = false;

    Vector3 Velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 degreesPerSecond);
    // Force: acts over the next physics step, scaled by the step (dv = F dt / m).
    // Impulse: an instant change of momentum (dv = J / m).
    void AddForce(Vector3 force, physics::ForceMode mode = physics::ForceMode::Force);
    void SetKinematic(bool kinematic);
    physics::BodyId Body() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics::PhysicsSystem;
    friend class Collider;
    physics::PhysicsWorld* Sim() const;
    Ref<Collider> shape_;
};

// A collision contact as a component hears it: the other collider and the contact points,
// with normals pointing from the other body toward this one.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    SceneObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other's, if any
    std::span<const physics::ContactPoint> contacts;
    Vector3 relativeVelocity;
    int ContactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace arena
