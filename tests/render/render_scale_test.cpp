// Battery mode's render scale: the arena drawn into a smaller buffer and stretched onto the
// window reads as the same picture, softer, at the window's size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "render/game_view.h"
#include "render/offscreen.h"
#include "render/renderer.h"
#include "scenes/game_world.h"
#include "tests/render/offscreen_surface.h"

namespace arena::render {
namespace {

constexpr int kWidth = 960;  // the program's shared surface (see app_lifecycle_test.cpp)
constexpr int kHeight = 540;

TEST(RenderScaleTest, AScaledFrameIsTheSamePictureAtTheWindowsSize) {
    // The last argument 0 keeps a driver already chosen in the environment. This has to run before
    // the shared surface is first opened.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    Offscreen* surface = test::SharedOffscreen(kWidth, kHeight, error);
    if (!surface) GTEST_SKIP() << "no GL ES 3.0 context here: " << error;
    World world;
    scenes::SetUpGameWorld(world, {.inMemoryStore = true,
                                   .screenWidth = static_cast<float>(kWidth),
                                   .screenHeight = static_cast<float>(kHeight)});
    if (!world.HasScene("GameOnline")) GTEST_SKIP() << "the online arena is not registered";
    ASSERT_TRUE(world.LoadSceneNow("GameOnline"));
    // Half a second of game time, after which the world is not stepped again, so every draw below
    // shows the same moment.
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60.0f);
    Renderer& r = surface->GetRenderer();
    GameView view;
    // The scale is set before BeginFrame, outside the frame being drawn, and the capture is taken
    // after EndFrame.
    auto draw = [&](float scale) {
        r.SetRenderScale(scale);
        r.BeginFrame(kWidth, kHeight);
        view.Draw(r, world);
        r.EndFrame();
        return surface->Capture();
    };
    const std::vector<std::uint8_t> full = draw(1.0f);
    const std::vector<std::uint8_t> half = draw(0.5f);
    EXPECT_FLOAT_EQ(r.RenderScale(), 0.5f);
    ASSERT_EQ(half.size(), full.size());
    double diff = 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // Widened to int so that the difference of two bytes can be negative before abs.
        const int d = std::abs(int(full[i]) - int(half[i]));
        diff += d;
        differing += d > 0;
    }
    // The mean is per byte, not per pixel: the limit of 12 out of 255 allows a difference of about
    // 5 percent.
    diff /= static_cast<double>(full.size());
    EXPECT_GT(differing, 0u) << "the scaled frame was drawn at full size";
    EXPECT_LT(diff, 12.0) << "the scaled frame does not read as the same picture";
    // Also shows that the scaled draw leaves nothing behind that changes a later full-size frame.
    EXPECT_EQ(draw(1.0f), full) << "back at full size, the very same picture";
    // Not-a-number must read back as full scale, which is also what the shared renderer is left
    // with.
    r.SetRenderScale(std::nanf(""));
    EXPECT_FLOAT_EQ(r.RenderScale(), 1.0f);
}

}  // namespace
}  // namespace arena::render
