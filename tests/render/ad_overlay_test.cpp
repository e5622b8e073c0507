// The advertisement overlay of the window: drawn over the game offscreen, and taking the
// window's input while it is up.
#include "render/ad_overlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ads/ads_client.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/input/input_system.h"
#include "render/game_view.h"
#include "render/input_bridge.h"
#include "render/offscreen.h"
#include "scenes/game_world.h"
#include "tests/render/offscreen_surface.h"

namespace arena::render {
namespace {

constexpr int kWidth = 960;  // the size every test of this program draws at
constexpr int kHeight = 540;
constexpr float kDt = 1.0f / 60.0f;

// The camera stands 6 units from the centre of a cube 4 units wide, so the near face is 4 units
// away and red fills a good part of the picture. The picture test relies on that to tell whether
// the game is visible.
void RegisterRedCubeScene(World& world) {
    world.RegisterScene("RedCube", [](World& w) {
        SceneObject& cam = w.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetPosition({0, 1, -6});
        cam.AddComponent<Camera>().fieldOfView = 60.0f;
        SceneObject& cube = w.CreateObject("Cube");
        cube.SetPosition({0, 1, 0});
        cube.AddComponent<graphics::MeshRenderer>(graphics::Primitive::Cube,
                                                  graphics::Material{"Cube", Color::Hex(0xD03030)},
                                                  Vector3{4, 4, 4});
    });
}

// A game world with the red cube scene loaded and the advertisement client set to interactive. The
// scene has to be registered before it is loaded by name. The client belongs to the world, so the
// pointer is good for as long as this object lives. Five seconds of showing are 300 frames at kDt,
// longer than the waits in these tests, so an advertisement that goes away early was closed and
// did not run out.
struct OverlayWorld {
    World world{3};
    ads::AdsClient* ads = nullptr;
    OverlayWorld() {
        scenes::SetUpGameWorld(world, {.inMemoryStore = true,
                                       .screenWidth = static_cast<float>(kWidth),
                                       .screenHeight = static_cast<float>(kHeight)});
        RegisterRedCubeScene(world);
        world.LoadSceneNow("RedCube");
        ads = world.GetSystem<ads::AdsClient>();
        ads->SetInteractive(true);
        ads->SetShowSeconds(5.0);
    }
};

// Used for mouse and touch events alike; fields not set here keep their defaults.
WindowEvent Press(WindowEventType type, float x, float y) {
    WindowEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = 1;
    return e;
}

TEST(AdOverlayInput, TakesEveryPressWhileUpAndClosesOnItsButton) {
    OverlayWorld w;
    AdOverlay overlay;
    InputBridge bridge;
    int answers = 0;
    // Starts as true so that the false expected below can come only from the callback.
    bool completed = true;
    w.ads->ShowRewarded([&](bool ok) {
        ++answers;
        completed = ok;
    });
    // The request gets a frame to take effect before the overlay first looks at the events.
    w.world.Step(kDt);

    // A press on the game under the advertisement reaches nothing; the game lets go of its
    // input once, as at a focus loss.
    std::vector<WindowEvent> events = {Press(WindowEventType::MouseDown, 100, 400),
                                       Press(WindowEventType::TouchDown, 300, 300)};
    // Filter rewrites the list in place: both presses are taken out and a single FocusLost is put
    // in their stead.
    overlay.Filter(w.world, events, kWidth, kHeight);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEventType::FocusLost);
    EXPECT_TRUE(overlay.Covering());
    // What is left goes on to the game as the window would pass it, and the touch count shows that
    // the touch never arrived.
    bridge.Feed(w.world, events, kWidth, kHeight, false);
    w.world.Step(kDt);
    EXPECT_EQ(w.world.GetSystem<InputSystem>()->TouchCount(), 0);
    EXPECT_TRUE(w.ads->Showing());

    // The close button, during the countdown: closed, and not completed.
    Rect close = AdOverlay::CloseButton(kWidth, kHeight);
    events = {
        Press(WindowEventType::MouseDown, close.x + close.width / 2, close.y + close.height / 2)};
    overlay.Filter(w.world, events, kWidth, kHeight);
    // Empty means two things: the press on the button was consumed, and FocusLost was not sent a
    // second time.
    EXPECT_TRUE(events.empty());
    // The answer may take some frames to arrive. The limit of 120 frames is 2 seconds, short of
    // the 5 second countdown, so the callback must come from the close button.
    for (int i = 0; i < 120 && answers == 0; ++i) w.world.Step(kDt);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(completed);

