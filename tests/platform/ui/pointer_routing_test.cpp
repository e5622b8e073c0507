#include "platform/ui/image.h"
#include "ui_fixture.h"

namespace arena {
namespace {

using test::UiFixture;

TEST_F(UiFixture, ATapOnAButtonClicksItAndATapBesideItDoesNot) {
    struct Case {
        Vector2 screen;
        Vector2 tap;
        bool clicks;
    };
    // A 200 x 100 button centred at (300, 200) of the 1280 x 720 reference.
    const Case cases[] = {
        {{1280, 720}, {300, 200}, true},   {{1280, 720}, {399, 249}, true},  // inside the corner
        {{1280, 720}, {410, 200}, false},                                    // just beside it
        {{1280, 720}, {300, 260}, false},                                    // just above it
        {{2560, 1440}, {600, 400}, true},   // twice the size: the button is at twice the place
        {{2560, 1440}, {300, 200}, false},  // where it would be unscaled
        {{2560, 1440}, {790, 490}, true},  {{640, 360}, {150, 100}, true},
        {{640, 360}, {210, 100}, false},
    };
    Counts counts;
    CountingButton(Box("b", {0, 0}, {300, 200}, {200, 100}), counts);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " tap " << c.tap.x << "," << c.tap.y);
        input.SetScreenSize(c.screen);
        counts = {};
        script.TapAt(Frame() + 1, c.tap);
        Step(3);
        EXPECT_EQ(counts.clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(counts.downs, counts.clicks);
    }
}

TEST_F(UiFixture, HoldingPressesOnDownAndReleasesOnUpAndSlidingOffDoesNotClick) {
    Counts counts;
    Button& b = CountingButton(Box("fire", {1, 0}, {-100, 100}, {120, 120}), counts);
    script.Hold(2, 6, {1180, 100});
    Step();
    EXPECT_FALSE(b.IsPressed());
    Step();  // frame 2: down
    EXPECT_EQ(counts.downs, 1);
    EXPECT_TRUE(b.IsPressed());
    EXPECT_EQ(counts.ups, 0);
    Step(3);  // held
    EXPECT_EQ(counts.downs, 1);
    EXPECT_EQ(counts.ups, 0);
    Step();  // frame 6: up, on the button
    EXPECT_EQ(counts.ups, 1);
    EXPECT_EQ(counts.clicks, 1);
    EXPECT_FALSE(b.IsPressed());

    TouchId slide = script.Drag(8, {1180, 100}, {600, 100}, 2);
    Step(5);
    EXPECT_EQ(counts.downs, 2);
    EXPECT_EQ(counts.ups, 2);
    EXPECT_EQ(counts.clicks, 1);  // it ended off the button
    (void)slide;

    // The mouse presses it the same way.
    script.Click(Frame() + 1, {1180, 100});
    Step(2);
    EXPECT_EQ(counts.downs, 3);
    EXPECT_EQ(counts.clicks, 2);
}

TEST_F(UiFixture, TheTopmostWidgetTakesThePress) {
    Counts under, over, child, sorted;
    SceneObject& a = Box("under", {0, 0}, {100, 100}, {100, 100});
    CountingButton(a, under);
    SceneObject& b = Box("over", {0, 0}, {150, 100}, {100, 100});  // later sibling, overlaps
    CountingButton(b, over);
    SceneObject& c = Box("child", {0.5f, 0.5f}, {-40, 0}, {20, 20}, &a);  // inside `under`
    CountingButton(c, child);

    auto tap = [&](Vector2 p) {
        script.TapAt(Frame() + 1, p);
        Step(2);
    };
    tap({110, 100});  // both buttons: the later sibling wins
    EXPECT_EQ(over.clicks, 1);
    EXPECT_EQ(under.clicks, 0);
    tap({60, 100});  // the child draws over its parent
    EXPECT_EQ(child.clicks, 1);
    EXPECT_EQ(under.clicks, 0);

    b.GetComponent<Button>()->interactable = false;  // passed through
    tap({110, 100});
    EXPECT_EQ(under.clicks, 1);
    b.GetComponent<Button>()->interactable = true;
    b.SetActive(false);  // inactive: passed through
    tap({110, 100});
    EXPECT_EQ(under.clicks, 2);
    b.SetActive(true);
    b.GetComponent<Button>()->SetEnabled(false);
    tap({110, 100});
    EXPECT_EQ(under.clicks, 3);

    // A decorative image over it lets pointers through; one marked as a target stops them.
    SceneObject& panel = Box("panel", {0, 0}, {100, 100}, {300, 300});
    Image& img = panel.AddComponent<Image>();
    tap({60, 100});
    EXPECT_EQ(child.clicks, 2);
    img.raycastTarget = true;
    tap({60, 100});
    EXPECT_EQ(child.clicks, 2);
    EXPECT_TRUE(ui.IsPointOverUi(world, {60, 100}));
    panel.SetActive(false);

    // A canvas with a higher sorting order is on top whatever the creation order.
    SceneObject& top = world.CreateObject("top");
    top.AddComponent<Canvas>().sortingOrder = 1;
    SceneObject& back = world.CreateObject("back");
    back.AddComponent<Canvas>().sortingOrder = -1;
    CountingButton(Box("sorted", {0, 0}, {100, 100}, {50, 50}, &top), sorted);
    Counts behind;
    CountingButton(Box("behind", {0, 0}, {100, 100}, {50, 50}, &back), behind);
    tap({100, 100});
    EXPECT_EQ(sorted.clicks, 1);
    EXPECT_EQ(child.clicks + under.clicks + behind.clicks, 2 + 3 + 0);
}

TEST_F(UiFixture, APressOnAnObjectWithAnImageAndAButtonGoesToTheButton) {
    Counts counts;
    SceneObject& o = Box("b", {0, 0}, {100, 100}, {100, 100});
    o.AddComponent<Image>().raycastTarget = true;  // added first
    CountingButton(o, counts);
    script.TapAt(1, {100, 100});
    Step(2);
    EXPECT_EQ(counts.clicks, 1);
}

// Game code reads a press in OnFrame of the same frame.
struct PressReader : Component {
    bool pressed = false;
    std::int64_t seenAt = -1;
    void OnFrame() override {
        if (pressed && seenAt < 0) seenAt = GetWorld().GetTime().frameCount;
    }
};

TEST_F(UiFixture, GameCodeSeesThisFramesPressAndCanTellTouchesOverTheInterface) {
    SceneObject& o = Box("b", {0, 0}, {100, 100}, {100, 100});
    Button& b = o.AddComponent<Button>();
    auto& reader = world.CreateObject("reader").AddComponent<PressReader>();
    b.onPointerDown.Add([&reader] { reader.pressed = true; });

    TouchId onButton = script.Drag(3, {100, 100}, {700, 400}, 2);  // slides off
    TouchId onWorld = script.Drag(3, {700, 400}, {100, 100}, 2);   // slides onto it
    Step(3);
    EXPECT_EQ(reader.seenAt, 3);
    EXPECT_TRUE(ui.IsPointerOverUi(onButton));
    EXPECT_FALSE(ui.IsPointerOverUi(onWorld));
    Step(2);
    EXPECT_TRUE(ui.IsPointerOverUi(onButton));  // it began on the interface
    EXPECT_TRUE(ui.IsPointerOverUi(onWorld));   // it is over the button now
    Step();                                     // released: still answered on its last frame
    EXPECT_TRUE(ui.IsPointerOverUi(onButton));
    Step();
    EXPECT_FALSE(ui.IsPointerOverUi(onButton));

    script.At(Frame() + 1).MouseMove({100, 100});
    Step();
    EXPECT_TRUE(ui.IsPointerOverUi(kMousePointerId));
    script.At(Frame() + 1).MouseMove({500, 500});
    Step();
    EXPECT_FALSE(ui.IsPointerOverUi(kMousePointerId));
}

TEST_F(UiFixture, FocusLossAndTheMultiTouchSwitchEndPressesWithoutClicks) {
    Counts counts;
    Button& b = CountingButton(Box("b", {0, 0}, {100, 100}, {100, 100}), counts);
    script.Hold(1, 20, {100, 100});
    script.MouseHold(1, 20, {100, 100});
    Step(2);
    EXPECT_EQ(counts.downs, 2);
    input.SetFocused(false);
    Step();
    EXPECT_EQ(counts.ups, 2);
    EXPECT_EQ(counts.clicks, 0);
    EXPECT_FALSE(b.IsPressed());
    input.SetFocused(true);

    // With multi-touch off a second finger cannot press, and switching it off mid-press ends
    // the press of a finger that is no longer reported.
    input.multiTouchEnabled = false;
    counts = {};
    script.Hold(Frame() + 1, Frame() + 10, {500, 500});
    script.Hold(Frame() + 2, Frame() + 10, {100, 100});
    Step(3);
    EXPECT_EQ(counts.downs, 0);
    input.multiTouchEnabled = true;
    Step();
    EXPECT_EQ(counts.downs, 0);  // it was already down: no press begins mid-touch
    script.Hold(Frame() + 1, Frame() + 10, {100, 100});
    Step();
    EXPECT_EQ(counts.downs, 1);
    input.multiTouchEnabled = false;
    Step();
    EXPECT_EQ(counts.ups, 1);
    EXPECT_EQ(counts.clicks, 0);
}

TEST_F(UiFixture, AClickThatHidesItsPanelLetsALaterTouchOfTheFrameReachWhatWasBelow) {
    Counts below;
    CountingButton(Box("below", {0, 0}, {100, 100}, {100, 100}), below);
    SceneObject& panel = Box("panel", {0, 0}, {100, 100}, {100, 100});
    Button& close = panel.AddComponent<Button>();
    close.onClick.Add([&panel] { panel.SetActive(false); });
    script.TapAt(1, {100, 100});
    script.TapAt(2, {100, 100});  // a second finger lands as the first one lifts
    Step(2);
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(below.downs, 1);
    Step();
    EXPECT_EQ(below.clicks, 1);
}

}  // namespace
}  // namespace arena
