/*
 * Runs tweens inside a real World at a fixed frame step and checks what their targets hold
 * afterwards. A tween is set up through chained calls and then advances as RunFrames steps the
 * world, so expected values follow from frames times step. Tests that check a value part of the
 * way use easing 1, the linear curve, to keep that sum simple. Count and IsRunning show whether a
 * tween is still in the system.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace arena::tween {
namespace {

constexpr float kDt = 0.05f;

// world must stay the first member: members are initialised in declaration order, and both
// references below are obtained from it.
struct TweenTest : ::testing::Test {
    World world;
    TweenSystem& tweens = world.AddSystem<TweenSystem>();
    SceneObject& obj = world.CreateObject("o");
};

TEST_F(TweenTest, RunsToTheEndValueAndStops) {
    obj.SetLocalScale({0, 0, 0});
    TweenId id = tweens.ScaleTo(obj, {1, 1, 1}, 0.5f).SetEase(1).Id();
    world.RunFrames(5, kDt);  // 0.25 s: half way, linear
    EXPECT_NEAR(obj.LocalScale().x, 0.5f, 1e-3f);
    EXPECT_TRUE(tweens.IsRunning(id));
    // Six frames rather than five bring the total to 0.55 s, so rounding in the summed steps
    // cannot leave the tween just short of 0.5 s.
    world.RunFrames(6, kDt);
    EXPECT_EQ(obj.LocalScale(), (Vector3{1, 1, 1}));
    EXPECT_FALSE(tweens.IsRunning(id));
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenTest, StartValueIsReadOnTheFirstUpdate) {
    // The position is changed after the tween was started but before it first runs.
    TweenId id = tweens.MoveAxisTo(obj, 1, 10.0f, 1.0f).SetEase(1).Id();
    obj.SetPosition({3, 4, 5});
    world.RunFrames(10, kDt);
    // Ten frames are half the second, so y is half way from the new 4 to 10, which is 7.
    EXPECT_NEAR(obj.Position().y, 4 + 6 * 0.5f, 1e-3f);
    EXPECT_NEAR(obj.Position().x, 3, 1e-5f);  // other axes untouched
    EXPECT_TRUE(tweens.IsRunning(id));
}

TEST_F(TweenTest, EndlessLoopsOfEachType) {
    struct Case {
        LoopType type;
        float at;        // seconds of game time
        float expected;  // local x, from 0 toward 1 over 1 s
    } cases[] = {
        {LoopType::Restart, 1.5f, 0.5f},     {LoopType::Restart, 2.25f, 0.25f},
        {LoopType::Yoyo, 1.25f, 0.75f},      {LoopType::Yoyo, 2.25f, 0.25f},
        {LoopType::Incremental, 1.5f, 1.5f}, {LoopType::Incremental, 3.25f, 3.25f},
    };
    for (const Case& c : cases) {
        World w;
        auto& ts = w.AddSystem<TweenSystem>();
        SceneObject& o = w.CreateObject("o");
        ts.LocalMoveTo(o, {1, 0, 0}, 1.0f).SetEase(1).SetLoops(-1, c.type);
        // Rounded because a quotient such as 1.25 / 0.05 may land just under 25, and a plain cast
        // would then lose a frame.
        w.RunFrames(static_cast<int>(std::lround(c.at / kDt)), kDt);
        EXPECT_NEAR(o.LocalPosition().x, c.expected, 1e-3f)
            << static_cast<int>(c.type) << " at " << c.at;
        EXPECT_EQ(ts.Count(), 1u);  // still running
    }
}

TEST_F(TweenTest, RotationTakesTheShortestWay) {
    obj.SetRotation(Quaternion::Euler(0, 0, 10));
    tweens.RotateTo(obj, {0, 0, 370}, 1.0f).SetEase(1);  // same orientation: no turn at all
    world.RunFrames(10, kDt);
    // Blending the raw angles from 10 to 370 would be at 190 degrees by now, half a turn away.
    EXPECT_NEAR(Angle(obj.Rotation(), Quaternion::Euler(0, 0, 10)), 0.0f, 0.05f);

    SceneObject& spinner = world.CreateObject("s");
    tweens.RotateTo(spinner, {0, 0, 90}, 1.0f).SetEase(1).SetLoops(-1, LoopType::Incremental);
    world.RunFrames(30, kDt);  // 1.5 loops of 90 degrees
    // One whole pass of 90 plus half of the next; a Restart loop would show 45 here.
    EXPECT_NEAR(Angle(spinner.Rotation(), Quaternion::Euler(0, 0, 135)), 0.0f, 0.2f);
}

TEST_F(TweenTest, DiesWithItsTargetAndObeysTimeScale) {
    SceneObject& doomed = world.CreateObject("d");
    // Endless, so when it leaves the count the cause is its target's destruction and not reaching
    // its end.
    tweens.ScaleTo(doomed, {2, 2, 2}, 1.0f).SetLoops(-1, LoopType::Yoyo);
    world.SetTimeScale(0.0f);
    Vector3 before = obj.LocalScale();
    tweens.ScaleTo(obj, {5, 5, 5}, 1.0f);
    world.RunFrames(10, kDt);
    EXPECT_EQ(obj.LocalScale(), before);
    world.SetTimeScale(1.0f);
    world.Destroy(doomed);
    world.RunFrames(2, kDt);
    // The one left is the tween on obj: the ten frames at scale zero added no time, so it has used
    // 0.1 s of its 1 s.
    EXPECT_EQ(tweens.Count(), 1u);
}

TEST_F(TweenTest, CustomValueAndTwoTweensOnOneProperty) {
    Vector3 size{100, 20, 0};
    tweens
        .ValueTo(
            obj, [&] { return size; }, [&](Vector3 v) { size = v; }, {0, 20, 0}, 0.5f)
        .SetEase(1);
    world.RunFrames(5, kDt);
    EXPECT_NEAR(size.x, 50, 1e-2f);
    world.RunFrames(6, kDt);
    EXPECT_EQ(size.x, 0.0f);

    tweens.ScaleTo(obj, {3, 3, 3}, 1.0f).SetLoops(-1, LoopType::Yoyo);
    tweens.ScaleTo(obj, {3, 3, 3}, 1.0f).SetLoops(-1, LoopType::Yoyo);
    // The value tween above has already finished, so these are the two scale tweens: the second
    // does not replace the first.
    EXPECT_EQ(tweens.Count(), 2u);
    tweens.KillAll(obj);
    EXPECT_EQ(tweens.Count(), 0u);
}

// A getter or setter may start tweens of its own (a widget that animates its children when
// resized); the tween whose callback it is must still be sound when the table grows under it.
TEST_F(TweenTest, CallbacksThatStartManyTweensLeaveTheRunningOneSound) {
    Vector3 size{0, 0, 0};
    bool spawned = false;
    auto spawnMany = [&] {
        // Without this guard each read through the getter would start another 300 tweens.
        if (spawned) return;
        spawned = true;
        for (int i = 0; i < 300; ++i) tweens.ScaleTo(obj, {2, 2, 2}, 1.0f);
    };
    tweens
        .ValueTo(
            obj,
            [&] {
                spawnMany();
                return size;
            },
            [&](Vector3 v) { size = v; }, {10, 0, 0}, 0.5f)
        .SetEase(1);
    world.RunFrames(12, kDt);
    EXPECT_EQ(size.x, 10.0f);
    EXPECT_TRUE(spawned);
}

}  // namespace
}  // namespace arena::tween