    // Gone: the game's focus comes back and presses reach it again.
    events = {Press(WindowEventType::MouseDown, 100, 400)};
    overlay.Filter(w.world, events, kWidth, kHeight);
    ASSERT_EQ(events.size(), 2u);
    // FocusGained comes ahead of the press, so the game has its focus back by the time it handles
    // that press.
    EXPECT_EQ(events[0].type, WindowEventType::FocusGained);
    EXPECT_FALSE(overlay.Covering());
}

TEST(AdOverlayInput, EscapeClosesAndAWindowThatLostFocusStaysUnfocused) {
    OverlayWorld w;
    AdOverlay overlay;
    w.ads->ShowInterstitial();
    w.world.Step(kDt);
    std::vector<WindowEvent> events;
    // An empty list is enough to start covering. The FocusLost this call produces is dropped when
    // the list is assigned anew below.
    overlay.Filter(w.world, events, kWidth, kHeight);  // covers
    WindowEvent lost;
    lost.type = WindowEventType::FocusLost;
    WindowEvent escape;
    escape.type = WindowEventType::KeyDown;
    escape.keyName = "Escape";
    // The window's own focus loss is passed on, while Escape is consumed and closes the
    // advertisement.
    events = {lost, escape};
    overlay.Filter(w.world, events, kWidth, kHeight);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEventType::FocusLost);
    for (int i = 0; i < 120 && w.ads->Busy(); ++i) w.world.Step(kDt);
    EXPECT_FALSE(w.ads->Busy());
    // The list still holds the FocusLost from before and must be emptied, or the last check would
    // see it.
    events.clear();
    overlay.Filter(w.world, events, kWidth, kHeight);
    EXPECT_TRUE(events.empty()) << "focus given back to a window without it";
}

struct Pixel {
    int r = 0, g = 0, b = 0;
};

TEST(AdOverlayPicture, CoversTheGameWithTheAdvertisementAndItsCloseButton) {
    // The final 0 keeps a driver already chosen in the environment. The variable has to be set
    // before the offscreen context is asked for.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    Offscreen* offscreen = test::SharedOffscreen(kWidth, kHeight, error);
    if (!offscreen) GTEST_SKIP() << "no GL ES 3.0 context here: " << error;
    OverlayWorld w;
    GameView view;
    AdOverlay overlay;
    Renderer& r = offscreen->GetRenderer();
    // Steps and draws the given number of frames, then captures the last one. The overlay is drawn
    // after the game view, within the same frame, so that it lands on top.
    auto draw = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            w.world.Step(kDt);
            r.BeginFrame(kWidth, kHeight);
            view.Draw(r, w.world);
            overlay.Draw(r, w.world);
            r.EndFrame();
        }
        return offscreen->Capture();
    };
    // Four bytes per pixel, row by row, and the fractions of x and y are cut off. The point (192,
    // 135) gives (135 * 960 + 192) * 4 = 519168. There is no bounds check, so points must lie
    // inside the picture.
    auto at = [](const std::vector<std::uint8_t>& px, float x, float y) {
        const std::uint8_t* p =
            &px[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
        return Pixel{p[0], p[1], p[2]};
    };
    // Counts pixels whose red is above 110 and more than twice both green and blue. The cube's
    // base colour, 208, 48, 48, passes since 208 is more than 96.
    auto reddish = [&](const std::vector<std::uint8_t>& px) {
        int n = 0;
        for (std::size_t i = 0; i + 3 < px.size(); i += 4)
            n += (px[i] > 110 && px[i] > 2 * px[i + 1] && px[i] > 2 * px[i + 2]) ? 1 : 0;
        return n;
    };

    // The baseline: without red here, finding none under the advertisement would prove nothing.
    auto before = draw(2);
    EXPECT_GT(reddish(before), 10000) << "the game's cube is not in the picture";

    w.ads->ShowRewarded([](bool) {});
    // Thirty frames are half a second, well within the countdown, so the advertisement is still up
    // when captured.
    auto shown = draw(30);
    std::string save;
    EXPECT_TRUE(offscreen->SavePng(std::string(ARENA_ARTIFACTS_DIR) + "/ad_overlay.png", save))
        << save;
    // Zero also binds the advertisement's own artwork: a reddish pixel in it would fail this
    // check.
    EXPECT_EQ(reddish(shown), 0) << "the game shows through the advertisement";
    Rect close = AdOverlay::CloseButton(kWidth, kHeight);
    // Three pixels in from the button's corner, to sample its light background.
    Pixel c = at(shown, close.x + 3, close.y + 3);
    EXPECT_GT(c.r, 200);
    EXPECT_GT(c.g, 200);
    EXPECT_GT(c.b, 200);
    Pixel card = at(shown, kWidth * 0.2f, kHeight * 0.25f);  // the card's blue band
    EXPECT_GT(card.b, 150);
    EXPECT_LT(card.r, 90);

    // Closed through the client this time, so the overlay has to notice by itself that the
    // advertisement is gone.
    w.ads->Close();
    auto after = draw(3);
    EXPECT_GT(reddish(after), 10000) << "the advertisement stayed on screen after closing";
}

}  // namespace
}  // namespace arena::render
