/*
 * Drives the physics components through a whole World: each test builds scene objects with
 * colliders, advances the world by frames or single steps, then checks what the objects report.
 * The fixture adds a PhysicsSystem to its world, so stepping the world also steps the simulation.
 * Contact callbacks reach a ContactLog component on the objects, which stores the names of the
 * other parties for the test to compare. Poses are read from the objects, while rays and the body
 * count go through the system.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"

namespace arena {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct ContactLog : Component {
    std::vector<std::string> triggers;
    std::vector<Vector3> normals;
    std::vector<std::string> collisions;
    void OnTriggerEnter(Collider& other) override { triggers.push_back(other.Object().Name()); }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c.gameObject->Name());
        // Index 0 is valid only when the collision carries points, so normals may end up shorter
        // than collisions.
        if (c.ContactCount() > 0) normals.push_back(c.contacts[0].normal);
    }
};

struct PhysicsComponents : ::testing::Test {
    World world;
    physics::PhysicsSystem& physics = world.AddSystem<physics::PhysicsSystem>();

    SceneObject& Floor() {
        SceneObject& f = world.CreateObject("Floor");
        f.SetPosition({0, -0.5f, 0});
        // The size is the full extent: 1 high and centred at -0.5 puts the top at y = 0, so a ball
        // of radius 0.5 rests at y = 0.5.
        f.AddComponent<BoxCollider>().size = {50, 1, 50};
        return f;
    }
    SceneObject& Ball(const char* name, Vector3 at, bool gravity = true) {
        return world.BuildObject(name, [&](SceneObject& o) {
            o.SetPosition(at);
            o.AddComponent<SphereCollider>().radius = 0.5f;
            auto& rb = o.AddComponent<Rigidbody>();
            rb.useGravity = gravity;
            o.AddComponent<ContactLog>();
        });
    }
};

TEST_F(PhysicsComponents, FallingBodyLandsOnceWithAnUpwardNormalAndMovesItsObject) {
    Floor();
    SceneObject& ball = Ball("Ball", {0, 3, 0});
    // Two seconds: the 2.5 m drop takes about 0.7 s, and the rest shows that lying on the floor
    // adds no second enter.
    world.RunFrames(120, kDt);
    auto* log = ball.GetComponent<ContactLog>();
    EXPECT_EQ(log->collisions, std::vector<std::string>{"Floor"});
    ASSERT_EQ(log->normals.size(), 1u);
    EXPECT_GT(Dot(log->normals[0], Vector3::Up()), 0.99f);
    EXPECT_NEAR(ball.Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsComponents, TriggerHearsOneEnterPerEnteringCollider) {
    Floor();
    SceneObject& zone = world.CreateObject("Zone");
    zone.SetPosition({0, 1, 0});
    auto& box = zone.AddComponent<BoxCollider>();
    box.size = {4, 2, 4};
    box.isTrigger = true;
    auto& zoneLog = zone.AddComponent<ContactLog>();
    SceneObject& a = Ball("A", {0, 5, 0});
    Ball("B", {1, 6, 1});
    world.RunFrames(180, kDt);
    // Sorting keeps the comparison independent of which ball entered first.
    std::sort(zoneLog.triggers.begin(), zoneLog.triggers.end());
    EXPECT_EQ(zoneLog.triggers, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(a.GetComponent<ContactLog>()->triggers, std::vector<std::string>{"Zone"});
    EXPECT_TRUE(zoneLog.collisions.empty());  // triggers block nothing
}

TEST_F(PhysicsComponents, MovingAnObjectByHandMovesItsBody) {
    Floor();
    SceneObject& ball = Ball("Ball", {0, 0.5f, 0});
    world.RunFrames(10, kDt);
    ball.SetPosition({10, 0.5f, 10});
    world.RunFrames(2, kDt);
    EXPECT_NEAR(ball.Position().x, 10, 0.01f);
    auto hit = physics.Raycast({10, 5, 10}, Vector3::Down(), 10);
    // The hit proves that the body moved along with the object: a body left at the origin would
    // let this ray reach the floor.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &ball);
}

TEST_F(PhysicsComponents, RaysSkipLayerTwoAndTheImpulseSetsVelocity) {
    SceneObject& wall = world.CreateObject("Wall");
    wall.SetPosition({0, 0, 5});
    wall.AddComponent<BoxCollider>();
    SceneObject& behind = world.CreateObject("Behind");
    behind.SetPosition({0, 0, 8});
    behind.AddComponent<BoxCollider>();
    // No step has run yet, so new colliders must already be visible to rays. The wall's near face
    // is at 5 - 0.5 = 4.5.
    auto hit = physics.Raycast({0, 0, 0}, Vector3::Forward(), 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &wall);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    wall.SetLayer(2);
    world.Step(kDt);
    hit = physics.Raycast({0, 0, 0}, Vector3::Forward(), 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &behind);

    SceneObject& b = Ball("Shot", {0, 20, -20}, false);
    auto* rb = b.GetComponent<Rigidbody>();
    rb->mass = 1.0f;
    // An impulse divided by mass is the change in speed: 100 / 1 gives 100 along z.
    rb->AddForce({0, 0, 100}, physics::ForceMode::Impulse);
    world.Step(kDt);
    EXPECT_NEAR(rb->Velocity().z, 100.0f, 0.5f);
    EXPECT_NEAR(rb->Velocity().y, 0.0f, 0.05f);  // no gravity on this one
}

// The sensor has no Rigidbody of its own, so its contacts belong to the parent's body and the log
// sits on the parent. The log is searched, not compared whole, because the sensor also overlaps
// the floor.
TEST_F(PhysicsComponents, ChildColliderOfARigidBodyFollowsAndReportsToTheBody) {
    Floor();
    SceneObject& body = Ball("Body", {0, 0.5f, 0});
    SceneObject& sensor = world.CreateObject("Sensor", &body);
    auto& trig = sensor.AddComponent<SphereCollider>();
    trig.isTrigger = true;
    trig.radius = 1.0f;
    SceneObject& coin = world.CreateObject("Coin");
    coin.SetPosition({6, 0.5f, 0});
    auto& cc = coin.AddComponent<SphereCollider>();
    cc.isTrigger = true;
    cc.radius = 0.3f;
    world.RunFrames(5, kDt);
    body.GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
    world.RunFrames(60, kDt);
    auto* log = body.GetComponent<ContactLog>();
    EXPECT_NE(std::find(log->triggers.begin(), log->triggers.end(), "Coin"), log->triggers.end());
}

TEST_F(PhysicsComponents, DestroyingAnObjectRemovesItsBody) {
    Floor();
    SceneObject& ball = Ball("Ball", {0, 0.5f, 0});
    world.RunFrames(3, kDt);
    std::size_t before = physics.Sim().BodyCount();
    world.Destroy(ball);
    world.Step(kDt);
    EXPECT_EQ(physics.Sim().BodyCount(), before - 1);
    // The ray ends at y = 0.6, below the ball's former top at 1 but above the floor, so a hit
    // could only be the destroyed body.
    EXPECT_FALSE(physics.Raycast({0, 5, 0}, Vector3::Down(), 4.4f));
}

}  // namespace
}  // namespace arena
