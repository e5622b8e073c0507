#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/system.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

namespace arena {

class NavAgent;
class World;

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

}  // namespace arena
