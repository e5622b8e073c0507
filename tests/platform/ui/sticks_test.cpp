#include <cmath>

#include "platform/ui/touch_drag_field.h"
#include "platform/ui/virtual_joystick.h"
#include "ui_fixture.h"

namespace arena {
namespace {

using test::UiFixture;

// A 200 x 200 stick centred at (200, 200): radius 100 pixels at the reference resolution.
struct StickFixture : UiFixture {
    SceneObject& object = Box("stick", {0, 0}, {200, 200}, {200, 200});
    VirtualJoystick& stick = object.AddComponent<VirtualJoystick>();
};

TEST_F(StickFixture, TheValueIsTheKnobOffsetOverTheRadiusClampedToTheUnitDisc) {
    struct Case {
        Vector2 at;
        Vector2 value;
    };
    const Case cases[] = {
        {{200, 200}, {0, 0}},
        {{250, 200}, {0.5f, 0}},
        {{300, 200}, {1, 0}},
        {{200, 120}, {0, -0.8f}},
        {{100, 200}, {-1, 0}},
        {{400, 200}, {1, 0}},                // past the edge: clamped
        {{300, 300}, {0.70711f, 0.70711f}},  // the corner lies outside the disc
        {{1000, 200}, {1, 0}},               // far outside the rectangle, still owned
    };
    TouchId id = script.Hold(1, 20, {200, 200});
    Step();
    for (const Case& c : cases) {
        script.At(Frame() + 1).TouchMove(id, c.at);
        Step();
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_NEAR(stick.Horizontal(), c.value.x, 1e-4f);
        EXPECT_NEAR(stick.Vertical(), c.value.y, 1e-4f);
        EXPECT_LE(stick.Value().Magnitude(), 1.0f + 1e-5f);
    }
    EXPECT_TRUE(stick.IsPressed());
    EXPECT_EQ(stick.Owner(), id);
    Vector2 knob = stick.KnobScreenPosition();
    EXPECT_NEAR(knob.x, 300, 1e-3f);
    EXPECT_NEAR(knob.y, 200, 1e-3f);
}

TEST_F(StickFixture, TheFirstTouchOwnsItUntilItEndsAndReleaseResetsToZero) {
    TouchId first = script.Hold(1, 6, {250, 200});
    TouchId second = script.Hold(2, 10, {200, 150});  // inside too, but the stick is taken
    script.At(3).TouchMove(second, {200, 100});
    Step(3);
    EXPECT_EQ(stick.Owner(), first);
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(stick.Vertical(), 0.0f, 1e-4f);
    EXPECT_TRUE(ui.IsPointerOverUi(second));
    Step(3);  // frame 6: the first lifts
    EXPECT_FALSE(stick.IsPressed());
    EXPECT_EQ(stick.Value(), Vector2{});
    script.At(7).TouchMove(second, {200, 300});  // the second never took it
    Step();
    EXPECT_EQ(stick.Value(), Vector2{});

    // On a canvas twice the reference size everything scales: 100 reference units is
    // still the radius.
    input.SetScreenSize({2560, 1440});
    script.Hold(Frame() + 1, Frame() + 5, {500, 400});
    Step();
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(stick.RadiusPixels(), 200.0f, 1e-3f);

    object.SetActive(false);  // switching it off lets go as well
    EXPECT_EQ(stick.Value(), Vector2{});
}

TEST_F(StickFixture, AFloatingStickCentresWhereThePressBegan) {
    stick.centreOnPress = true;
    TouchId id = script.Hold(1, 5, {250, 150});
    script.At(2).TouchMove(id, {250, 200});
    Step();
    EXPECT_EQ(stick.Value(), Vector2{});
    Step();
    EXPECT_NEAR(stick.Vertical(), 0.5f, 1e-4f);
    EXPECT_NEAR(stick.CentreScreenPosition().x, 250.0f, 1e-4f);
}

TEST_F(StickFixture, KeysDriveItWhileNoTouchOwnsIt) {
    script.KeyHold(1, 10, Key::D);
    script.KeyHold(2, 10, Key::UpArrow);
    Step();
    EXPECT_EQ(stick.Value(), (Vector2{1, 0}));
    Step();
    EXPECT_NEAR(stick.Horizontal(), 0.70711f, 1e-4f);
    EXPECT_NEAR(stick.Vertical(), 0.70711f, 1e-4f);
    script.Hold(3, 5, {150, 200});  // a touch takes over
    Step();
    EXPECT_NEAR(stick.Horizontal(), -0.5f, 1e-4f);
    EXPECT_NEAR(stick.Vertical(), 0.0f, 1e-4f);
    Step(2);
    EXPECT_NEAR(stick.Vertical(), 0.70711f, 1e-4f);
    stick.keyboard = false;
    EXPECT_EQ(stick.Value(), Vector2{});

    stick.keyboard = true;
    stick.deadZone = 0.2f;
    script.Hold(Frame() + 1, Frame() + 5, {210, 200});  // 0.1: inside the dead zone
    Step();
    EXPECT_EQ(stick.Value(), Vector2{});
}

TEST_F(UiFixture, ADragFieldReportsThisFramesMovementOfItsOwnerOnly) {
    SceneObject& area = world.CreateObject("drag", canvasObject);
    area.AddComponent<RectTransform>().Stretch({0.5f, 0}, {1, 1});  // the right half
    TouchDragField& field = area.AddComponent<TouchDragField>();

    TouchId owner = script.Hold(1, 8, {900, 300});
    script.At(3).TouchMove(owner, {912, 305});
    script.At(5).TouchMove(owner, {900, 300});
    TouchId outsider = script.Hold(2, 8, {200, 300});  // began outside the field
    script.At(3).TouchMove(outsider, {1000, 300});
    TouchId latecomer = script.Hold(2, 8, {1000, 500});  // inside, but the field is taken
    script.At(4).TouchMove(latecomer, {1050, 500});

    struct Expect {
        bool pressed;
        Vector2 delta;
    };
    const Expect frames[] = {
        {true, {0, 0}},     // 1: began
        {true, {0, 0}},     // 2
        {true, {12, 5}},    // 3
        {true, {0, 0}},     // 4: still, while another touch moves inside it
        {true, {-12, -5}},  // 5
        {true, {0, 0}},     // 6
        {true, {0, 0}},     // 7
        {false, {0, 0}},    // 8: ended where it stood
        {false, {0, 0}},    // 9
    };
    for (const Expect& e : frames) {
        Step();
        SCOPED_TRACE(Frame());
        EXPECT_EQ(field.IsPressed(), e.pressed);
        EXPECT_EQ(field.Delta(), e.delta);
    }

    // The mouse drags it too.
    script.MouseHold(Frame() + 1, Frame() + 4, {800, 300});
    script.At(Frame() + 2).MouseMove({790, 320});
    Step(2);
    EXPECT_EQ(field.Delta(), (Vector2{-10, 20}));
    Step();
    EXPECT_EQ(field.Delta(), Vector2{});
}

}  // namespace
}  // namespace arena
