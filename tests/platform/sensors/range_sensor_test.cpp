/*
 * Tests which objects a range sensor reports and in what order. A shared fixture builds a world
 * with physics and one sensing object; the tests place tagged objects with colliders around it,
 * step the world once and then query the sensor. Where a test changes the tags, the layers or a
 * detected object afterwards, it calls Invalidate before the next query, so that the answer
 * reflects the change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/sensors/range_sensor.h"

namespace arena {
namespace {

// Members are initialised in the order written: physics, self and sensor all come out of world, so
// it must stay first, and sensor needs self before it.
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
    // Distances along the axes are 4, 1 and 2, with Out at 9 beyond the range of 5, so creation
    // order differs from the expected near, mid, far.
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

    // Far's sphere reaches in to 3.5 (4 less its 0.5 radius), so a range of 2 leaves near alone.
    // SetRange is followed by no Invalidate here, unlike the direct write to detectTags.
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
    // Local to body, so the part sits at (-1, 0, 1), about 1.41 away, while the list is expected
    // to rank body before twice at 2.
    part.SetLocalPosition({0, 0, 1});
    part.AddComponent<SphereCollider>();
    SceneObject& near = Thing("Near", "Enemy", {0, 0, 0.5f});
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(sensor.DetectedByDistance(), (std::vector<SceneObject*>{&near, &body, &twice}));
    // Detected is not held to an order here, so both lists are sorted by pointer before they are
    // compared.
    std::vector<SceneObject*> unordered = sensor.Detected();
    std::sort(unordered.begin(), unordered.end());
    std::vector<SceneObject*> expected{&near, &body, &twice};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(unordered, expected);
}

// Tags are compared as the world numbers them; past the first 64 numbers, and after the list
// or an object's tag changes, the filter must still be exact.
TEST_F(SensorTest, TagFilterStaysExactAcrossManyTagsAndChanges) {
    for (int i = 0; i < 70; ++i) world.TagId("Filler" + std::to_string(i));
    SceneObject& late = Thing("Late", "Late", {1, 0, 0});         // a number above 64
    SceneObject& enemy = Thing("Enemy", "Enemy", {2, 0, 0});      // above 64 too
    SceneObject& plain = Thing("Plain", "Untagged", {3, 0, 0});   // 0
    SceneObject& filler = Thing("Filler", "Filler3", {4, 0, 0});  // below 64
    world.Step(1.0f / 60.0f);
    struct Case {
        std::vector<std::string> tags;
        std::vector<SceneObject*> expected;
    };
    const Case cases[] = {
        {{"Late"}, {&late}},
        {{"Enemy", "Filler3"}, {&enemy, &filler}},
        {{"Untagged"}, {&plain}},
        {{"Filler4"}, {}},
        {{"Nobody", "Late", "Untagged"}, {&late, &plain}},
        {{}, {&late, &enemy, &plain, &filler}},
    };
    for (const Case& c : cases) {
        sensor.detectTags = c.tags;
        sensor.Invalidate();
        EXPECT_EQ(sensor.DetectedByDistance(), c.expected) << testing::PrintToString(c.tags);
    }
    sensor.detectTags = {"Enemy"};
    sensor.Invalidate();
    EXPECT_EQ(sensor.DetectedByDistance(), std::vector<SceneObject*>{&enemy});
    // The list still says Enemy, but the tag moves from one object to the other, so the answer
    // must swap as well.
    late.SetTag("Enemy");
    enemy.SetTag("Filler3");
    sensor.Invalidate();
    EXPECT_EQ(sensor.DetectedByDistance(), std::vector<SceneObject*>{&late});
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
