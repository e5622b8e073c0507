#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/physics/body.h"
#include "platform/physics/contact.h"

namespace arena::physics {

struct WorldSettings {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    // Capacities reserved up front so that steady stepping never allocates.
    std::size_t expectedBodies = 512;
    std::size_t expectedPairs = 1024;
    // Receives messages about rejected calls (bad definitions, bad arguments). Defaults to
    // standard error.
    std::function<void(std::string_view)> log;
};

struct RayHit {
    BodyId body;
    std::uint64_t userData = 0;
    Vector3 point;
    Vector3 normal;  // unit, facing the ray's origin
    float distance = 0.0f;
};

// Rays given no length reach this far.
inline constexpr float kMaxRayDistance = 10000.0f;

// A rigid-body simulation. Single-threaded: every call, the step and the reading of its events
// happen on one thread. Calls with a stale or null id do nothing and getters return zeros.
class PhysicsWorld {
public:
    explicit PhysicsWorld(WorldSettings settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(Vector3 gravity);
    Vector3 Gravity() const;

    // Runs exactly one step of `fixedDt` seconds, then gathers the contact events of that
    // step. Events() and Points() hold them until the next call.
    void Step(float fixedDt);
    std::span<const ContactEvent> Events() const;
    std::span<const ContactPoint> Points() const;
    std::span<const ContactPoint> Points(const ContactEvent& event) const;

    // Returns a null id, with a message, when the definition is unusable.
    BodyId CreateBody(const BodyDef& def);
    void DestroyBody(BodyId id);
    bool IsValid(BodyId id) const;
    std::size_t BodyCount() const;

    BodyKind Kind(BodyId id) const;
    bool IsTrigger(BodyId id) const;
    float Mass(BodyId id) const;  // 0 for static and kinematic bodies
    std::uint64_t UserData(BodyId id) const;
    void SetUserData(BodyId id, std::uint64_t userData);

    Vector3 Position(BodyId id) const;
    Quaternion Rotation(BodyId id) const;
    // Dynamic and static bodies jump to the new pose and keep their velocity. A kinematic body
    // travels there during the next step, so it pushes what stands in its way.
    void SetPosition(BodyId id, Vector3 position);
    void SetRotation(BodyId id, Quaternion rotation);
    void SetPose(BodyId id, Vector3 position, Quaternion rotation);
    // Places any body with no motion in between, kinematic ones included.
    void Teleport(BodyId id, Vector3 position, Quaternion rotation);

    // Setting velocities affects dynamic bodies only; a kinematic body's velocity comes from its
    // motion.
    Vector3 LinearVelocity(BodyId id) const;
    void SetLinearVelocity(BodyId id, Vector3 velocity);
    // Degrees per second about each world axis. Locked axes stay at zero.
    Vector3 AngularVelocity(BodyId id) const;
    void SetAngularVelocity(BodyId id, Vector3 degreesPerSecond);
    // Dynamic bodies only; wakes the body.
    void AddForce(BodyId id, Vector3 force, ForceMode mode = ForceMode::Force);

    // Switches a non-static body between dynamic and kinematic; velocities are cleared.
    void SetKinematic(BodyId id, bool kinematic);
    void SetLayer(BodyId id, int layer);
    int Layer(BodyId id) const;
    // A disabled body keeps its state but takes no part in contacts or queries; its touching
    // pairs end at the next step.
    void SetEnabled(BodyId id, bool enabled);
    bool IsEnabled(BodyId id) const;
    bool IsSleeping(BodyId id) const;

    // The layer collision matrix, symmetric; every pair of layers collides by default. It also
    // decides which trigger pairs exist. Changing it re-inserts every body, so set it up before
    // the scene fills.
    void SetLayersCollide(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    // Nearest body along the ray. A ray starting inside a body does not hit that body.
    std::optional<RayHit> Raycast(Vector3 origin, Vector3 direction,
                                  float maxDistance = kMaxRayDistance,
                                  const QueryFilter& filter = {}) const;
    // Clears `out` and fills it with every body whose shape overlaps the sphere (touching
    // counts). Returns the count.
    std::size_t SphereOverlap(Vector3 center, float radius, std::vector<BodyId>& out,
                              const QueryFilter& filter = {}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::physics
