#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/input_feed.h"
#include "render/window.h"

namespace arena {
class World;
}

namespace arena::render {

// Turns the window's events into the engine's input: touches with their ids, keys, the mouse,
// typed text, the screen size and focus. Needs no GL or SDL, so it is tested with made-up
// events. Call Feed once a frame, before the world steps.
//
// Without a touch screen the mouse's left button also acts as one touch, so touch-driven play
// works on a desktop, except for presses that begin on the interface: those reach widgets as
// the mouse pointer only, which keeps a button from being pressed twice by one click.
class InputBridge {
public:
    static constexpr int kMaxFingers = 16;

    // Feeds `events` into the world's InputSystem (nothing without one). `width` and
    // `height` are the drawable size; `hasTouchScreen` turns the mouse's touch off.
    void Feed(World& world, const std::vector<WindowEvent>& events, int width, int height,
              bool hasTouchScreen);
    // Whether an input field has the keyboard now (the window starts or stops typing).
    static bool WantsText(World& world);

    bool MouseTouchDown() const { return mouseTouch_ >= 0; }
    int FingersDown() const;

private:
    // SDL finger ids are arbitrary; the game sees small ids from 0, the lowest free one first.
    TouchId Assign(std::int64_t finger);
    TouchId Lookup(std::int64_t finger) const;
    void Free(TouchId id);
    TouchId LowestFree() const;

    struct Finger {
        std::int64_t device = 0;
        bool used = false;
    };
    Finger fingers_[kMaxFingers];
    TouchId mouseTouch_ = -1;
    Vector2 mouse_;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
};

// Maps the window's mouse button (1 left, 2 middle, 3 right) to the engine's (0 left,
// 1 right, 2 middle); -1 for others.
int EngineMouseButton(int windowButton);

}  // namespace arena::render
