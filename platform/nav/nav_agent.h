#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/system.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

namespace arena {

class NavAgent;

// The navigation facility of a world: a navmesh baked from the scene's static solid
// colliders when a scene loads, and one crowd that moves every agent.
class NavSystem final : public System {
public:
    explicit NavSystem(NavBakeSettings bake = {}, NavCrowdSettings crowd = {});
    ~NavSystem() override;

    // Bakes from the static solid colliders of the active objects now; false (and a log
    // line) when the scene has nothing to walk on.
    bool Bake(World& world);
    const NavMesh* Mesh() const { return mesh_ ? &*mesh_ : nullptr; }
    NavCrowd* Crowd() { return crowd_.get(); }
    double LastBakeMilliseconds() const { return bakeMs_; }
    std::optional<Vector3> NearestPoint(Vector3 p) const;

    void OnSceneLoaded(World& world) override { Bake(world); }
    void OnAnimate(World& world, float dt) override;

private:
    friend class NavAgent;
    void Attach(NavAgent& a);
    void Detach(NavAgent& a);

    NavBakeSettings bakeSettings_;
    NavCrowdSettings crowdSettings_;
    std::optional<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<NavAgent*> agents_;
    double bakeMs_ = 0.0;
};

// Walks its object over the navmesh toward a destination, around obstacles and other agents.
// Disabling it stops it where it stands; enabling it again puts it back on the mesh.
class NavAgent : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8.0f;
    float radius = 0.5f;
    float height = 2.0f;
    float stoppingDistance = 0.0f;
    float angularSpeed = 360.0f;  // degrees per second of turning toward the way it walks
    bool updateRotation = true;
    NavAvoidance avoidance = NavAvoidance::kGood;

    void SetDestination(Vector3 destination);
    void Stop();
    // Puts the agent at a point of the mesh at once.
    bool Warp(Vector3 position);
    bool OnMesh() const { return !id_.IsNull(); }
    Vector3 Destination() const { return destination_; }
    bool HasDestination() const { return hasDestination_; }
    Vector3 Velocity() const;
    float RemainingDistance() const;
    bool HasArrived() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    NavSystem* System() const;
    NavAgentParams Params() const;
    NavAgentId id_;
    int index_ = -1;
    Vector3 destination_{};
    bool hasDestination_ = false;
    std::uint64_t writtenVersion_ = 0;
};

}  // namespace arena
