/*
 * Checks how a camera converts between screen, viewport and world points, and which camera a world
 * picks as its main one. The fixture builds a world with a 1280 by 720 input system and one tagged
 * camera object; the tests then move that object or change tags, depths and enabled states and ask
 * the camera again. Expected angles come from trigonometry on the field of view, not from the
 * camera. Changes are read back without a Step, except for a destroy, which needs one to take
 * effect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/math/mathf.h"

namespace arena {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct CameraFixture : ::testing::Test {
    // Members initialise in declaration order, and the references below point into this world, so
    // it has to stay first.
    World world;
    InputSystem& input = world.AddSystem<InputSystem>(Vector2{1280, 720});
    SceneObject& object = world.CreateObject("Main Camera");
    Camera& camera = object.AddComponent<Camera>();
    CameraFixture() { object.SetTag("MainCamera"); }
};

TEST_F(CameraFixture, TheRayThroughTheCentreIsTheForwardAxisInAnyPose) {
    const Quaternion poses[] = {
        Quaternion::Identity(),
        Quaternion::Euler(0, 90, 0),
        Quaternion::Euler(30, -45, 0),
        Quaternion::LookRotation({1, -2, 3}),
    };
    for (const Quaternion& q : poses) {
        object.SetPositionAndRotation({3, 4, -5}, q);
        for (Ray r :
             {camera.ScreenPointToRay({640, 360}), camera.ViewportPointToRay({0.5f, 0.5f})}) {
            ExpectNear(r.direction, object.Forward());
            // Rays start on the near plane, nearClip ahead of the object, not at the object's
            // position.
            ExpectNear(r.origin, object.Position() + object.Forward() * camera.nearClip);
        }
    }
}

TEST_F(CameraFixture, EdgesAndCornersOfTheScreenMatchTheFieldOfView) {
    camera.fieldOfView = 60.0f;
    object.SetRotation(Quaternion::Euler(0, 90, 0));  // looking along +x; its right is -z
    float tanY = std::tan(30.0f * mathf::kDeg2Rad);
    // The field of view is vertical, so the aspect ratio widens it sideways: tan 30 is about
    // 0.577, times 1280/720 gives 1.026, or about 45.7 degrees to the right edge. The corner
    // combines both tangents to 1.178, about 49.7 degrees.
    float tanX = tanY * 1280.0f / 720.0f;
    struct Case {
        Vector2 pixel;
        float angle;       // from the forward axis, degrees
        Vector3 sideways;  // the world direction the ray leans toward
    };
    const Case cases[] = {
        {{640, 720}, 30.0f, {0, 1, 0}},                                // top edge
        {{640, 0}, 30.0f, {0, -1, 0}},                                 // bottom edge
        {{1280, 360}, std::atan(tanX) * mathf::kRad2Deg, {0, 0, -1}},  // right edge
        {{0, 0}, std::atan(std::hypot(tanX, tanY)) * mathf::kRad2Deg, {0, -1, 1}},
    };
    for (const Case& c : cases) {
        Ray r = camera.ScreenPointToRay(c.pixel);
        SCOPED_TRACE(testing::Message() << c.pixel.x << "," << c.pixel.y);
        EXPECT_NEAR(Angle(object.Forward(), r.direction), c.angle, 1e-3f);
        // The angle alone would also accept a mirrored ray. Just the sign of the dot product
        // matters, so the sideways vectors need not be unit length.
        EXPECT_GT(Dot(r.direction, c.sideways), 0.0f);
        EXPECT_NEAR(r.direction.Magnitude(), 1.0f, 1e-5f);
    }
    // A wider screen sees further to the sides, the same height.
    input.SetScreenSize({2000, 720});
    // 0.577 * 2000 / 720 is about 1.604, so the edge now lies about 58 degrees out.
    EXPECT_NEAR(Angle(object.Forward(), camera.ScreenPointToRay({2000, 360}).direction),
                std::atan(tanY * 2000.0f / 720.0f) * mathf::kRad2Deg, 1e-3f);
}

TEST_F(CameraFixture, WorldToScreenAndBackIsTheSamePoint) {
    object.SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(15, 200, 0));
    const Vector3 points[] = {
        object.Position() + object.Forward() * 10.0f, object.TransformPoint({2, -1, 7}),
        object.TransformPoint({-30, 12, 50}),  // off the screen: still invertible
    };
    for (Vector3 p : points) {
        Vector3 s = camera.WorldToScreenPoint(p);
        ExpectNear(camera.ScreenToWorldPoint(s), p, 1e-3f);
        Ray r = camera.ScreenPointToRay({s.x, s.y});
        // Projecting onto the ray gives its closest point to p, which equals p only if the ray
        // really passes through it.
        float along = Dot(p - r.origin, r.direction);
        ExpectNear(r.GetPoint(along), p, 1e-3f);
        Vector3 v = camera.WorldToViewportPoint(p);
        EXPECT_NEAR(v.x * 1280.0f, s.x, 1e-2f);
        // Depth is in world units in both spaces; only x and y are scaled by the screen size.
        EXPECT_NEAR(v.z, s.z, 1e-4f);
    }
    // The centre of the screen ten units ahead; a point behind has a negative depth.
    Vector3 ahead = camera.WorldToScreenPoint(points[0]);
    EXPECT_NEAR(ahead.x, 640.0f, 1e-2f);
    EXPECT_NEAR(ahead.y, 360.0f, 1e-2f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    EXPECT_LT(camera.WorldToScreenPoint(object.Position() - object.Forward()).z, 0.0f);
    // Right and up on the screen are the camera's right and up.
    Vector3 right = camera.WorldToScreenPoint(object.TransformPoint({1, 0, 10}));
    Vector3 up = camera.WorldToScreenPoint(object.TransformPoint({0, 1, 10}));
    EXPECT_GT(right.x, 640.0f);
    EXPECT_GT(up.y, 360.0f);
}

TEST_F(CameraFixture, TheMainCameraIsTheDeepestLiveOneTaggedMainCamera) {
    EXPECT_EQ(Camera::Main(world), &camera);
    SceneObject& aim = world.CreateObject("aim");
    aim.SetTag("SubCamera");
    Camera& sub = aim.AddComponent<Camera>();
    sub.depth = 10;
    EXPECT_EQ(Camera::Main(world), &camera);  // not tagged

    SceneObject& other = world.CreateObject("other");
    other.SetTag("MainCamera");
    Camera& second = other.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), &camera);  // same depth: the first created
    second.depth = 1;
    EXPECT_EQ(Camera::Main(world), &second);
    second.SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), &camera);
    // Enabled again first, so that the inactive object alone must rule this camera out.
    second.SetEnabled(true);
    other.SetActive(false);
    EXPECT_EQ(Camera::Main(world), &camera);
    object.SetTag("Untagged");
    // No untagged camera steps in, however deep: sub still has depth 10.
    EXPECT_EQ(Camera::Main(world), nullptr);

    std::vector<Camera*> all;
    Camera::AllActive(world, all);
    // The tag plays no part in this list, but the camera on the inactive object is left out.
    EXPECT_EQ(all, (std::vector<Camera*>{&camera, &sub}));
    world.Destroy(aim);
    // A step of zero seconds carries out the pending destroy without advancing time.
    world.Step(0.0f);
    all.clear();
    Camera::AllActive(world, all);
    EXPECT_EQ(all, (std::vector<Camera*>{&camera}));
}

// Uses no fixture, because the fixture would add an input system.
TEST(CameraScreen, WithoutAnInputSystemTheScreenIs1280By720) {
    World world;
    Camera& camera = world.CreateObject("c").AddComponent<Camera>();
    EXPECT_EQ(camera.ScreenSize(), (Vector2{1280, 720}));
    ExpectNear(camera.ScreenPointToRay({640, 360}, {0, 0}).direction, {0, 0, 1});
}

}  // namespace
}  // namespace arena
