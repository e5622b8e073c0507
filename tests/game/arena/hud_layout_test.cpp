// The arena's display on the screens of common phones: landscape 16:9, 19.5:9 and 20:9, with
// and without a display cut-out. Every control a thumb must reach is on the screen, inside the
// safe area, and no two of them overlap, nor does one cover the health bar or the counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/virtual_joystick.h"
#include "scenes/game_world.h"

namespace arena {
namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: one from 0 to
// 10 and one from 10 to 20 are apart.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The name is kept only so that a failure can say which control is at fault.
struct Control {
    std::string name;
    Rect rect;
};

// Takes the screen rectangles as they are at the moment of the call, so the layout must have run
// first. Buttons come before sticks in the result.
std::vector<Control> Controls(World& world) {
    std::vector<Control> out;
    std::vector<Button*> buttons;
    world.FindObjectsOfType(buttons);
    std::vector<VirtualJoystick*> sticks;
    world.FindObjectsOfType(sticks);
    auto add = [&](Component* c) {
        // Hidden controls take no touches and may share space with visible ones, as the end
        // panel's restart button does while the game runs.
        if (!c->IsActiveAndEnabled()) return;
        if (auto* rt = c->Object().GetComponent<RectTransform>())
            out.push_back({c->Object().Name(), rt->ScreenRect()});
    };
    for (Button* b : buttons) add(b);
    for (VirtualJoystick* s : sticks) add(s);
    return out;
}

TEST(HudLayoutTest, ControlsStayOnTheScreenInsideTheSafeAreaAndApartOnPhoneAspects) {
    struct Case {
        const char* what;
        float width, height;
        SafeAreaInsets insets;
    };
    const Case cases[] = {
        {"16:9", 1280, 720, {}},
        {"19.5:9", 2340, 1080, {}},
        {"20:9", 2400, 1080, {}},
        {"19.5:9 with a cut-out on the left", 2340, 1080, {.left = 120, .bottom = 30}},
        {"20:9 with a cut-out on the right", 2400, 1080, {.right = 130, .bottom = 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        scenes::SetUpGameWorld(
            world, {.inMemoryStore = true, .screenWidth = c.width, .screenHeight = c.height});
        ASSERT_TRUE(world.LoadSceneNow("GameOnline"));
        // Set after the load and before the frames, so that the steps below lay the controls out
        // with the cut-out taken into account.
        world.GetSystem<InputSystem>()->SetSafeAreaInsets(c.insets);
        for (int i = 0; i < 5; ++i) world.Step(1.0f / 60.0f);
        const std::vector<Control> controls = Controls(world);
        // Guards the loops below, which would pass without checking anything if no control were
        // found.
        ASSERT_GE(controls.size(), 5u) << "the stick, fire, jump, weapon and bar buttons";
        // Measured from the lower left corner. For 2340 by 1080 with 120 on the left and 30 at the
        // bottom, it starts at (120, 30) and is 2220 by 1050.
        const Rect safe{c.insets.left, c.insets.bottom, c.width - c.insets.left - c.insets.right,
                        c.height - c.insets.top - c.insets.bottom};
        // These are only checked for being covered, not for lying inside the safe area.
        std::vector<Control> shown;  // what the player reads and no button may hide
        for (const char* name : {"DarahLatar", "InfoLatar", "IkonKoin", "IkonGem", "TeksScore"}) {
            SceneObject* o = world.Find(name);
            ASSERT_NE(o, nullptr) << name;
            shown.push_back({name, o->GetComponent<RectTransform>()->ScreenRect()});
        }
        // Inside this loop c is a control and hides the screen case of the same name.
        for (const Control& c : controls)
            for (const Control& s : shown)
                EXPECT_FALSE(Overlap(c.rect, s.rect)) << c.name << " covers " << s.name;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Rect& r = controls[i].rect;
            // Half a pixel of slack absorbs rounding in the layout: with a left inset of 120, an x
            // of 119.5 still passes.
            EXPECT_GE(r.x, safe.x - 0.5f) << controls[i].name;
            EXPECT_GE(r.y, safe.y - 0.5f) << controls[i].name;
            EXPECT_LE(r.x + r.width, safe.x + safe.width + 0.5f) << controls[i].name;
            EXPECT_LE(r.y + r.height, safe.y + safe.height + 0.5f) << controls[i].name;
            // Starting at i + 1 compares each pair once and never a control with itself; five
            // controls make ten pairs.
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(Overlap(r, controls[j].rect))
                    << controls[i].name << " overlaps " << controls[j].name;
        }
    }
}

}  // namespace
}  // namespace arena
