#pragma once

#include <vector>

#include "render/window.h"

namespace arena::render {

// The part of the window the game draws in and takes touches from. The display is laid out
// for landscape phones: a window narrower than 16:9 (a portrait or a square desktop window)
// gets the widest 16:9 rectangle that fits, centred, with black bars above and below; wider
// windows (phones at 19.5:9 and 20:9) are used whole.
struct GameArea {
    // In window pixels, origin at the top left as the window's events are.
    int x = 0, y = 0, width = 0, height = 0;
    int windowWidth = 0, windowHeight = 0;

    static GameArea For(int windowWidth, int windowHeight);
    bool Whole() const { return width == windowWidth && height == windowHeight; }
    // The rectangle's bottom-left offset, as GL counts.
    int GlY() const { return windowHeight - y - height; }

    // Moves the pointer events into the area's own pixels. A press outside the area (on a
    // bar) is dropped; moves and releases pass, clamped to the area, so a drag that leaves it
    // still ends. A resize is reported as the area's new size.
    void Translate(std::vector<WindowEvent>& events) const;
};

}  // namespace arena::render
