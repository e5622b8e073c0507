/*
 * Records input by frame number and plays it into an InputFeed. Events with known positions are
 * written into per-frame feeds at once, while finder touches and stick steps are stored and turned
 * into events by Play, which Fill and the source set by Attach both call. Play also changes the
 * shared state, recording where a touch landed and which touch holds the stick, so its frames must
 * come in order and once each.
 */
#include "platform/input/input_script.h"

#include "platform/core/world.h"
#include "platform/input/input_system.h"

namespace arena {

InputScript::InputScript() : state_(std::make_shared<State>()) {}

InputFeed& InputScript::At(std::int64_t frame) {
    // Makes an empty feed for a frame not seen before. References into the map stay valid as other
    // frames are added.
    return state_->frames[frame];
}

TouchId InputScript::TapAt(std::int64_t frame, Vector2 position) {
    return Hold(frame, frame + 1, position);
}

TouchId InputScript::Hold(std::int64_t fromFrame, std::int64_t toFrame, Vector2 position) {
    TouchId id = NewTouchId();
    At(fromFrame).TouchDown(id, position);
    At(toFrame).TouchUp(id, position);
    return id;
}

TouchId InputScript::Drag(std::int64_t fromFrame, Vector2 from, Vector2 to, int frames) {
    TouchId id = NewTouchId();
    // At least one step, which also keeps the division below from being by 0. With 4 frames from x
    // 0 to x 8, starting on frame 10, the moves reach 2, 4, 6 and 8 on frames 11 to 14 and the up
    // comes on frame 15.
    if (frames < 1) frames = 1;
    At(fromFrame).TouchDown(id, from);
    for (int k = 1; k <= frames; ++k)
        At(fromFrame + k).TouchMove(id, from + (to - from) * (static_cast<float>(k) / frames));
    At(fromFrame + frames + 1).TouchUp(id, to);
    return id;
}

void InputScript::Key(std::int64_t frame, arena::Key key) {
    KeyHold(frame, frame + 1, key);
}

void InputScript::KeyHold(std::int64_t fromFrame, std::int64_t toFrame, arena::Key key) {
    At(fromFrame).KeyDown(key);
    At(toFrame).KeyUp(key);
}

void InputScript::Click(std::int64_t frame, Vector2 position, int button) {
    MouseHold(frame, frame + 1, position, button);
}

void InputScript::MouseHold(std::int64_t fromFrame, std::int64_t toFrame, Vector2 position,
                            int button) {
    // The button event carries no position, so the pointer has to be moved first.
    At(fromFrame).MouseMove(position);
    At(fromFrame).MouseDown(button);
    At(toFrame).MouseUp(button);
}

void InputScript::Type(std::int64_t frame, std::string_view utf8) {
    At(frame).Text(utf8);
}

void InputScript::Focus(std::int64_t frame, bool focused) {
    At(frame).focus = focused;
}

void InputScript::ScreenSize(std::int64_t frame, Vector2 size) {
    At(frame).screenSize = size;
}

TouchId InputScript::Hold(std::int64_t fromFrame, std::int64_t toFrame, PointFinder where) {
    FoundTouch t;
    t.id = NewTouchId();
    t.from = fromFrame;
    t.to = toFrame;
    t.where = std::move(where);
    state_->found.push_back(std::move(t));
    return state_->found.back().id;
}

TouchId InputScript::Drag(std::int64_t fromFrame, PointFinder where, Vector2 delta, int frames) {
    if (frames < 1) frames = 1;
    TouchId id = Hold(fromFrame, fromFrame + frames + 1, std::move(where));
    // Hold has just appended this gesture, so back() is it. Its up frame leaves room for the down
    // and all the moves.
    state_->found.back().moves = frames;
    state_->found.back().delta = delta;
    return id;
}

void InputScript::Stick(std::int64_t frame, Vector2 value, StickFinder stick) {
    state_->stick.push_back({frame, value, std::move(stick)});
}

void InputScript::Play(State& state, World& world, std::int64_t frame, InputFeed& feed) {
    // Looked up with find, so playing a frame without events adds no entry to the map.
    if (auto it = state.frames.find(frame); it != state.frames.end()) feed.Append(it->second);
    // Touches under way move and end before new ones go down.
    for (FoundTouch& t : state.found) {
        // A touch without a landing point is skipped, either because its first frame has not come
        // or because its finder found nothing.
        if (!t.at || frame <= t.from || frame > t.to) continue;
        if (t.moves > 0 && frame <= t.from + t.moves) {
            // For a touch from frame 10 with 4 moves, frame 12 gives k 0.5, half of delta from
            // where it landed.
            float k = static_cast<float>(frame - t.from) / static_cast<float>(t.moves);
            feed.TouchMove(t.id, *t.at + t.delta * k);
        }
        if (frame == t.to) feed.TouchUp(t.id, *t.at + (t.moves > 0 ? t.delta : Vector2{}));
    }
    for (FoundTouch& t : state.found) {
        if (t.from != frame) continue;
        // Asked once, here; the later moves and the up use the stored point even if the widget has
        // moved since.
        t.at = t.where(world);
        if (t.at) feed.TouchDown(t.id, *t.at);
    }
    for (const StickStep& s : state.stick) {
        if (s.frame != frame) continue;
        std::optional<StickPlace> place = s.stick(world);
        if (!place) continue;
        // With a reach of 50, a value of (1, 0) puts the touch 50 pixels to the right of the
        // centre.
        Vector2 at = place->centre + s.value * place->reach;
        bool rest = s.value.x == 0.0f && s.value.y == 0.0f;
        // Ids start at 1, so 0 means that no touch holds the stick. The first push goes down at
        // the centre and then moves out in the same frame; later values move that same touch, and
        // a rest value with nothing held does nothing.
        if (state.stickTouch == 0 && !rest) {
            state.stickTouch = state.nextTouch++;
            feed.TouchDown(state.stickTouch, place->centre);
            feed.TouchMove(state.stickTouch, at);
        } else if (state.stickTouch != 0 && rest) {
            feed.TouchUp(state.stickTouch, place->centre);
            state.stickTouch = 0;
        } else if (state.stickTouch != 0) {
            feed.TouchMove(state.stickTouch, at);
        }
    }
}

void InputScript::Fill(World& world, std::int64_t frame, InputFeed& feed) const {
    Play(*state_, world, frame, feed);
}

void InputScript::Attach(World& world) const {
    auto* input = world.GetSystem<InputSystem>();
    if (!input) input = &world.AddSystem<InputSystem>();
    // The source holds its own share of the state, so it outlives this script object, and gestures
    // added after Attach are still played if their frames are yet to come.
    std::shared_ptr<State> state = state_;
    World* w = &world;
    input->SetSource(
        [state, w](InputFeed& feed, std::int64_t frame) { Play(*state, *w, frame, feed); });
}

}  // namespace arena
