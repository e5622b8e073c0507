/*
 * Drives the crowd simulation directly, with no world or scene objects around it. The fixture
 * bakes a mesh from boxes and builds a crowd on it; tests add agents, set destinations and advance
 * time in fixed steps, reading position, velocity and arrival back through the agent's id. Walking
 * happens only in the update, so many checks run after each step to catch a fault that the end
 * position would not show. A last test outside the fixture covers the reasons for which an agent
 * is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/math/quaternion.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

namespace arena {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Turns x and z limits into a centre and half extents, with the top face at y = 0. Limits 18 to 25
// and -5 to 5 give the centre (21.5, -0.5, 0) and the half extents (3.5, 0.5, 5).
NavBox Floor(float minX, float maxX, float minZ, float maxZ) {
    return {{(minX + maxX) * 0.5f, -0.5f, (minZ + maxZ) * 0.5f},
            {(maxX - minX) * 0.5f, 0.5f, (maxZ - minZ) * 0.5f},
            Quaternion::Identity()};
}

// Distance on the ground plane. Height is left out because the mesh surface may lie slightly above
// or below the floor it was baked from.
float Flat(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A 30 x 30 floor (x and z in [-15, 15]) with a wall 1 m thick and 12 m long across its
// middle, and beyond a 3 m gap a platform that no agent can reach (x in [18, 25]).
class CrowdOnWalledFloor : public ::testing::Test {
protected:
    // Half sizes, shared by the baked box and the footprint check so that the two cannot disagree.
    static constexpr float kWallHalfX = 0.5f;
    static constexpr float kWallHalfZ = 6.0f;

    void SetUp() override {
        NavBakeInput input;
        input.boxes.push_back(Floor(-15, 15, -15, 15));
        input.boxes.push_back({{0, 1, 0}, {kWallHalfX, 1, kWallHalfZ}, Quaternion::Identity()});
        input.boxes.push_back(Floor(18, 25, -5, 5));
        NavBakeResult result = NavMesh::Bake(input);
        // A fatal assertion returns from SetUp at once, so no crowd is built on a failed bake.
        ASSERT_TRUE(result.Ok()) << result.error;
        mesh = result.mesh;
        crowd = std::make_unique<NavCrowd>(mesh);
        ASSERT_TRUE(crowd->IsValid());
        // The parameters are handed over when an agent is added. A test that wants other values
        // has to change them before that; each test gets a fresh fixture, so the change does not
        // carry over.
        params.radius = 0.4f;
        params.height = 1.8f;
        params.maxSpeed = 4.0f;
    }

    // Steps until `done` or `seconds` ran out; `each` runs after every step.
    bool Run(
        float seconds, const std::function<bool()>& done,
        const std::function<void()>& each = [] {}) {
        // The cast drops any fraction of a frame. Passing a `done` that returns false simply lets
        // the time run out.
        for (int frame = 0; frame < static_cast<int>(seconds / kDt); ++frame) {
            crowd->Update(kDt);
            // Runs before the arrival check, so the frame of arrival is measured as well.
            each();
            if (done()) return true;
        }
        return false;
    }

    bool InWallFootprint(Vector3 p) const {
        // Strict comparisons: a point exactly on the wall's face counts as outside.
        return std::fabs(p.x) < kWallHalfX && std::fabs(p.z) < kWallHalfZ;
    }

    NavMesh mesh;
    std::unique_ptr<NavCrowd> crowd;
    NavAgentParams params;
};

TEST_F(CrowdOnWalledFloor, AgentWalksAroundTheWallToItsDestination) {
    Vector3 target{8, 0, 0};
    NavAgentId agent = crowd->AddAgent({-8, 0, 0}, params);
    ASSERT_FALSE(agent.IsNull());
    crowd->SetDestination(agent, target);
    // Setting a destination must not make the agent count as arrived before it has moved.
    EXPECT_FALSE(crowd->HasArrived(agent));

    float widest = 0;
    // Starts larger than any distance on the 30 m floor, so the first sample replaces it.
    float closestToWall = 100;
    bool arrived = Run(
        20, [&] { return crowd->HasArrived(agent); },
        [&] {
            Vector3 p = crowd->Position(agent);
            // A fatal assertion in this lambda leaves only the lambda; the run itself goes on.
            ASSERT_FALSE(InWallFootprint(p)) << p.x << ", " << p.z;
            widest = std::max(widest, std::fabs(p.z));
            // Distance from a point to the wall's rectangle: on each axis only the part beyond the
            // face counts. At (2.5, 7.5) that is 2 and 1.5, so 2.5 m.
            float dx = std::max(std::fabs(p.x) - kWallHalfX, 0.0f);
            float dz = std::max(std::fabs(p.z) - kWallHalfZ, 0.0f);
            closestToWall = std::min(closestToWall, std::hypot(dx, dz));
        });
    ASSERT_TRUE(arrived);
    EXPECT_LT(Flat(crowd->Position(agent), target), 0.1f);
    EXPECT_LT(crowd->RemainingDistance(agent), 0.1f);
    // Reaching the far side past the wall's end takes the agent beyond 6 m off the middle line.
    EXPECT_GT(widest, kWallHalfZ);
    // The bake keeps the agent's centre its radius away from the wall, give or take a cell.
    EXPECT_GT(closestToWall, mesh.Settings().agentRadius - mesh.Settings().cellSize);
}

TEST_F(CrowdOnWalledFloor, RemainingDistanceFollowsThePathAroundTheWall) {
    NavAgentId agent = crowd->AddAgent({-6, 0, 0}, params);
    crowd->SetDestination(agent, {6, 0, 0});
    // Lets the crowd plan a path first. At 4 m/s the agent covers at most 0.8 m in that time, so
    // of the nearly 17 m more than 16 must remain.
    Run(0.2f, [] { return false; });
    // Around the wall is at least 2 * sqrt(6^2 + 6^2); straight through would be 12.
    EXPECT_GT(crowd->RemainingDistance(agent), 16.0f);
}

TEST_F(CrowdOnWalledFloor, DisabledAgentStandsStillAndResumesWhenEnabled) {
    Vector3 target{8, 0, 0};
    NavAgentId agent = crowd->AddAgent({-8, 0, 0}, params);
    crowd->SetDestination(agent, target);
    Run(1.0f, [] { return false; });
    // The agent has to be moving here, or standing still afterwards would prove nothing.
    ASSERT_GT(crowd->Velocity(agent).Magnitude(), 1.0f);

    crowd->SetEnabled(agent, false);
    EXPECT_FALSE(crowd->IsEnabled(agent));
    Vector3 stopped = crowd->Position(agent);
    // Another agent walking through the spot does not push it either.
    NavAgentId other = crowd->AddAgent(stopped + Vector3{-3, 0, 0}, params);
    // Start and goal lie 3 m either side of the disabled agent, so the straight way leads right
    // through it. Two seconds at full speed would cover 8 m, more than the 6 m between them.
    crowd->SetDestination(other, stopped + Vector3{3, 0, 0});
    Run(
        2.0f, [] { return false; },
        [&] {
            ASSERT_EQ(crowd->Position(agent), stopped);
            ASSERT_EQ(crowd->Velocity(agent), Vector3::Zero());
        });
    crowd->SetDestination(agent, target);  // still callable while disabled
    EXPECT_EQ(crowd->Position(agent), stopped);

    crowd->SetEnabled(agent, true);
    ASSERT_TRUE(Run(20, [&] { return crowd->HasArrived(agent); }));
    EXPECT_LT(Flat(crowd->Position(agent), target), 0.1f);
}

TEST_F(CrowdOnWalledFloor, AgentsSwappingPlacesDoNotOverlap) {
    // Both walk the same line head-on, well clear of the wall that ends at z = 6, so each has only
    // the other to avoid.
    Vector3 a{-5, 0, 10}, b{5, 0, 10};
    NavAgentId left = crowd->AddAgent(a, params);
    NavAgentId right = crowd->AddAgent(b, params);
    crowd->SetDestination(left, b);
    crowd->SetDestination(right, a);
    float closest = 100;
    bool arrived = Run(
        15, [&] { return crowd->HasArrived(left) && crowd->HasArrived(right); },
        [&] { closest = std::min(closest, Flat(crowd->Position(left), crowd->Position(right))); });
    EXPECT_TRUE(arrived);
    // Two discs touch when their centres are two radii apart, 0.8 m here; 5 cm of overlap is
    // tolerated.
    EXPECT_GT(closest, 2 * params.radius - 0.05f);
    EXPECT_LT(Flat(crowd->Position(left), b), 0.1f);
    EXPECT_LT(Flat(crowd->Position(right), a), 0.1f);
}

TEST_F(CrowdOnWalledFloor, DestinationOffTheMeshLeadsToTheNearestReachablePoint) {
    // The floor's walkable edge: the bake's agent radius in from the floor's.
    float edge = 15.0f - mesh.Settings().agentRadius;
    // The first and last destinations lie past the floor's sides, so x is pulled in to the
    // walkable edge and z is kept. The second is only too high and keeps both x and z.
    struct Case {
        const char* name;
        Vector3 destination;
        Vector3 expected;  // the nearest reachable floor point
    } cases[] = {
        {"beyond the floor's edge", {-24, 0, 3}, {-edge, 0, 3}},
        {"high above the floor", {-10, 9, 10}, {-10, 0, 10}},
        {"on the platform no path reaches", {21, 0, 2}, {edge, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavAgentId agent = crowd->AddAgent({8, 0, 8}, params);
        crowd->SetDestination(agent, c.destination);
        EXPECT_TRUE(Run(20, [&] { return crowd->HasArrived(agent); }));
        EXPECT_LT(Flat(crowd->Position(agent), c.expected), 0.3f);
        // Taken out so that it cannot get in the way of the next case's agent.
        crowd->RemoveAgent(agent);
    }
}

TEST_F(CrowdOnWalledFloor, ChasedTargetThatStopsIsReachedExactly) {
    NavAgentId agent = crowd->AddAgent({-10, 0, 10}, params);
    // The target creeps 2 cm a frame, far below the re-plan distance, then stops.
    Vector3 target{-4, 0, 10};
    // 150 frames of 2 cm move the target 3 m, from z = 10 to z = 7.
    for (int frame = 0; frame < 150; ++frame) {
        target.z -= 0.02f;
        crowd->SetDestination(agent, target);
        crowd->Update(kDt);
    }
    // The destination is still set each frame but no longer changes. If the small moves had been
    // dropped for good, the agent would stop at an older target and miss the 0.1 m check.
    for (int frame = 0; frame < 600 && !crowd->HasArrived(agent); ++frame) {
        crowd->SetDestination(agent, target);
        crowd->Update(kDt);
    }
    EXPECT_TRUE(crowd->HasArrived(agent));
    EXPECT_LT(Flat(crowd->Position(agent), target), 0.1f);
}

TEST_F(CrowdOnWalledFloor, AgentStopsAtItsStoppingDistance) {
    params.stoppingDistance = 2.0f;
    Vector3 target{-8, 0, -10};
    NavAgentId agent = crowd->AddAgent({-8, 0, 10}, params);
    crowd->SetDestination(agent, target);
    ASSERT_TRUE(Run(20, [&] { return crowd->HasArrived(agent); }));
    // One more second after arrival shows that the agent neither creeps on nor drifts away.
    Run(1.0f, [] { return false; });
    EXPECT_NEAR(Flat(crowd->Position(agent), target), 2.0f, 0.3f);
    EXPECT_LT(crowd->Velocity(agent).Magnitude(), 0.05f);
    EXPECT_TRUE(crowd->HasArrived(agent));
}

TEST_F(CrowdOnWalledFloor, TeleportKeepsTheDestination) {
    Vector3 target{8, 0, 8};
    NavAgentId agent = crowd->AddAgent({-8, 0, 8}, params);
    crowd->SetDestination(agent, target);
    Run(0.5f, [] { return false; });
    // The point is 0.3 m above the floor; the agent is put on the mesh below it and loses its
    // speed.
    ASSERT_TRUE(crowd->Teleport(agent, {5, 0.3f, -8}));
    Vector3 p = crowd->Position(agent);
    EXPECT_NEAR(p.x, 5, 0.01f);
    EXPECT_NEAR(p.y, 0, 0.15f);
    EXPECT_NEAR(p.z, -8, 0.01f);
    EXPECT_EQ(crowd->Velocity(agent), Vector3::Zero());

    // At 40 m up there is no mesh near enough. The refusal must leave the agent where it was, with
    // its first destination still in force for the run below.
    EXPECT_FALSE(crowd->Teleport(agent, {5, 40, -8}));
    EXPECT_EQ(crowd->Position(agent), p);
    ASSERT_TRUE(Run(20, [&] { return crowd->HasArrived(agent); }));
    EXPECT_LT(Flat(crowd->Position(agent), target), 0.1f);
}

TEST_F(CrowdOnWalledFloor, StaleIdsReadAsNoAgentAndChangeNothing) {
    NavAgentId old = crowd->AddAgent({-8, 0, 8}, params);
    crowd->RemoveAgent(old);
    EXPECT_FALSE(crowd->Contains(old));
    NavAgentId fresh = crowd->AddAgent({-8, 0, -8}, params);
    ASSERT_EQ(fresh.index, old.index);  // the slot is reused...
    ASSERT_NE(fresh, old);              // ...under a new generation
    Vector3 start = crowd->Position(fresh);

    // Three kinds of stale id: one whose slot now belongs to another agent, a default one, and one
    // with an index far past the agents added here.
    for (NavAgentId stale : {old, NavAgentId{}, NavAgentId{9999, 1}}) {
        // The old id shares its index with the fresh agent, so without a generation check these
        // calls would send off, disable or remove that agent. The checks after the loop would show
        // it.
        crowd->SetDestination(stale, {8, 0, 8});
        crowd->SetEnabled(stale, false);
        EXPECT_FALSE(crowd->Teleport(stale, {0, 0, 8}));
        EXPECT_FALSE(crowd->SetParams(stale, params));
        crowd->RemoveAgent(stale);
        EXPECT_FALSE(crowd->Contains(stale));
        EXPECT_FALSE(crowd->HasArrived(stale));
        EXPECT_EQ(crowd->Position(stale), Vector3::Zero());
        EXPECT_EQ(crowd->RemainingDistance(stale), 0.0f);
    }
    EXPECT_TRUE(crowd->Contains(fresh));
    EXPECT_TRUE(crowd->IsEnabled(fresh));
    EXPECT_EQ(crowd->AgentCount(), 1);
    Run(1.0f, [] { return false; });
    EXPECT_EQ(crowd->Position(fresh), start);  // no destination of its own
}

TEST(NavCrowdAdd, SaysWhyAnAgentCannotBeAdded) {
    NavBakeInput input;
    input.boxes.push_back(Floor(-5, 5, -5, 5));
    NavBakeResult baked = NavMesh::Bake(input);
    ASSERT_TRUE(baked.Ok()) << baked.error;
    NavCrowdSettings settings;
    settings.maxAgents = 2;
    NavCrowd crowd(baked.mesh, settings);
    // Both parameter sets are tried at the middle of the floor, where there is mesh, so the
    // refusal can only come from the parameters.
    NavAgentParams wide;
    wide.radius = 3.0f;
    NavAgentParams broken;
    broken.maxSpeed = NAN;

    NavAddError error = NavAddError::kNone;
    EXPECT_TRUE(crowd.AddAgent({0, 20, 0}, {}, &error).IsNull());
    EXPECT_EQ(error, NavAddError::kOffMesh);
    EXPECT_TRUE(crowd.AddAgent({0, 0, 0}, wide, &error).IsNull());
    EXPECT_EQ(error, NavAddError::kBadParams);
    EXPECT_TRUE(crowd.AddAgent({0, 0, 0}, broken, &error).IsNull());
    EXPECT_EQ(error, NavAddError::kBadParams);
    EXPECT_FALSE(crowd.AddAgent({-2, 0, 0}, {}, &error).IsNull());
    EXPECT_FALSE(crowd.AddAgent({2, 0, 0}, {}, &error).IsNull());
    // The earlier refusals left an error in this variable, so a successful add has to reset it.
    EXPECT_EQ(error, NavAddError::kNone);
    // Point and parameters are fine here; the two agents just added fill the crowd.
    EXPECT_TRUE(crowd.AddAgent({0, 0, 2}, {}, &error).IsNull());
    EXPECT_EQ(error, NavAddError::kCrowdFull);

    NavCrowd noMesh{NavMesh{}};
    EXPECT_FALSE(noMesh.IsValid());
    EXPECT_TRUE(noMesh.AddAgent({0, 0, 0}, {}, &error).IsNull());
    EXPECT_EQ(error, NavAddError::kNoMesh);
    // Updating a crowd without a mesh must be harmless, so the call only has to return.
    noMesh.Update(kDt);
}

}  // namespace
}  // namespace arena
