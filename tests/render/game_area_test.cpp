// The game's part of the window: landscape windows are used whole, narrower ones get a 16:9
// band between bars, and touches are moved into the band's own pixels.
#include <gtest/gtest.h>

#include <vector>

#include "render/game_area.h"

namespace arena::render {
namespace {

TEST(GameAreaTest, NarrowWindowsGetACentredLandscapeBandWideOnesAreUsedWhole) {
    struct Case {
        int w, h;
        GameArea want;
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720, 1280, 720}},     // 16:9
        {2340, 1080, {0, 0, 2340, 1080, 2340, 1080}},  // 19.5:9
        {2400, 1080, {0, 0, 2400, 1080, 2400, 1080}},  // 20:9
        {1024, 768, {0, 96, 1024, 576, 1024, 768}},    // 4:3
        {720, 1280, {0, 437, 720, 405, 720, 1280}},    // a phone held upright
        {1, 1, {0, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const GameArea a = GameArea::For(c.w, c.h);
        EXPECT_EQ(a.x, c.want.x);
        EXPECT_EQ(a.y, c.want.y);
        EXPECT_EQ(a.width, c.want.width);
        EXPECT_EQ(a.height, c.want.height);
        EXPECT_EQ(a.GlY() + a.height + a.y, c.h) << "bars above and below add up";
    }
}

TEST(GameAreaTest, TouchesMoveIntoTheBandAndPressesOnTheBarsAreDropped) {
    const GameArea a = GameArea::For(720, 1280);  // band y 437..842
    using T = WindowEventType;
    auto ev = [](T type, float x, float y) {
        WindowEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        return e;
    };
    std::vector<WindowEvent> events = {
        ev(T::TouchDown, 100, 500),   // in the band
        ev(T::TouchDown, 100, 100),   // on the top bar: dropped
        ev(T::MouseDown, 100, 1200),  // on the bottom bar: dropped
        ev(T::TouchMove, 120, 1000),  // a drag that left the band: clamped to its edge
        ev(T::TouchUp, 120, 1000),
    };
    WindowEvent resize;
    resize.type = T::Resized;
    resize.width = 1024;
    resize.height = 768;
    events.push_back(resize);
    a.Translate(events);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, T::TouchDown);
    EXPECT_FLOAT_EQ(events[0].y, 63.0f);
    EXPECT_EQ(events[1].type, T::TouchMove);
    EXPECT_FLOAT_EQ(events[1].y, 405.0f);
    EXPECT_EQ(events[2].type, T::TouchUp);
    EXPECT_EQ(events[3].type, T::Resized);
    EXPECT_EQ(events[3].width, 1024);
    EXPECT_EQ(events[3].height, 576) << "the game is told the band's size";
}

}  // namespace
}  // namespace arena::render
