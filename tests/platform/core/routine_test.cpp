/*
 * Checks when routines owned by a component start, resume and stop. StartRoutine runs the body up
 * to its first wait, and later Steps resume it as game time, frames or an asynchronous result
 * allow. The routines of Timed log their progress in steps, and the tests compare that log and the
 * world's routine count after a chosen number of 0.1 second frames.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"

namespace arena {
namespace {

constexpr float kDt = 0.1f;

class Timed : public Component {
public:
    std::vector<std::string> steps;
    AsyncResult<int> pending;

    Routine WaitTwice() {
        steps.push_back("start");
        co_await Seconds(0.25);
        steps.push_back("after 0.25");
        co_await NextFrame();
        steps.push_back("next frame");
    }
    Routine Forever() {
        for (;;) {
            steps.push_back("tick");
            // The wait must suspend even for zero seconds, or this loop would never hand control
            // back.
            co_await Seconds(0.0);
        }
    }
    Routine AwaitResult() {
        int v = co_await pending;
        steps.push_back("got " + std::to_string(v));
    }
    Routine StopsItself() {
        steps.push_back("before");
        // The call returns into the body that is still running, so the routine can end no earlier
        // than the next co_await.
        StopAllRoutines();
        co_await NextFrame();
        steps.push_back("never");
    }
};

struct RoutineTest : ::testing::Test {
    World world;
    SceneObject& obj = world.CreateObject("o");
    Timed& t = obj.AddComponent<Timed>();
};

TEST_F(RoutineTest, RunsAtOnceThenWaitsGameSecondsThenOneFrame) {
    t.StartRoutine(t.WaitTwice());
    EXPECT_EQ(t.steps, (std::vector<std::string>{"start"}));
    world.Step(kDt);  // 0.1
    world.Step(kDt);  // 0.2
    EXPECT_EQ(t.steps.size(), 1u);
    // The wait of 0.25 falls between frames, so it ends on the first frame past it, at 0.3.
    world.Step(kDt);  // 0.3
    EXPECT_EQ(t.steps.back(), "after 0.25");
    world.Step(kDt);
    EXPECT_EQ(t.steps.back(), "next frame");
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, ZeroSecondsResumesOnTheNextFrameOnly) {
    t.StartRoutine(t.Forever());
    EXPECT_EQ(t.steps.size(), 1u);
    world.RunFrames(3, kDt);
    // One tick at the start plus one for each of the three frames.
    EXPECT_EQ(t.steps.size(), 4u);
}

TEST_F(RoutineTest, TimeScaleZeroPausesGameTimeWaits) {
    t.StartRoutine(t.WaitTwice());
    world.SetTimeScale(0.0f);
    world.RunFrames(20, kDt);
    EXPECT_EQ(t.steps.size(), 1u);
    EXPECT_DOUBLE_EQ(world.GetTime().time, 0.0);
    // Real time ignores the scale: 20 frames of 0.1 make 2 seconds.
    EXPECT_NEAR(world.GetTime().realtime, 2.0, 1e-6);
    world.SetTimeScale(0.5f);
    world.RunFrames(4, kDt);  // 0.2 s of game time at half speed
    EXPECT_EQ(t.steps.size(), 1u);
    // Game time goes from 0.2 to 0.3. The wait may end on either frame, since the first lands on
    // 0.25, so a further entry is allowed.
    world.RunFrames(2, kDt);
    ASSERT_GE(t.steps.size(), 2u);
    EXPECT_EQ(t.steps[1], "after 0.25");
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingTheComponentDoesNot) {
    t.StartRoutine(t.Forever());
    t.SetEnabled(false);
    world.Step(kDt);
    EXPECT_EQ(t.steps.size(), 2u);
    obj.SetActive(false);
    world.RunFrames(3, kDt);
    EXPECT_EQ(t.steps.size(), 2u);
    EXPECT_EQ(world.Routines().Count(), 0u);
    obj.SetActive(true);
    world.RunFrames(3, kDt);
    EXPECT_EQ(t.steps.size(), 2u);  // stopped for good, not paused
    // The component is still disabled here; an active object is enough to start a routine.
    RoutineId none = t.StartRoutine(t.Forever());
    EXPECT_TRUE(none.Valid());
}

TEST_F(RoutineTest, DestructionStopsRoutines) {
    t.StartRoutine(t.Forever());
    world.Destroy(obj);
    world.Step(kDt);  // the routine still runs in the frame of the destroy
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, InactiveObjectCannotStartARoutine) {
    obj.SetActive(false);
    // A refused start returns an invalid id and leaves a log message.
    EXPECT_FALSE(t.StartRoutine(t.Forever()).Valid());
    EXPECT_TRUE(world.GetLog().HasFragment("inactive"));
}

TEST_F(RoutineTest, StopOneOrAllOfAComponentsRoutines) {
    RoutineId a = t.StartRoutine(t.Forever());
    t.StartRoutine(t.Forever());
    EXPECT_EQ(world.Routines().CountFor(&t), 2u);
    // Stopping by id leaves the component's other routine running.
    t.StopRoutine(a);
    EXPECT_FALSE(world.Routines().IsRunning(a));
    EXPECT_EQ(world.Routines().CountFor(&t), 1u);
    t.StopAllRoutines();
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, ARoutineCanStopItselfWhileRunning) {
    t.StartRoutine(t.StopsItself());
    world.RunFrames(3, kDt);
    EXPECT_EQ(t.steps, (std::vector<std::string>{"before"}));
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, AwaitsAnAsynchronousResult) {
    t.StartRoutine(t.AwaitResult());
    world.RunFrames(3, kDt);
    // Nothing is logged before the await, so an empty list means the routine is still waiting.
    EXPECT_TRUE(t.steps.empty());
    t.pending.Complete(7);
    world.Step(kDt);
    EXPECT_EQ(t.steps, (std::vector<std::string>{"got 7"}));
}

}  // namespace
}  // namespace arena
