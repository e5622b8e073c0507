/*
 * Drives a group of agents after a moving target directly on dtCrowd. The constructor builds the
 * crowd, two parameter sets and one slot per agent that could be placed; the per-agent vectors
 * share that slot number, which is not the crowd's own agent index. Each Step first decides for
 * every agent whether its current path still serves, then refreshes its arrival state or requests
 * a new target, and finally updates the whole crowd once. Requests have to come before that
 * update, because it is what acts on them.
 */
#include "bench/nav/plain_crowd_loop.h"

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>

#include "platform/nav/nav_mesh_impl.h"

namespace arena::bench {

struct PlainCrowdLoop::State {
    dtCrowd* crowd = nullptr;
    const NavMesh::Impl* mesh = nullptr;
    // A copy of the caller's mesh, held for as long as the raw pointer above and the crowd are in
    // use.
    NavMesh keepAlive;
    NavAgentParams params;
    NavCrowdSettings settings;
    dtCrowdAgentParams near{};  // without avoidance, for the last stretch
    dtCrowdAgentParams far{};
    std::vector<int> agents;
    // The target as the caller gave it, before snapping to the mesh. An entry means something only
    // where `planned` is true.
    std::vector<Vector3> plannedFor;
    std::vector<bool> planned;
    std::vector<bool> nearEnd;
    // Far outside any real position, so the first Step always looks up its target.
    Vector3 snappedFor{1e30f, 0, 0};
    dtPolyRef targetRef = 0;
    Vector3 target;

    // Runs before the members are destroyed, so the crowd goes while `keepAlive` still holds the
    // mesh.
    ~State() { dtFreeCrowd(crowd); }
};

PlainCrowdLoop::PlainCrowdLoop(const NavMesh& mesh, const std::vector<Vector3>& spawns,
                               const NavAgentParams& params, const NavCrowdSettings& settings)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.keepAlive = mesh;
    s.mesh = mesh.GetImpl();
    s.params = params;
    s.settings = settings;
    s.crowd = dtAllocCrowd();
    s.crowd->init(settings.maxAgents, settings.maxAgentRadius, s.mesh->mesh);
    // Rows are divisions, rings and depth. Slot i receives row i, and an agent picks its slot
    // through obstacleAvoidanceType.
    const unsigned char presets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p = *s.crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = presets[i][0];
        p.adaptiveRings = presets[i][1];
        p.adaptiveDepth = presets[i][2];
        s.crowd->setObstacleAvoidanceParams(i, &p);
    }
    dtCrowdAgentParams& d = s.far;
    d.radius = params.radius;
    d.height = params.height;
    d.maxAcceleration = params.maxAcceleration;
    d.maxSpeed = params.maxSpeed;
    // For a radius of 0.4 this gives a neighbour range of 4.8, and the next line a path
    // optimisation range of 12.
    d.collisionQueryRange = params.radius * 12.0f;
    d.pathOptimizationRange = params.radius * 30.0f;
    d.separationWeight = 2.0f;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_SEPARATION;
    // The enum value less one is the slot: 1 selects {5, 2, 1} and 4 selects {7, 3, 3}.
    if (params.avoidance != NavAvoidance::kNone) {
        d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        d.obstacleAvoidanceType =
            static_cast<unsigned char>(static_cast<int>(params.avoidance) - 1);
    }
    // Copied once `far` is complete, so the two sets differ in the avoidance flag alone.
    s.near = s.far;
    s.near.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;

    for (Vector3 p : spawns) {
        dtPolyRef ref;
        Vector3 onMesh;
        s.mesh->query->findNearestPoly(&p.x, &settings.searchHalfExtents.x, &s.mesh->filter, &ref,
                                       &onMesh.x);
        // A spawn with no polygon in reach, or one the crowd refuses, is dropped. AgentCount()
        // lets the caller notice.
        int index = ref ? s.crowd->addAgent(&onMesh.x, &s.far) : -1;
        if (index >= 0) s.agents.push_back(index);
    }
    s.plannedFor.assign(s.agents.size(), {});
    s.planned.assign(s.agents.size(), false);
    s.nearEnd.assign(s.agents.size(), false);
}

