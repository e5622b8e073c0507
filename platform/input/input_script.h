#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/input/input_feed.h"

namespace arena {

class World;

// A timeline of input for tests and headless runs: frame number -> raw events. Frame numbers
// are the world's frame count of the frame that sees them (the first Step is frame 1).
// Gestures pick fresh touch ids and return them. Copies share one timeline.
//
// Gestures given a finder instead of a point land where the finder says when their first frame
// comes (the middle of a widget that exists only by then); a finder that finds nothing drops
// the gesture. The headless runner's text scripts compile into these.
class InputScript {
public:
    // Where a touch lands, asked on its first frame.
    using PointFinder = std::function<std::optional<Vector2>(World&)>;
    // A stick on screen: its centre and how far a touch goes for a full push, in pixels.
    struct StickPlace {
        Vector2 centre;
        float reach = 0.0f;
    };
    using StickFinder = std::function<std::optional<StickPlace>(World&)>;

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

    // Down on `fromFrame` where `where` says, up there on `toFrame`.
    TouchId Hold(std::int64_t fromFrame, std::int64_t toFrame, PointFinder where);
    // Down where `where` says on `fromFrame`, moving by `delta` in even steps over the next
    // `frames` frames, up on the frame after.
    TouchId Drag(std::int64_t fromFrame, PointFinder where, Vector2 delta, int frames);
    // From `frame` on, the stick `stick` finds is held at `value` (each axis in [-1, 1]) by one
    // touch, pressed at its centre; (0, 0) lets go.
    void Stick(std::int64_t frame, Vector2 value, StickFinder stick);

    // Raw events, for cases the gestures do not cover.
    InputFeed& At(std::int64_t frame);
    TouchId NewTouchId() { return state_->nextTouch++; }

    // Adds this frame's events to `feed`. Frames are played once each, in order.
    void Fill(World& world, std::int64_t frame, InputFeed& feed) const;
    // Makes the world's input system (added when missing) read from this script.
    void Attach(World& world) const;

private:
    struct FoundTouch {
        TouchId id = 0;
        std::int64_t from = 0;
        std::int64_t to = 0;  // the up
        int moves = 0;        // drag steps after the down
        Vector2 delta;
        PointFinder where;
        std::optional<Vector2> at;  // where it went down, once found
    };
    struct StickStep {
        std::int64_t frame = 0;
        Vector2 value;
        StickFinder stick;
    };
    struct State {
        std::map<std::int64_t, InputFeed> frames;
        std::vector<FoundTouch> found;
        std::vector<StickStep> stick;
        TouchId stickTouch = 0;  // the touch holding the stick while played
        TouchId nextTouch = 1;
    };
    static void Play(State& state, World& world, std::int64_t frame, InputFeed& feed);
    std::shared_ptr<State> state_;
};

}  // namespace arena
