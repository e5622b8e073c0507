/*
 * Compiles text scripts into an InputScript and checks both the exact error messages and the
 * effect on live widgets. A table of good and bad scripts covers the limits of frames, counts,
 * points and stick values. A second test then plays an accepted script: for each frame, Fill
 * writes the input into a feed, the InputSystem receives it and the world steps. The results are
 * read from the button's callbacks, the stick, the world's log and a snapshot.
 */
#include <gtest/gtest.h>

#include "apps/headless/script_text.h"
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

TEST(ScriptText, RejectsBadLinesWithTheirNumber) {
    using namespace std::string_literals;
    // The upper limit is traced by the two drags from frame 2147483640: a count of 6 is accepted,
    // while 7 is refused, although 2147483640 + 7 is exactly 2147483647. A tap on frame 2147483647
    // itself still passes.
    struct Case {
        // A std::string and not a char pointer, because the last case holds a NUL byte: with the s
        // suffix the literal keeps its full length, where a pointer would end at "B" and the bad
        // byte would never reach the compiler.
        std::string text;
        const char* error;  // empty: accepted
    } cases[] = {
        {"1 tap Btn\n# comment\n\n2 key Space  # trailing\n", ""},
        {"1 drag 10,20 5 0 3", ""},
        {"1 joystick -1 1\n2 joystick 0.5 -0.25", ""},
        {"0 tap Btn", "line 1: bad frame '0' (1 to 2147483647)"},
        {"1 tap", "line 1: unknown or malformed command 'tap'"},
        {"1 tap A\n2 fly B", "line 2: unknown or malformed command 'fly'"},
        {"1 key Banana", "line 1: unknown key 'Banana'"},
        {"1 hold Btn -3", "line 1: bad frame count '-3' (at least 1, ending by frame 2147483647)"},
        {"1 joystick x 1", "line 1: bad joystick value (each in [-1, 1])"},
        // Values out of their range, or not numbers at all.
        {"1 joystick 2 0", "line 1: bad joystick value (each in [-1, 1])"},
        {"1 joystick nan 0", "line 1: bad joystick value (each in [-1, 1])"},
        {"1 joystick 0 inf", "line 1: bad joystick value (each in [-1, 1])"},
        {"1 tap nan,nan", "line 1: bad point 'nan,nan'"},
        {"1 tap 5,1e9", "line 1: bad point '5,1e9'"},
        {"1 drag 10,20 nan 0 3", "line 1: bad drag delta"},
        // Counts that would overflow or be narrowed.
        {"1 drag Btn 5 0 2147483647",
         "line 1: bad frame count '2147483647' (at least 1, ending by frame 2147483647)"},
        {"1 hold Btn 4294967295",
         "line 1: bad frame count '4294967295' (at least 1, ending by frame 2147483647)"},
        {"1 keyhold A 1099511627776",
         "line 1: bad frame count '1099511627776' (at least 1, ending by frame 2147483647)"},
        {"4294967295 tap Btn", "line 1: bad frame '4294967295' (1 to 2147483647)"},
        {"1099511627776 tap Btn", "line 1: bad frame '1099511627776' (1 to 2147483647)"},
        {"2147483647 tap Btn", ""},
        {"2147483640 drag Btn 1 1 6", ""},
        {"2147483640 drag Btn 1 1 7",
         "line 1: bad frame count '7' (at least 1, ending by frame 2147483647)"},
        {"1 tap Btn\n2 tap B\0tn\n"s, "line 2: NUL byte in the line"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        bool ok = CompileScript(c.text, script, &error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.text;
        // The message is matched to the last character, so a changed wording or limit in the
        // compiler has to be changed in the table too.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ScriptText, DrivesNamedWidgetsAndTheJoystick) {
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

    InputScript script;
    // The error pointer may be null for a script that compiles. The last command names no object
    // of this world and is still accepted, since names are looked up in the world given to Fill.
    ASSERT_TRUE(CompileScript("1 tap Btn_Loncat\n3 joystick 1 0\n6 joystick 0 0\n8 tap Nowhere\n",
                              script, nullptr));
    auto* input = world.GetSystem<InputSystem>();
    float seenH = 0;
    // Frames count from 1, as in the scripts, and run one past the last command at frame 8.
    for (int f = 1; f <= 9; ++f) {
        InputFeed feed;
        script.Fill(world, f, feed);
        input->Push(feed);
        world.Step(1.0f / 60.0f);
        // Sampled while the stick is held: pushed at frame 3, centred again at frame 6.
        if (f == 4) seenH = stick.Horizontal();
    }
    // One tap must give exactly one press and one click over all nine frames; a press repeated on
    // a later frame would raise a count.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_NEAR(seenH, 1.0f, 1e-3f);
    EXPECT_EQ(stick.Horizontal(), 0.0f);
    EXPECT_TRUE(world.GetLog().HasFragment("no widget named 'Nowhere'"));

    std::size_t from = 0;
    std::string json = Snapshot(world, {{"Btn_Loncat"}, false}, from);
    EXPECT_NE(json.find("\"name\":\"Btn_Loncat\""), std::string::npos);
    // The snapshot watches the button alone, so the other widget must not appear in it.
    EXPECT_EQ(json.find("Joystick"), std::string::npos);
}

}  // namespace
}  // namespace arena::headless
