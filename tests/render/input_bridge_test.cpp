/*
 * Feeds scripted window events through an InputBridge into a World and checks what the
 * InputSystem, and in one test a Button, report after the step. Small builders make the events.
 * The fixture's Frame hands a batch to the bridge and then steps the world once, so one call
 * stands for one displayed frame. The bridge and the world keep their state between calls: held
 * keys, live touches and freed finger ids carry over, and the later expectations of a test depend
 * on its earlier frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "render/input_bridge.h"

namespace arena::render {
namespace {

using T = WindowEventType;
constexpr int kW = 1280;
constexpr int kH = 720;

// Positions are window pixels with y counted down from the top, while the expectations on
// InputSystem use y counted up from the bottom. The finger number may be of any size; the tests
// check that it does not show up as the touch id.
WindowEvent Finger(T type, std::int64_t finger, float x, float y) {
    WindowEvent e;
    e.type = type;
    e.finger = finger;
    e.x = x;
    e.y = y;
    return e;
}
// Buttons are numbered from the window's side: 1 is left, 2 middle and 3 right. InputSystem is
// asked for 0 left, 1 right and 2 middle, so 2 and 3 trade places on the way.
WindowEvent Mouse(T type, float x, float y, int button = 1) {
    WindowEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}
WindowEvent KeyEvent(T type, Key key) {
    WindowEvent e;
    e.type = type;
    e.inputKey = key;
    return e;
}
WindowEvent Of(T type) {
    WindowEvent e;
    e.type = type;
    return e;
}

// A world with the engine's input and interface, and a button in the lower right corner.
struct InputBridgeTest : ::testing::Test {
    // Must stay declared before the two references below: members are initialised in declaration
    // order, and both initialisers call AddSystem on this world.
    World world;
    InputSystem& input = world.AddSystem<InputSystem>();
    UiSystem& ui = world.AddSystem<UiSystem>();
    InputBridge bridge;
    Button* button = nullptr;
    // Handed to the bridge anew in each Frame, so a test can switch it between two frames.
    bool touchScreen = false;

    InputBridgeTest() {
        SceneObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& b = world.CreateObject("Button", &canvas);
        // Anchored to the lower right corner with y up: the middle lies at (1280 - 100, 100) =
        // (1180, 100), which is (1180, 620) in window pixels.
        b.AddComponent<RectTransform>().Place({1, 0}, {-100, 100}, {100, 100});
        b.AddComponent<Image>();
        button = &b.AddComponent<Button>();
    }

    // Feeding comes before stepping so that the step already sees the events. The tests read the
    // input afterwards, when one-frame states such as Began or a key's down edge still hold; the
    // next call replaces them.
    void Frame(std::vector<WindowEvent> events, int w = kW, int h = kH) {
        bridge.Feed(world, events, w, h, touchScreen);
        world.Step(1.0f / 60.0f);
    }
    // Looks up by touch id, not by position in the list, and gives null for an id with no touch.
    // Tests assert on that before they follow the pointer for a new touch.
    const Touch* TouchOf(TouchId id) const { return input.FindTouch(id); }
};

TEST_F(InputBridgeTest, FingersBecomeSmallTouchIdsWithPhasesAndBottomLeftPositions) {
    touchScreen = true;
    // Ids are given in order of arrival: 90001 gets 0 and 42 gets 1. With a height of 720, y 700
    // becomes 20 and y 20 becomes 700.
    Frame({Finger(T::TouchDown, 90001, 100, 700), Finger(T::TouchDown, 42, 300, 20)});
    ASSERT_EQ(input.TouchCount(), 2);
    ASSERT_NE(TouchOf(0), nullptr);
    ASSERT_NE(TouchOf(1), nullptr);
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Began);
    EXPECT_EQ(TouchOf(0)->position, (Vector2{100, 20})) << "y runs up from the bottom";
    EXPECT_EQ(TouchOf(1)->position, (Vector2{300, 700}));

    // Moving up by 10 window pixels (700 to 690) raises y from 20 to 30, hence a delta of +10 on
    // both axes. The lifted finger can still be found in this frame, as Ended.
    Frame({Finger(T::TouchMove, 90001, 110, 690), Finger(T::TouchUp, 42, 300, 20)});
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(TouchOf(0)->deltaPosition, (Vector2{10, 10}));
    EXPECT_EQ(TouchOf(1)->phase, TouchPhase::Ended);

    // The freed id is given again to the next finger; an unknown finger's moves are dropped.
    Frame({Finger(T::TouchDown, 7, 500, 500), Finger(T::TouchMove, 555, 1, 1)});
    ASSERT_NE(TouchOf(1), nullptr);
    EXPECT_EQ(TouchOf(1)->phase, TouchPhase::Began);
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Stationary);
    // Finger 555 never went down, so its move must not create a third touch.
    EXPECT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(bridge.FingersDown(), 2);
}

TEST_F(InputBridgeTest, MoreFingersThanIdsAreDroppedNotWrapped) {
    touchScreen = true;
    std::vector<WindowEvent> down;
    // Four more than fit. Finger 1000 + i gets id i while ids last, so the kept ones end at 1000 +
    // kMaxFingers - 1.
    for (int i = 0; i < InputBridge::kMaxFingers + 4; ++i)
        down.push_back(Finger(T::TouchDown, 1000 + i, 10.0f * i, 10));
    Frame(down);
    EXPECT_EQ(bridge.FingersDown(), InputBridge::kMaxFingers);
    EXPECT_EQ(input.TouchCount(), InputBridge::kMaxFingers);
    // A dropped finger lifting changes nothing; a kept one ends.
    Frame({Finger(T::TouchUp, 1000 + InputBridge::kMaxFingers + 1, 0, 0),
           Finger(T::TouchUp, 1000, 0, 10)});
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Ended);
    EXPECT_EQ(bridge.FingersDown(), InputBridge::kMaxFingers - 1);
}

TEST_F(InputBridgeTest, WithoutTouchScreenTheLeftButtonIsAlsoATouch) {
    // The position is flipped for the mouse too: 720 - 300 = 420.
    Frame({Mouse(T::MouseMove, 400, 300), Mouse(T::MouseDown, 400, 300)});
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.MousePosition(), (Vector2{400, 420}));
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(bridge.MouseTouchDown());

    Frame({Mouse(T::MouseMove, 420, 300)});
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_TRUE(input.GetMouseButton(0));

    Frame({Mouse(T::MouseUp, 420, 300)});
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(bridge.MouseTouchDown());

    // The other buttons are mouse buttons only.
    Frame({Mouse(T::MouseDown, 420, 300, 3), Mouse(T::MouseDown, 420, 300, 2)});
    EXPECT_TRUE(input.GetMouseButtonDown(1)) << "right";
    EXPECT_TRUE(input.GetMouseButtonDown(2)) << "middle";
    // The touch that ended in the previous frame is gone as well, so the count really is zero.
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputBridgeTest, MouseOnTheInterfaceOrBesideATouchScreenIsNoTouch) {
    // The button's middle: 100 from the right and bottom edges, in window pixels y down.
    Frame({Mouse(T::MouseDown, kW - 100, kH - 100)});
    EXPECT_EQ(input.TouchCount(), 0) << "the press reaches the button once, as the mouse";
    EXPECT_TRUE(button->IsPressed());
    Frame({Mouse(T::MouseUp, kW - 100, kH - 100)});
    EXPECT_FALSE(button->IsPressed());

    // From here on, real fingers supply the touches, so a press on empty ground, which made a
    // touch in the test above, stays a mouse press.
    touchScreen = true;
    Frame({Mouse(T::MouseDown, 400, 300)});
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputBridgeTest, KeysGoDownForOneFrameAndStayHeldUntilUp) {
    Frame({KeyEvent(T::KeyDown, Key::W), KeyEvent(T::KeyDown, Key::None)});
    EXPECT_TRUE(input.GetKeyDown(Key::W));
    EXPECT_TRUE(input.GetKey(Key::W));
    // An empty frame is what ends the down edge; the key stays held with no repeated event.
    Frame({});
    EXPECT_FALSE(input.GetKeyDown(Key::W));
    EXPECT_TRUE(input.GetKey(Key::W));
    Frame({KeyEvent(T::KeyUp, Key::W)});
    EXPECT_TRUE(input.GetKeyUp(Key::W));
    EXPECT_FALSE(input.GetKey(Key::W));
}

TEST_F(InputBridgeTest, FocusLossReleasesEverythingAndTheWorldRunsOn) {
    touchScreen = true;
    Frame({Finger(T::TouchDown, 5, 100, 100), KeyEvent(T::KeyDown, Key::Space)});
    ASSERT_EQ(input.TouchCount(), 1);
    int framesBefore = 0;
    auto& ticker = world.CreateObject("Ticker");
    struct Count : Component {
        // Points at a local of the test body, so the world may be stepped only while that body
        // runs.
        int* n = nullptr;
        void OnFrame() override { ++*n; }
    };
    ticker.AddComponent<Count>().n = &framesBefore;

    Frame({Of(T::FocusLost)});
    EXPECT_TRUE(input.FocusLostThisFrame());
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    EXPECT_EQ(bridge.FingersDown(), 0);

    // Out of focus nothing comes in, while frames go on.
    Frame({Finger(T::TouchDown, 6, 100, 100), KeyEvent(T::KeyDown, Key::A)});
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_FALSE(input.GetKeyDown(Key::A));
    EXPECT_GE(framesBefore, 2);

    Frame({Of(T::FocusGained), Finger(T::TouchDown, 6, 100, 100)});
    EXPECT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
}

TEST_F(InputBridgeTest, ResizeSetsTheScreenSize) {
    // No Resized event here: the size given to the bridge with the frame is enough.
    Frame({}, 800, 600);
    EXPECT_EQ(input.ScreenSize(), (Vector2{800, 600}));
    WindowEvent resized = Of(T::Resized);
    resized.width = 1920;
    resized.height = 1080;
    Frame({resized}, 1920, 1080);
    EXPECT_EQ(input.ScreenSize(), (Vector2{1920, 1080}));
}

}  // namespace
}  // namespace arena::render
