#pragma once

#include <memory>
#include <vector>

#include "platform/math/vector.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

namespace arena::bench {

// The benchmark's chase written straight on dtCrowd, with the same agent settings and the
// same re-planning and arrival rules as NavCrowd: the yardstick for NavCrowd's overhead.
class PlainCrowdLoop {
public:
    PlainCrowdLoop(const NavMesh& mesh, const std::vector<Vector3>& spawns,
                   const NavAgentParams& params, const NavCrowdSettings& settings);
    ~PlainCrowdLoop();
    PlainCrowdLoop(const PlainCrowdLoop&) = delete;
    PlainCrowdLoop& operator=(const PlainCrowdLoop&) = delete;

    int AgentCount() const;
    // Chases `target` for one frame; returns a sum of the agents' positions so the work
    // cannot be optimised away.
    float Step(Vector3 target, float dt);
    float MeanDistance(Vector3 target) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace arena::bench