PlainCrowdLoop::~PlainCrowdLoop() = default;

int PlainCrowdLoop::AgentCount() const {
    return static_cast<int>(state_->agents.size());
}

float PlainCrowdLoop::Step(Vector3 target, float dt) {
    State& s = *state_;
    for (std::size_t i = 0; i < s.agents.size(); ++i) {
        int index = s.agents[i];
        const dtCrowdAgent* ag = s.crowd->getAgent(index);
        Vector3 pos{ag->npos[0], ag->npos[1], ag->npos[2]};
        if (s.planned[i]) {
            // The tolerated drift grows with the distance still to go. With a fraction of 0.1 and
            // 20 units left, the target may move 2 units before a new plan, unless
            // retargetDistance is larger.
            float drift = Distance(target, s.plannedFor[i]);
            float reach = Distance(pos, s.plannedFor[i]);
            if (drift <=
                std::max(s.settings.retargetDistance, s.settings.retargetFraction * reach)) {
                // Same last-stretch rule as NavCrowd: no avoidance near the end of the path.
                if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
                float remaining = 0.0f;
                Vector3 from = pos;
                for (int c = 0; c < ag->ncorners; ++c) {
                    Vector3 corner{ag->cornerVerts[c * 3], ag->cornerVerts[c * 3 + 1],
                                   ag->cornerVerts[c * 3 + 2]};
                    remaining += Distance(from, corner);
                    from = corner;
                }
                // The corner list holds just the next few turns. If it stops short of the path's
                // end, a straight line to the corridor's target stands for the rest, so the sum
                // can be less than the true length.
                if (ag->ncorners > 0 &&
                    !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
                    const float* end = ag->corridor.getTarget();
                    remaining += Distance(from, {end[0], end[1], end[2]});
                }
                bool close = remaining < s.params.radius * 4.0f;
                // Parameters are pushed only when the agent crosses the limit, 1.6 units for a
                // radius of 0.4.
                if (close != s.nearEnd[i]) {
                    s.nearEnd[i] = close;
                    s.crowd->updateAgentParameters(index, close ? &s.near : &s.far);
                }
                continue;
            }
        }
        // One lookup serves all agents that plan again for the same target, and a failed lookup is
        // remembered too.
        if (!(target == s.snappedFor)) {
            s.snappedFor = target;
            s.mesh->query->findNearestPoly(&target.x, &s.settings.searchHalfExtents.x,
                                           &s.mesh->filter, &s.targetRef, &s.target.x);
        }
        // With no polygon near the target, the agent keeps its earlier plan and tries again on the
        // next Step.
        if (!s.targetRef) continue;
        s.crowd->requestMoveTarget(index, s.targetRef, &s.target.x);
        s.planned[i] = true;
        s.plannedFor[i] = target;
    }
    s.crowd->update(dt, nullptr);
    float sum = 0.0f;
    for (int index : s.agents) {
        const dtCrowdAgent* ag = s.crowd->getAgent(index);
        sum += ag->npos[0] + ag->npos[2];
    }
    return sum;
}

}  // namespace arena::bench

namespace arena::bench {

// Measures to the target as given, not to its snapped point. An empty crowd yields 0.
float PlainCrowdLoop::MeanDistance(Vector3 target) const {
    const State& s = *state_;
    float sum = 0.0f;
    for (int index : s.agents) {
        const float* p = s.crowd->getAgent(index)->npos;
        sum += Distance({p[0], p[1], p[2]}, target);
    }
    return s.agents.empty() ? 0.0f : sum / static_cast<float>(s.agents.size());
}

}  // namespace arena::bench
