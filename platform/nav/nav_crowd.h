#pragma once

#include <cstdint>
#include <memory>

#include "platform/math/vector.h"
#include "platform/nav/nav_mesh.h"

namespace arena {

// Names one agent of a crowd. The generation makes an id of a removed agent stale: every call
// with it is a no-op or reads as "no agent", even after its slot is reused.
struct NavAgentId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names an agent

    bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const NavAgentId&) const = default;
};

// How hard an agent looks for a velocity that avoids the others; higher costs more per frame.
enum class NavAvoidance : std::uint8_t { kNone, kLow, kMedium, kGood, kHigh };

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float maxSpeed = 3.5f;
    float maxAcceleration = 8.0f;
    // The agent stops this far short of its destination (along the path).
    float stoppingDistance = 0.0f;
    NavAvoidance avoidance = NavAvoidance::kGood;
};

struct NavCrowdSettings {
    int maxAgents = 256;
    // No agent may be wider than this; it sizes the crowd's neighbour grid.
    float maxAgentRadius = 1.0f;
    // A destination is re-planned once it has moved from the last planned one by more than
    // retargetDistance or retargetFraction of the agent's distance to it, whichever is larger
    // (a far target can drift more before the path changes)...
    float retargetDistance = 0.25f;
    float retargetFraction = 0.1f;
    // ...or once it has stood still this long, so the agent ends on the exact point.
    float retargetInterval = 0.25f;
    // Where to look for the mesh around spawn points, teleports and destinations.
    Vector3 searchHalfExtents{4.0f, 4.0f, 4.0f};
};

enum class NavAddError { kNone, kNoMesh, kCrowdFull, kBadParams, kOffMesh };

// Agents that walk the mesh and steer around each other. Positions are feet on the mesh
// surface. Update() does not allocate once the crowd is built. The crowd keeps its mesh alive.
class NavCrowd {
public:
    explicit NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings = {});
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;
    NavCrowd(NavCrowd&&) noexcept;
    NavCrowd& operator=(NavCrowd&&) noexcept;

    // False when the mesh was empty or the crowd could not be set up; then nothing can be added.
    bool IsValid() const;

    // Places the agent at the nearest point of the mesh. A null id when it cannot be added
    // (`error` says why).
    NavAgentId AddAgent(Vector3 position, const NavAgentParams& params = {},
                        NavAddError* error = nullptr);
    void RemoveAgent(NavAgentId id);
    bool Contains(NavAgentId id) const;
    int AgentCount() const;
    // False (and nothing changes) for a stale id or bad values.
    bool SetParams(NavAgentId id, const NavAgentParams& params);

    // Cheap to call every frame with a moving target: the path is only re-planned when the
    // target moved enough (see NavCrowdSettings). A destination off the mesh or out of reach
    // leads to the nearest reachable point.
    void SetDestination(NavAgentId id, Vector3 destination);
    // Forget the destination; the agent brakes and stands.
    void ClearDestination(NavAgentId id);
    // A disabled agent leaves the simulation: it stands exactly where it is, does not steer
    // and is not avoided. Enabling it again resumes the walk to its destination.
    void SetEnabled(NavAgentId id, bool enabled);
    bool IsEnabled(NavAgentId id) const;
    // Moves the agent to the nearest mesh point to `position` with no velocity, keeping its
    // destination. False when no mesh is near.
    bool Teleport(NavAgentId id, Vector3 position);
    // Moves the agent a short way over the mesh surface towards `position` (as far as the
    // mesh allows), keeping its velocity, path and destination: for a body that something
    // else pushed. False for a stale id.
    bool Nudge(NavAgentId id, Vector3 position);

    void Update(float dt);

    // Zero for a stale id.
    Vector3 Position(NavAgentId id) const;
    Vector3 Velocity(NavAgentId id) const;
    // Length of the path still to walk: exact up to the next few corners, straight after
    // them. While a path is being planned, the straight distance to the destination; 0 with
    // no destination.
    float RemainingDistance(NavAgentId id) const;
    // True once a planned path has been walked to within the stopping distance (at least a
    // few centimetres) of its end.
    bool HasArrived(NavAgentId id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena
