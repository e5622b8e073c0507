#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/system.h"
#include "platform/math/vector.h"
#include "platform/physics/body.h"

namespace arena {

class Collider;
class Rigidbody;
class SceneObject;
class World;

struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
};

namespace physics {

class PhysicsWorld;

// The physics facility of a world: bodies for the colliders, one simulation step per fixed
// step, poses written back to the objects, and contact calls delivered to components.
class PhysicsSystem final : public System {
public:
    explicit PhysicsSystem(Vector3 gravity = {0.0f, -9.81f, 0.0f});
    ~PhysicsSystem() override;

    PhysicsWorld& Sim() { return *sim_; }
    // Creates the bodies of colliders enabled since the last step (also done by every step).
    void Flush();

    std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                      const QueryFilter& filter = {});
    // Colliders overlapping a sphere, appended to `out`.
    void OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                       const QueryFilter& filter = {});
    // The objects that hear the contacts of the colliders overlapping a sphere (each one's
    // ReportTarget, else its own object), one entry per collider, appended to `out`.
    void OverlapSphereObjects(Vector3 center, float radius, std::vector<SceneObject*>& out,
                              const QueryFilter& filter = {});
    Collider* ColliderOf(BodyId id) const;

    void OnFixedStep(World& world, float dt) override;

private:
    friend class arena::Collider;
    friend class arena::Rigidbody;
    struct Slot {
        Collider* collider = nullptr;
        std::uint32_t generation = 1;
    };
    void Register(Collider& c);
    void Unregister(Collider& c);
    void CreateBody(Collider& c);
    void SyncToBodies();
    void SyncFromBodies();
    void Dispatch();
    Collider* FromUserData(std::uint64_t userData) const;
    // The bodies overlapping a sphere, into overlapScratch_.
    void OverlapSphereIds(Vector3 center, float radius, const QueryFilter& filter);

    // Which slot made each body, by body index: sensors look up every body they overlap.
    // `reports` is the collider's own object when no rigid body of another object takes its
    // contacts (fixed while the body lives), else null and asked of the collider.
    struct BodySlot {
        std::uint32_t generation = 0;
        int slot = -1;
        SceneObject* reports = nullptr;
    };

    std::unique_ptr<PhysicsWorld> sim_;
    Vector3 gravity_;
    std::vector<Slot> slots_;
    std::vector<BodySlot> bodySlots_;
    std::vector<int> freeSlots_;
    std::vector<int> pending_;
    std::vector<BodyId> overlapScratch_;
};

}  // namespace physics
}  // namespace arena
