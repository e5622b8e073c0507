#include "platform/input/input_script.h"

#include "platform/core/world.h"
#include "platform/input/input_system.h"

namespace arena {

InputScript::InputScript() : state_(std::make_shared<State>()) {}

InputFeed& InputScript::At(std::int64_t frame) {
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

void InputScript::Fill(std::int64_t frame, InputFeed& feed) const {
    auto it = state_->frames.find(frame);
    if (it != state_->frames.end()) feed.Append(it->second);
}

void InputScript::Attach(World& world) const {
    auto* input = world.GetSystem<InputSystem>();
    if (!input) input = &world.AddSystem<InputSystem>();
    std::shared_ptr<const State> state = state_;
    input->SetSource([state](InputFeed& feed, std::int64_t frame) {
        auto it = state->frames.find(frame);
        if (it != state->frames.end()) feed.Append(it->second);
    });
}

}  // namespace arena
