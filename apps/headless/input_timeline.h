#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/input_feed.h"
#include "platform/math/vector.h"

namespace arena {
class World;
}

namespace arena::headless {

// A timeline of player input read from a script, turned into raw input events frame by frame.
// Named targets (buttons, the joystick, drag fields) are found when their frame comes, so the
// script does not depend on the layout's pixels. Format: see the README.
class InputTimeline {
public:
    // Returns false and sets `error` (with the line number) on a bad line.
    bool Parse(const std::string& text, std::string* error);
    // The events of `frame` (1 for the first frame run).
    void Feed(World& world, std::int64_t frame, InputFeed& feed);
    std::size_t CommandCount() const { return commands_.size(); }

private:
    enum class Kind { Joystick, Tap, Hold, Drag, Key, KeyHold };
    struct Command {
        std::int64_t frame = 0;
        Kind kind = Kind::Tap;
        std::string target;  // object name, or empty when `point` is used
        Vector2 point;
        Vector2 value;  // joystick value, or drag delta in pixels
        int frames = 1;
        arena::Key key = arena::Key::None;
        int line = 0;
    };
    struct Active {
        TouchId touch = 0;
        std::int64_t endFrame = 0;
        Vector2 from;
        Vector2 delta;
        std::int64_t startFrame = 0;
        int frames = 1;
        bool drag = false;
    };
    bool Resolve(World& world, const Command& c, Vector2& out) const;

    std::vector<Command> commands_;
    std::vector<Active> touches_;
    std::vector<std::pair<arena::Key, std::int64_t>> keys_;
    TouchId nextTouch_ = 1000;
    TouchId joystickTouch_ = 0;
};

}  // namespace arena::headless
