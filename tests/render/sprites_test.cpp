/*
 * Draws the procedural sprites by name at 64 by 64 and checks their shape through the alpha of a
 * few chosen pixels, leaving colour alone. A table gives the expected alpha at the middle and the
 * corner of each sprite, and further tests probe points that tell a ring, an arrow and a hit
 * marker from other shapes. Names outside the set must give an empty image.
 */
#include "render/sprites.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace arena::render {
namespace {

struct SpriteCase {
    const char* name;
    int centreAlpha;  // at the middle
    int cornerAlpha;  // at the top-left pixel
};

void PrintTo(const SpriteCase& c, std::ostream* os) {
    *os << c.name;
}

class Sprites : public ::testing::TestWithParam<SpriteCase> {};

// Alpha is the last of a pixel's four bytes: (32, 5) at width 64 reads byte (5 * 64 + 32) * 4 + 3
// = 1411. The coordinates are not checked, so they must lie inside the image.
int Alpha(const SpriteImage& s, int x, int y) {
    return s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4 + 3];
}

TEST_P(Sprites, HaveTheirShape) {
    const SpriteCase c = GetParam();
    SpriteImage s = MakeSprite(c.name, 64);
    ASSERT_EQ(s.width, 64);
    // A fatal check, because the reads below index straight into the buffer.
    ASSERT_EQ(s.rgba.size(), 64u * 64u * 4u);
    EXPECT_NEAR(Alpha(s, 32, 32), c.centreAlpha, 8) << c.name;
    EXPECT_NEAR(Alpha(s, 0, 0), c.cornerAlpha, 8) << c.name;
}

// Zero at the middle marks the open shapes. The joystick's 89 is about 35 percent opaque.
INSTANTIATE_TEST_SUITE_P(All, Sprites,
                         ::testing::Values(SpriteCase{"circle", 255, 0}, SpriteCase{"ring", 0, 0},
                                           SpriteCase{"rounded", 255, 0},
                                           SpriteCase{"glow", 244, 0}, SpriteCase{"knob", 255, 0},
                                           SpriteCase{"arrow", 255, 0}, SpriteCase{"coin", 255, 0},
                                           SpriteCase{"gem", 255, 0}, SpriteCase{"crosshair", 0, 0},
                                           SpriteCase{"joystick", 89, 0},
                                           SpriteCase{"portrait", 255, 0},
                                           SpriteCase{"hitmarker", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpritesShape, RingIsOpaqueOnItsBandAndArrowPointsUp) {
    SpriteImage ring = MakeSprite("ring", 64);
    // Row 0 is the top, so this point is 27 pixels above the middle.
    EXPECT_EQ(Alpha(ring, 32, 5), 255) << "on the band, near the top";
    SpriteImage arrow = MakeSprite("arrow", 64);
    EXPECT_GT(Alpha(arrow, 32, 8), 200) << "the tip is at the top";
    // Beside the tip, where a plain square would be opaque.
    EXPECT_LT(Alpha(arrow, 8, 8), 10);
    EXPECT_GT(Alpha(arrow, 12, 52), 200) << "the base is wide";
}

TEST(SpritesShape, TheHitMarkerIsAnXAroundAnOpenMiddle) {
    SpriteImage x = MakeSprite("hitmarker", 64);
    for (auto [px, py] : {std::pair{48, 16}, std::pair{16, 16}, std::pair{16, 48}, {48, 48}})
        EXPECT_GT(Alpha(x, px, py), 200) << "on a diagonal " << px << "," << py;
    // The first two points lie straight right of and above the middle, between the arms. The last
    // is on a diagonal but only 4 pixels out each way, inside the opening.
    for (auto [px, py] : {std::pair{54, 32}, std::pair{32, 10}, std::pair{36, 36}})
        EXPECT_LT(Alpha(x, px, py), 10) << "off the strokes " << px << "," << py;
}

TEST(SpritesShape, OtherNamesAreNoSprite) {
    EXPECT_FALSE(IsProceduralSprite("Background"));
    EXPECT_FALSE(IsProceduralSprite(""));
    // An unknown name gives an image without pixels, which callers can test for.
    EXPECT_TRUE(MakeSprite("Background").rgba.empty());
}

}  // namespace
}  // namespace arena::render
