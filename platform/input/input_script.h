#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "platform/input/input_feed.h"

namespace arena {

class World;

// A timeline of input for tests and headless runs: frame number -> raw events. Frame numbers
// are the world's frame count of the frame that sees them (the first Step is frame 1).
// Gestures pick fresh touch ids and return them. Copies share one timeline.
class InputScript {
public:
    InputScript();

    // Down on `frame`, up on the next frame.
    TouchId TapAt(std::int64_t frame, Vector2 position);
    // Down on `fromFrame`, up on `toFrame`.
    TouchId Hold(std::int64_t fromFrame, std::int64_t toFrame, Vector2 position);
    // Down at `from` on `fromFrame`, then an even step toward `to` on each of the next
    // `frames` frames, up at `to` on the frame after.
    TouchId Drag(std::int64_t fromFrame, Vector2 from, Vector2 to, int frames);
    // Down on `frame`, up on the next frame.
    void Key(std::int64_t frame, arena::Key key);
    void KeyHold(std::int64_t fromFrame, std::int64_t toFrame, arena::Key key);
    // Mouse moved to `position`, button down on `frame`, up on the next frame.
    void Click(std::int64_t frame, Vector2 position, int button = 0);
    void MouseHold(std::int64_t fromFrame, std::int64_t toFrame, Vector2 position, int button = 0);
    void Type(std::int64_t frame, std::string_view utf8);
    void Focus(std::int64_t frame, bool focused);
    void ScreenSize(std::int64_t frame, Vector2 size);

    // Raw events, for cases the gestures do not cover.
    InputFeed& At(std::int64_t frame);
    TouchId NewTouchId() { return state_->nextTouch++; }

    // Adds this frame's events to `feed`.
    void Fill(std::int64_t frame, InputFeed& feed) const;
    // Makes the world's input system (added when missing) read from this script.
    void Attach(World& world) const;

private:
    struct State {
        std::map<std::int64_t, InputFeed> frames;
        TouchId nextTouch = 1;
    };
    std::shared_ptr<State> state_;
};

}  // namespace arena
