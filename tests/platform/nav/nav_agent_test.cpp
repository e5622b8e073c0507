/*
 * Runs a world with physics and navigation together and checks how an agent component moves the
 * object that carries it. The fixture registers a scene with a floor, a wall and a walker and
 * loads it; each test then looks the walker up by name and steps the world at a fixed frame time.
 * Loading has to come before any lookup, because the scene callback creates the objects. Results
 * are read from the walker's position, the agent's arrival flag and the crowd's agent count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace arena {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct NavAgentTest : ::testing::Test {
    World world;
    // Both references are initialised from the world, so the world has to stay declared above
    // them.
    physics::PhysicsSystem& physics = world.AddSystem<physics::PhysicsSystem>();
    NavSystem& nav = world.AddSystem<NavSystem>();

    void SetUp() override {
        world.RegisterScene("Arena", [](World& w) {
            SceneObject& floor = w.CreateObject("Floor");
            floor.SetPosition({0, -0.5f, 0});
            // A box 1 m thick centred at -0.5 has its top at y = 0, the height at which the walker
            // starts.
            floor.AddComponent<BoxCollider>().size = {40, 1, 40};
            SceneObject& wall = w.CreateObject("Wall");  // between start and target
            wall.SetPosition({0, 1, 0});
            wall.AddComponent<BoxCollider>().size = {12, 2, 1};
            SceneObject& walker = w.CreateObject("Walker");
            walker.SetPosition({0, 0, -8});
            auto& agent = walker.AddComponent<NavAgent>();
            agent.radius = 0.4f;
            agent.height = 1.8f;
            agent.speed = 4.0f;
        });
        ASSERT_TRUE(world.LoadSceneNow("Arena"));
        ASSERT_NE(nav.Mesh(), nullptr);
    }
};

TEST_F(NavAgentTest, WalksAroundAnObstacleToTheTarget) {
    SceneObject* walker = world.Find("Walker");
    auto* agent = walker->GetComponent<NavAgent>();
    Vector3 target{0, 0, 8};
    bool enteredWall = false;
    // Gives up after 900 steps, 15 simulated seconds. Round the wall's end the way is about 2 *
    // sqrt(6^2 + 8^2) = 20 m, or 5 s at full speed.
    for (int i = 0; i < 60 * 15 && !agent->HasArrived(); ++i) {
        agent->SetDestination(target);  // every frame, as the game does
        world.Step(kDt);
        Vector3 p = walker->Position();
        // The wall is 12 by 1 m around the origin, so half of each gives the limits. The flag
        // stays set once a single frame lands inside.
        enteredWall |= std::fabs(p.x) < 6.0f && std::fabs(p.z) < 0.5f;
    }
    EXPECT_TRUE(agent->HasArrived());
    EXPECT_LT(Distance(walker->Position(), target), 0.6f);
    EXPECT_FALSE(enteredWall);
    EXPECT_GT(nav.LastBakeMilliseconds(), 0.0) << "the bake is timed (its speed is benchmarked)";
}

TEST_F(NavAgentTest, StopsWhenDisabledAndGoesOnWhenEnabled) {
    SceneObject* walker = world.Find("Walker");
    auto* agent = walker->GetComponent<NavAgent>();
    agent->SetDestination({10, 0, -8});
    world.RunFrames(30, kDt);
    agent->SetEnabled(false);
    Vector3 held = walker->Position();
    world.RunFrames(60, kDt);
    // Exact equality on purpose: a disabled agent may not drift even slightly.
    EXPECT_EQ(walker->Position(), held);
    agent->SetEnabled(true);
    agent->SetDestination({10, 0, -8});
    world.RunFrames(120, kDt);
    EXPECT_GT(walker->Position().x, held.x + 1.0f);
}

TEST_F(NavAgentTest, DestroyedAgentLeavesTheCrowd) {
    SceneObject* walker = world.Find("Walker");
    ASSERT_EQ(nav.Crowd()->AgentCount(), 1);
    // Destroys the component rather than the walker, and looks at the crowd one step later.
    world.Destroy(*walker->GetComponent<NavAgent>());
    world.Step(kDt);
    EXPECT_EQ(nav.Crowd()->AgentCount(), 0);
}

// A walker with a dynamic body: physics settles the body every step, which must not stop the
// walk, and an impulse pushes it back along the mesh before it walks on.
TEST_F(NavAgentTest, AWalkerWithABodyKeepsItsSpeedAndTakesAPush) {
    SceneObject* walker = world.Find("Walker");
    auto* agent = walker->GetComponent<NavAgent>();
    auto& body = walker->AddComponent<Rigidbody>();
    body.mass = 4.0f;
    body.drag = 0.9f;
    // With rotation frozen, contacts cannot tip the capsule over.
    body.freezeRotation = {true, true, true};
    auto& capsule = walker->AddComponent<CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    // Half the capsule's height, so that its bottom sits at the walker's origin on the floor.
    capsule.center = {0, 0.9f, 0};
    const Vector3 target{18, 0, -8};
    for (int i = 0; i < 120; ++i) {
        agent->SetDestination(target);
        world.Step(kDt);
    }
    const float walked = walker->Position().x;
    // Two seconds at 4 m/s would cover 8 m; a quarter is allowed for losses, which leaves 6 m.
    EXPECT_GT(walked, 0.75f * 4.0f * 2.0f) << "close to 4 m/s over two seconds";

    body.AddForce({-40, 0, 0}, physics::ForceMode::Impulse);  // 10 m/s back
    // The lowest x is tracked because the agent may already be walking forward again when the half
    // second ends, and the final position could hide the push.
    float least = walked;
    for (int i = 0; i < 30; ++i) {
        agent->SetDestination(target);
        world.Step(kDt);
        least = std::min(least, walker->Position().x);
    }
    EXPECT_LT(least, walked - 0.5f) << "pushed back";
    for (int i = 0; i < 120; ++i) {
        agent->SetDestination(target);
        world.Step(kDt);
    }
    EXPECT_GT(walker->Position().x, walked + 3.0f) << "and walking on";
    EXPECT_LT(std::fabs(walker->Position().z + 8.0f), 0.5f);
}

}  // namespace
}  // namespace arena
