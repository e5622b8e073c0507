#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/sensors/range_sensor.h"

namespace arena {
namespace {

struct SensorTest : ::testing::Test {
    World world;
    physics::PhysicsSystem& physics = world.AddSystem<physics::PhysicsSystem>(Vector3{});
    SceneObject& self = world.CreateObject("Self");
    RangeSensor& sensor = self.AddComponent<RangeSensor>();

    SceneObject& Thing(const char* name, const char* tag, Vector3 at) {
        SceneObject& o = world.CreateObject(name);
        o.SetTag(tag);
        o.SetPosition(at);
        o.AddComponent<SphereCollider>().radius = 0.5f;
        return o;
    }
};

TEST_F(SensorTest, OrdersByDistanceAndFiltersByTagAndRange) {
    self.AddComponent<SphereCollider>();  // its own collider is never detected
    SceneObject& far = Thing("Far", "Enemy", {0, 0, 4});
    SceneObject& near = Thing("Near", "Enemy", {1, 0, 0});
    SceneObject& mid = Thing("Mid", "Player", {-2, 0, 0});
    Thing("Out", "Enemy", {0, 0, 9});
    sensor.range = 5.0f;
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(sensor.DetectedByDistance(), (std::vector<SceneObject*>{&near, &mid, &far}));
    EXPECT_EQ(sensor.Detected().size(), 3u);
    EXPECT_EQ(sensor.Nearest(), &near);

    sensor.detectTags = {"Enemy"};
    sensor.Invalidate();
    EXPECT_EQ(sensor.DetectedByDistance(), (std::vector<SceneObject*>{&near, &far}));

    sensor.SetRange(2.0f);
    EXPECT_EQ(sensor.DetectedByDistance(), (std::vector<SceneObject*>{&near}));
    near.SetActive(false);
    sensor.Invalidate();
    EXPECT_TRUE(sensor.DetectedByDistance().empty());
    EXPECT_EQ(sensor.Nearest(), nullptr);
}

TEST_F(SensorTest, ObjectSeenThroughSeveralCollidersIsListedOnce) {
    SceneObject& twice = Thing("Twice", "Enemy", {2, 0, 0});
    twice.AddComponent<BoxCollider>();
    SceneObject& body = Thing("Body", "Enemy", {-1, 0, 0});
    body.AddComponent<Rigidbody>().useGravity = false;
    SceneObject& part = world.CreateObject("Part", &body);  // reports to the body's object
    part.SetLocalPosition({0, 0, 1});
    part.AddComponent<SphereCollider>();
    SceneObject& near = Thing("Near", "Enemy", {0, 0, 0.5f});
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(sensor.DetectedByDistance(), (std::vector<SceneObject*>{&near, &body, &twice}));
    EXPECT_EQ(sensor.Detected().size(), 3u);
}

TEST_F(SensorTest, LayerTwoIsSkippedUnlessAskedFor) {
    SceneObject& hidden = Thing("Dying", "Enemy", {1, 0, 0});
    hidden.SetLayer(2);
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(sensor.Detected().empty());
    sensor.layerMask = physics::kAllLayers;
    sensor.Invalidate();
    EXPECT_EQ(sensor.Detected(), std::vector<SceneObject*>{&hidden});
}

}  // namespace
}  // namespace arena
