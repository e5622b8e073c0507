#pragma once

#include "platform/core/component.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

namespace arena {

class NavSystem;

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
