/*
 * Feeds text scripts to an InputTimeline and checks what it refuses and what its accepted commands
 * do to a small UI world. The first test only parses. The second sends one script through the
 * whole path: Parse, then for each frame Feed into an InputFeed, Push to the InputSystem and a
 * Step of the world, whose widgets and log show the outcome.
 */
#include <gtest/gtest.h>

#include "apps/headless/input_timeline.h"
#include "apps/headless/snapshot.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/virtual_joystick.h"

namespace arena::headless {
namespace {

TEST(InputTimeline, RejectsBadLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;  // empty: accepted
    } cases[] = {
        {"1 tap Btn\n# comment\n\n2 key Space  # trailing\n", ""},
        {"1 drag 10,20 5 0 3", ""},
        {"0 tap Btn", "line 1: bad frame '0'"},
        {"1 tap", "line 1: unknown or malformed command 'tap'"},
        {"1 tap A\n2 fly B", "line 2: unknown or malformed command 'fly'"},
        {"1 key Banana", "line 1: unknown key 'Banana'"},
        {"1 hold Btn -3", "line 1: bad frame count"},
        {"1 joystick x 1", "line 1: bad joystick value"},
    };
    for (const Case& c : cases) {
        // A new timeline and error string for each case, so a refused script leaves nothing behind
        // for the next one.
        InputTimeline t;
        std::string error;
        bool ok = t.Parse(c.text, &error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.text;
        // Compared whole, so an accepted script must leave the error empty.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(InputTimeline, DrivesNamedWidgetsAndTheJoystick) {
    World world;
    world.AddSystem<InputSystem>();
    world.AddSystem<UiSystem>();
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    SceneObject& btn = world.CreateObject("Btn_Loncat", &canvas);
    btn.AddComponent<RectTransform>().Place({0.9f, 0.2f}, {0, 0}, {100, 100});
    int clicks = 0, downs = 0;
    auto& button = btn.AddComponent<Button>();
    button.onClick.Add([&] { ++clicks; });
    button.onPointerDown.Add([&] { ++downs; });
    SceneObject& stickObj = world.CreateObject("Joystick", &canvas);
    stickObj.AddComponent<RectTransform>().Place({0.15f, 0.25f}, {0, 0}, {200, 200});
    auto& stick = stickObj.AddComponent<VirtualJoystick>();

    InputTimeline t;
    ASSERT_TRUE(
        t.Parse("1 tap Btn_Loncat\n3 joystick 1 0\n6 joystick 0 0\n8 tap Nowhere\n", nullptr));
    auto* input = world.GetSystem<InputSystem>();
    float seenH = 0;
    for (int f = 1; f <= 9; ++f) {
        InputFeed feed;
        t.Feed(world, f, feed);
        // Pushed before the step, so that the step of frame f already sees the input of frame f.
        input->Push(feed);
        world.Step(1.0f / 60.0f);
        // Frame 4 lies between the push of the stick at frame 3 and its return to the centre at
        // frame 6.
        if (f == 4) seenH = stick.Horizontal();
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_NEAR(seenH, 1.0f, 1e-3f);
    EXPECT_EQ(stick.Horizontal(), 0.0f);
    // A name that no object bears passes Parse; it is reported only in the world's log when its
    // frame is fed.
    EXPECT_TRUE(world.GetLog().HasFragment("no widget named 'Nowhere'"));

    std::size_t from = 0;
    std::string json = Snapshot(world, {{"Btn_Loncat"}, false}, from);
    EXPECT_NE(json.find("\"name\":\"Btn_Loncat\""), std::string::npos);
    EXPECT_EQ(json.find("Joystick"), std::string::npos);
}

}  // namespace
}  // namespace arena::headless
