/*
 * Plays scripted device events into the input system and reads the state it reports frame by
 * frame. The script files events under frame numbers counted from 1, and the n-th Step delivers
 * those of frame n, so the count of Step calls in a test is its clock. Presses and releases each
 * show for one frame, and touches go from Began to Ended or Canceled. The last test feeds the
 * system directly, without a script.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/world.h"
#include "platform/input/input_script.h"
#include "platform/input/input_system.h"

namespace arena {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct InputFixture : ::testing::Test {
    World world;
    InputSystem& input = world.AddSystem<InputSystem>();
    InputScript script;
    // The input system already exists by now, as a member built with the fixture.
    void SetUp() override { script.Attach(world); }
    void Step() { world.Step(kDt); }
};

TEST_F(InputFixture, TouchPhasesAndDeltasFollowTheGesture) {
    // Down at frame 2, three moves of (60 / 3, -60 / 3) = (20, -20) in frames 3 to 5, and up at
    // frame 6.
    TouchId drag = script.Drag(2, {100, 100}, {160, 40}, 3);
    struct Expect {
        int count;
        TouchPhase phase;
        Vector2 position, delta;
    };
    const Expect frames[] = {
        {0, TouchPhase::Canceled, {}, {}},             // 1: nothing yet
        {1, TouchPhase::Began, {100, 100}, {0, 0}},    // 2
        {1, TouchPhase::Moved, {120, 80}, {20, -20}},  // 3
        {1, TouchPhase::Moved, {140, 60}, {20, -20}},  // 4
        {1, TouchPhase::Moved, {160, 40}, {20, -20}},  // 5
        {1, TouchPhase::Ended, {160, 40}, {0, 0}},     // 6: released where it stood
        {0, TouchPhase::Canceled, {}, {}},             // 7: gone
    };
    for (const Expect& e : frames) {
        Step();
        SCOPED_TRACE(world.GetTime().frameCount);
        ASSERT_EQ(input.TouchCount(), e.count);
        // Rows with a count of zero have no touch to read, so their other columns are fillers.
        if (!e.count) continue;
        Touch t = input.GetTouch(0);
        EXPECT_EQ(t.fingerId, drag);
        EXPECT_EQ(t.phase, e.phase);
        EXPECT_NEAR(t.position.x, e.position.x, 1e-3f);
        EXPECT_NEAR(t.position.y, e.position.y, 1e-3f);
        EXPECT_NEAR(t.deltaPosition.x, e.delta.x, 1e-3f);
        EXPECT_NEAR(t.deltaPosition.y, e.delta.y, 1e-3f);
        EXPECT_EQ(t.startPosition, (Vector2{100, 100}));
    }
}

TEST_F(InputFixture, ATouchThatDoesNotMoveIsStationaryAndMovingBackIsStationaryToo) {
    TouchId id = script.Hold(1, 5, {10, 10});
    // Two moves in one frame that cancel out. The phase compares where the touch stood at the last
    // frame with where it stands now, not whether move events came in.
    script.At(3).TouchMove(id, {30, 10});
    script.At(3).TouchMove(id, {10, 10});  // back where the frame started
    Step();
    Step();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    Step();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2{});
    // Frames 4 and 5; the hold releases at 5.
    Step();
    Step();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputFixture, APressAndReleaseBetweenTwoFramesIsStillSeen) {
    // Touch, key and button each go down and up before the frame that sees them.
    script.At(1).TouchDown(7, {5, 5});
    // One touch can report one phase per frame, so these three events spread over three: Began in
    // frame 1, Ended in frame 2, and the new press of the same id in frame 3.
    script.At(1).TouchUp(7, {5, 5});
    script.At(1).TouchDown(7, {50, 50});  // the id comes back at once
    script.At(1).KeyDown(Key::Space);
    script.At(1).KeyUp(Key::Space);
    script.At(1).MouseDown(0);
    script.At(1).MouseUp(0);

    Step();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    // Still reads as held although the release has arrived. The release is reported a frame later,
    // so code that polls once per frame cannot miss the press.
    EXPECT_TRUE(input.GetKey(Key::Space));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    Step();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Space));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    Step();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    // The second press kept its own position while it waited.
    EXPECT_EQ(input.GetTouch(0).position, (Vector2{50, 50}));
    EXPECT_FALSE(input.GetKeyDown(Key::Space));
}

TEST_F(InputFixture, KeysAndMouseButtonsGoDownHoldAndGoUpOnce) {
    // Down in frame 2 and up in frame 4, which leaves frame 3 as the one where the key is held
    // with neither edge reported.
    script.KeyHold(2, 4, Key::W);
    script.MouseHold(2, 4, {300, 200}, 1);
    script.At(3).MouseMove({310, 190});
    Step();
    EXPECT_FALSE(input.GetKey(Key::W));
    // No mouse is reported until an event from one arrives.
    EXPECT_FALSE(input.MousePresent());
    Step();
    EXPECT_TRUE(input.GetKeyDown(Key::W) && input.GetKey(Key::W));
    EXPECT_TRUE(input.GetMouseButtonDown(1) && input.GetMouseButton(1));
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_EQ(input.MousePosition(), (Vector2{300, 200}));
    Step();
    EXPECT_FALSE(input.GetKeyDown(Key::W));
    EXPECT_TRUE(input.GetKey(Key::W));
    EXPECT_FALSE(input.GetMouseButtonDown(1));
    EXPECT_TRUE(input.GetMouseButton(1));
    // From (300, 200) to (310, 190).
    EXPECT_EQ(input.MouseDelta(), (Vector2{10, -10}));
    Step();
    EXPECT_TRUE(input.GetKeyUp(Key::W));
    EXPECT_FALSE(input.GetKey(Key::W));
    EXPECT_TRUE(input.GetMouseButtonUp(1));
    // The button's release in this frame does not bring the pointer back to where the hold began.
    EXPECT_EQ(input.MouseDelta(), Vector2{});
    Step();
    EXPECT_FALSE(input.GetKeyUp(Key::W));
    EXPECT_FALSE(input.GetMouseButtonUp(1));
}

TEST_F(InputFixture, MultiTouchSwitchReportsOnlyTheFirstTouch) {
    // The spans overlap in a chain: the first is down in frames 1 to 4, the second in 2 to 7 and
    // the third in 6 to 7. At no point before frame 8 are the fingers all up.
    TouchId first = script.Hold(1, 4, {10, 10});
    TouchId second = script.Hold(2, 7, {500, 10});
    TouchId third = script.Hold(6, 7, {900, 10});
    input.multiTouchEnabled = false;
    Step();
    Step();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, first);
    EXPECT_EQ(input.FindTouch(second), nullptr);

    input.multiTouchEnabled = true;  // every touch is tracked all along
    // No step since the switch changed, so it acts when touches are read. The second touch still
    // shows Began because this is the frame in which it went down.
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(1).fingerId, second);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);

    input.multiTouchEnabled = false;
    Step();
    Step();
    Step();  // frame 5: the first has gone; the second began beside it, so it stays hidden
    EXPECT_EQ(input.TouchCount(), 0);
    Step();  // frame 6: the third began while the second was still down
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_EQ(input.FindTouch(third), nullptr);
    // Frames 7 and 8: the remaining two touches end, then disappear.
    Step();
    Step();
    TouchId fourth = script.TapAt(9, {1, 1});
    Step();  // frame 9: nothing else is down, so the new one is the first touch again
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, fourth);
}

TEST_F(InputFixture, FocusLossReleasesEverythingAndDropsInputUntilFocusReturns) {
    TouchId touch = script.Hold(1, 10, {10, 10});
    script.KeyHold(1, 10, Key::Space);
    script.MouseHold(1, 10, {5, 5}, 0);
    Step();
    Step();
    // Called between frames 2 and 3, and its effects are reported in frame 3. The scripted
    // releases are not due until frame 10, so the key-up, button-up and Canceled seen there come
    // from the loss of focus.
    input.SetFocused(false);
    script.At(3).KeyDown(Key::A);  // arrives while unfocused
    Step();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, touch);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(input.FocusLostThisFrame());
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Space));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetKey(Key::A));
    Step();
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_FALSE(input.FocusLostThisFrame());

    // Focus is queued ahead of the key in the same frame, so B counts while the A sent earlier was
    // dropped. The loop further down runs frames 6 to 11, past the releases scripted for frame 10.
    script.Focus(5, true);
    script.Key(5, Key::B);
    Step();
    EXPECT_TRUE(input.Focused());
    EXPECT_TRUE(input.GetKeyDown(Key::B));
    // The releases of presses that focus loss already ended change nothing.
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_FALSE(input.GetKeyUp(Key::Space));
}

TEST_F(InputFixture, FocusLostAndRegainedBetweenFramesStillReleases) {
    script.KeyHold(1, 10, Key::Space);
    Step();
    // Focus is back before the next step, so comparing focus from frame to frame would miss the
    // loss. The key is scripted to stay down until frame 10, which leaves the loss as the cause of
    // its release.
    input.SetFocused(false);
    input.SetFocused(true);
    Step();
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
}

TEST_F(InputFixture, BadDeviceValuesAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    InputFeed& f = script.At(1);
    f.KeyDown(static_cast<Key>(250));
    f.KeyDown(Key::None);
    f.MouseDown(7);
    f.MouseDown(-1);
    f.MouseMove({nan, 0});
    f.TouchDown(1, {nan, 1});
    f.TouchMove(99, {1, 1});  // never went down
    f.TouchUp(98, {1, 1});
    // Five more touches than the system tracks; the surplus is dropped. The full count expected
    // below also shows that the touch with the NaN position took no place.
    for (int i = 0; i < InputSystem::kMaxTouches + 5; ++i) f.TouchDown(100 + i, {1, 1});
    // A width of zero rejects the size as a whole, so the earlier 1280 by 720 stays.
    f.screenSize = Vector2{0, 720};
    f.text = std::string(5000, 'x');
    Step();
    EXPECT_FALSE(input.AnyKeyDown());
    EXPECT_FALSE(input.MousePresent());
    EXPECT_EQ(input.TouchCount(), InputSystem::kMaxTouches);
    EXPECT_EQ(input.FindTouch(1), nullptr);
    EXPECT_EQ(input.ScreenSize(), (Vector2{1280, 720}));
    EXPECT_EQ(input.TextThisFrame().size(), InputSystem::kMaxTextBytesPerFrame);
    // An index outside the list gives a touch with finger id -1 instead of reading past the end.
    EXPECT_EQ(input.GetTouch(-1).fingerId, -1);
    EXPECT_EQ(input.GetTouch(1000).fingerId, -1);

    script.ScreenSize(2, {1920, 1080});
    Step();
    EXPECT_EQ(input.ScreenSize(), (Vector2{1920, 1080}));
    // Text belongs to the frame it arrived in and is not carried over.
    EXPECT_TRUE(input.TextThisFrame().empty());
}

TEST(InputSystemOrder, UpdatingTwiceInAFrameChangesNothing) {
    World world;
    InputSystem& input = world.AddSystem<InputSystem>();
    input.Pending().KeyDown(Key::R);
    world.Step(kDt);
    // Step has already updated the system for this frame. If a repeat call moved the state on
    // again, the one-frame key-down would be lost.
    input.Update(world);  // as another system reading input in OnPollEvents would
    EXPECT_TRUE(input.GetKeyDown(Key::R));
}

}  // namespace
}  // namespace arena
