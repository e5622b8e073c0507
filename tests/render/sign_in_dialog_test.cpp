// The sign-in dialogue of the window: its buttons answer the game-services client, and it is
// drawn over the game.
#include "render/sign_in_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/world.h"
#include "platform/services/game_services.h"
#include "render/game_view.h"
#include "render/offscreen.h"
#include "scenes/game_world.h"
#include "tests/render/offscreen_surface.h"

namespace arena::render {
namespace {

constexpr int kWidth = 960;  // the size every test of this program draws at
constexpr int kHeight = 540;
constexpr float kDt = 1.0f / 60.0f;

// A world with an empty scene and an activated, interactive game-services client. The world owns
// the client, so the pointer is valid only as long as the world. Answers collects each sign-in
// result in order of arrival.
struct DialogWorld {
    World world{5};
    services::GameServices* services = nullptr;
    std::vector<bool> answers;
    DialogWorld() {
        scenes::SetUpGameWorld(world, {.inMemoryStore = true,
                                       .screenWidth = static_cast<float>(kWidth),
                                       .screenHeight = static_cast<float>(kHeight)});
        world.RegisterScene("Empty", [](World&) {});
        world.LoadSceneNow("Empty");
        services = world.GetSystem<services::GameServices>();
        services->Initialize(services::GameServicesConfigBuilder().EnableSavedGames().Build());
        services->Activate();
        services->SetInteractive(true);
    }
    void SignIn() {
        // The callback holds this object's address, so the object must stay in place until the
        // answer has come.
        services->SignIn([this](bool ok) { answers.push_back(ok); });
        // One step is enough for the dialogue to be open when SignIn returns.
        world.Step(kDt);
    }
    // Here n is the running total of answers, not the number of new ones. Waits at most 120 steps,
    // two seconds of game time, so a lost answer fails the test instead of hanging it.
    void RunUntilAnswers(std::size_t n) {
        for (int i = 0; i < 120 && answers.size() < n; ++i) world.Step(kDt);
        ASSERT_EQ(answers.size(), n);
    }
};

// A left press at the middle of the rectangle; no release is sent, because the press alone
// triggers a button.
WindowEvent Click(Rect r) {
    WindowEvent e;
    e.type = WindowEventType::MouseDown;
    e.button = 1;
    e.x = r.x + r.width / 2;
    e.y = r.y + r.height / 2;
    return e;
}

TEST(SignInDialogInput, CancelThenSignInAnswerTheClient) {
    DialogWorld w;
    SignInDialog dialog;
    w.SignIn();
    ASSERT_TRUE(w.services->DialogueOpen());

    // A press beside the buttons does nothing and reaches nothing.
    WindowEvent beside;
    beside.type = WindowEventType::MouseDown;
    beside.button = 1;
    beside.x = 5;
    beside.y = 5;
    std::vector<WindowEvent> events = {beside};
    // Filter edits the list in place: the press is swallowed and a FocusLost takes its place, so
    // the game lets go of its input while the dialogue is up.
    dialog.Filter(w.world, events, kWidth, kHeight);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEventType::FocusLost);
    // Ten frames give a wrongly taken press time to close the dialogue.
    w.world.RunFrames(10, kDt);
    EXPECT_TRUE(w.services->DialogueOpen());

    events = {Click(SignInDialog::CancelButton(kWidth, kHeight))};
    dialog.Filter(w.world, events, kWidth, kHeight);
    w.RunUntilAnswers(1);
    EXPECT_FALSE(w.answers[0]);
    EXPECT_FALSE(w.services->IsSignedIn());

    w.SignIn();
    events = {Click(SignInDialog::SignInButton(kWidth, kHeight))};
    dialog.Filter(w.world, events, kWidth, kHeight);
    w.RunUntilAnswers(2);
    EXPECT_TRUE(w.answers[1]);
    EXPECT_TRUE(w.services->IsSignedIn());
    events.clear();
    // With the dialogue closed and no input, Filter still hands out FocusGained, the counterpart
    // of the FocusLost above. Both come from the same dialog object.
    dialog.Filter(w.world, events, kWidth, kHeight);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEventType::FocusGained);
}

TEST(SignInDialogPicture, DrawsTheAccountAndBothButtonsOverTheGame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    Offscreen* offscreen = test::SharedOffscreen(kWidth, kHeight, error);
    if (!offscreen) GTEST_SKIP() << "no GL ES 3.0 context here: " << error;
    DialogWorld w;
    w.SignIn();
    GameView view;
    SignInDialog dialog;
    Renderer& r = offscreen->GetRenderer();
    // Both draws share one frame, and the dialogue comes second so that it covers the game.
    r.BeginFrame(kWidth, kHeight);
    view.Draw(r, w.world);
    dialog.Draw(r, w.world);
    r.EndFrame();
    auto px = offscreen->Capture();
    std::string save;
    EXPECT_TRUE(offscreen->SavePng(std::string(ARENA_ARTIFACTS_DIR) + "/sign_in_dialog.png", save))
        << save;
    // Reads red, green and blue four pixels in from the rectangle's top-left corner, away from the
    // middle. Each pixel takes four bytes: a rectangle at (100, 200) samples (104, 204), which
    // starts at byte (204 * 960 + 104) * 4 = 783776.
    auto at = [&](Rect rect) {
        auto x = static_cast<std::size_t>(rect.x + 4), y = static_cast<std::size_t>(rect.y + 4);
        const std::uint8_t* p = &px[(y * kWidth + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto green = at(SignInDialog::SignInButton(kWidth, kHeight));
    EXPECT_GT(green[1], 100);
    // Brightness alone is not enough: (150, 150, 150) passes the line above but fails here, while
    // (60, 150, 80) passes both.
    EXPECT_GT(green[1], green[0] + 40);
    auto grey = at(SignInDialog::CancelButton(kWidth, kHeight));
    EXPECT_GT(grey[0], 170);
    // Red and blue close together mean a neutral tone rather than a tint.
    EXPECT_NEAR(grey[0], grey[2], 30);
}

}  // namespace
}  // namespace arena::render
