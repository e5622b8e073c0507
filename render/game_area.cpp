/*
 * Fits the game's rectangle into the window and carries events over into its pixels. Translate
 * relies on the rectangle that For computed, and calls For again when the window changes size.
 */
#include "render/game_area.h"

#include <algorithm>
#include <cmath>

namespace arena::render {

namespace {

constexpr double kWidest = 16.0 / 9.0;

bool Press(WindowEventType t) {
    return t == WindowEventType::MouseDown || t == WindowEventType::TouchDown;
}

bool Pointer(WindowEventType t) {
    using T = WindowEventType;
    return t == T::MouseDown || t == T::MouseUp || t == T::MouseMove || t == T::TouchDown ||
           t == T::TouchMove || t == T::TouchUp;
}

}  // namespace

GameArea GameArea::For(int windowWidth, int windowHeight) {
    GameArea a;
    a.windowWidth = std::max(windowWidth, 1);
    a.windowHeight = std::max(windowHeight, 1);
    a.width = a.windowWidth;
    a.height = a.windowHeight;
    // The tolerance keeps near misses such as 1365 x 768 whole. A 1600 x 1200 window gets a height
    // of 900 and y = 150.
    if (static_cast<double>(a.windowWidth) / a.windowHeight < kWidest - 1e-3) {
        a.height = std::max(1, static_cast<int>(std::lround(a.windowWidth / kWidest)));
        a.y = (a.windowHeight - a.height) / 2;
    }
    return a;
}

void GameArea::Translate(std::vector<WindowEvent>& events) const {
    if (Whole()) return;
    // Presses are tested before the shift below, while they are still in window pixels.
    std::erase_if(events, [&](const WindowEvent& e) {
        if (!Press(e.type)) return false;
        return e.x < x || e.y < y || e.x >= x + width || e.y >= y + height;
    });
    for (WindowEvent& e : events) {
        if (Pointer(e.type)) {
            e.x = std::clamp(e.x - static_cast<float>(x), 0.0f, static_cast<float>(width));
            e.y = std::clamp(e.y - static_cast<float>(y), 0.0f, static_cast<float>(height));
        } else if (e.type == WindowEventType::Resized) {
            // Fitted afresh, since this area still describes the old window.
            const GameArea resized = For(e.width, e.height);
            e.width = resized.width;
            e.height = resized.height;
        }
    }
}

}  // namespace arena::render
