// A window held upright: the arena drawn in its landscape band, black bars above and below,
// at full size and at battery mode's render scale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "render/game_area.h"
#include "render/game_view.h"
#include "render/offscreen.h"
#include "render/renderer.h"
#include "scenes/game_world.h"
#include "tests/render/offscreen_surface.h"

namespace arena::render {
namespace {

constexpr int kWidth = 540;  // this program's shared surface: a phone held upright
constexpr int kHeight = 960;

// The pixels are four bytes each, row after row from the top, so pixel x of a row starts at (row *
// 540 + x) * 4. Alpha is ignored, and a single coloured pixel makes the whole row count as not
// black.
bool RowIsBlack(const std::vector<std::uint8_t>& px, int row) {
    for (int x = 0; x < kWidth; ++x) {
        const std::size_t i = (static_cast<std::size_t>(row) * kWidth + x) * 4;
        if (px[i] != 0 || px[i + 1] != 0 || px[i + 2] != 0) return false;
    }
    return true;
}

TEST(LetterboxTest, AnUprightWindowShowsTheArenaInALandscapeBandBetweenBlackBars) {
    // Has to run before the surface is made, as SDL reads the variable when video starts. The
    // final 0 keeps a value already set outside.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    Offscreen* surface = test::SharedOffscreen(kWidth, kHeight, error);
    if (!surface) GTEST_SKIP() << "no GL ES 3.0 context here: " << error;
    const GameArea area = GameArea::For(kWidth, kHeight);
    // Leaves 960 - 304 = 656 rows for the bars.
    ASSERT_EQ(area.height, 304);
    World world;
    // The world is told the band's size, not the window's, as its screen.
    scenes::SetUpGameWorld(world, {.inMemoryStore = true,
                                   .screenWidth = static_cast<float>(area.width),
                                   .screenHeight = static_cast<float>(area.height)});
    if (!world.HasScene("GameOnline")) GTEST_SKIP() << "the online arena is not registered";
    ASSERT_TRUE(world.LoadSceneNow("GameOnline"));
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
    Renderer& r = surface->GetRenderer();
    GameView view;
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(testing::Message() << "render scale " << scale);
        r.SetRenderScale(scale);
        // GL counts y from the bottom, hence GlY() here, while the row checks below use area.y
        // from the top.
        r.SetFrameArea(area.x, area.GlY(), area.windowWidth, area.windowHeight);
        r.BeginFrame(area.width, area.height);
        view.Draw(r, world);
        r.EndFrame();
        // The captured picture keeps the window's full size at half scale too, so the same row
        // numbers serve both passes.
        EXPECT_EQ(r.PictureWidth(), kWidth);
        EXPECT_EQ(r.PictureHeight(), kHeight);
        const std::vector<std::uint8_t> px = surface->Capture();
        ASSERT_EQ(px.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
        // Rows counted from the top, as the picture is.
        EXPECT_TRUE(RowIsBlack(px, 0));
        // The rows checked near each edge stay a little off it, so rounding at half scale does not
        // decide the result.
        EXPECT_TRUE(RowIsBlack(px, area.y - 1));
        EXPECT_FALSE(RowIsBlack(px, area.y + 2)) << "the sky at the band's top";
        EXPECT_FALSE(RowIsBlack(px, area.y + area.height / 2));
        EXPECT_FALSE(RowIsBlack(px, area.y + area.height - 3)) << "the floor at its bottom";
        EXPECT_TRUE(RowIsBlack(px, area.y + area.height + 1));
        EXPECT_TRUE(RowIsBlack(px, kHeight - 1));
    }
    // The surface and its renderer are shared by the program's tests, so the scale must not stay
    // at 0.5.
    r.SetRenderScale(1.0f);
}

}  // namespace
}  // namespace arena::render
