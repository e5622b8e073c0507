#include "render/input_bridge.h"

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui_system.h"

namespace arena::render {

int EngineMouseButton(int windowButton) {
    switch (windowButton) {
        case 1:
            return 0;
        case 2:
            return 2;
        case 3:
            return 1;
        default:
            return -1;
    }
}

int InputBridge::FingersDown() const {
    int n = 0;
    for (const Finger& f : fingers_) n += f.used ? 1 : 0;
    return n;
}

// Skips the mouse's touch as well as used slots, since that touch has no slot of its own. With the
// mouse holding 0, the first finger gets 1. Returns -1 when all ids are taken.
TouchId InputBridge::LowestFree() const {
    for (int i = 0; i < kMaxFingers; ++i)
        if (!fingers_[i].used && mouseTouch_ != i) return i;
    return -1;
}

TouchId InputBridge::Lookup(std::int64_t finger) const {
    for (int i = 0; i < kMaxFingers; ++i)
        if (fingers_[i].used && fingers_[i].device == finger) return i;
    return -1;
}

// A second down for a finger already known keeps its id rather than taking another slot. When the
// pool is full the result is -1 and the press is dropped; its later moves and release find no id
// and are dropped too.
TouchId InputBridge::Assign(std::int64_t finger) {
    TouchId id = Lookup(finger);
    if (id >= 0) return id;
    id = LowestFree();
    if (id >= 0) fingers_[id] = {finger, true};
    return id;
}

void InputBridge::Free(TouchId id) {
    if (id >= 0 && id < kMaxFingers) fingers_[id] = {};
}

bool InputBridge::WantsText(World& world) {
    auto* ui = world.GetSystem<UiSystem>();
    return ui && ui->FocusedInputField() != nullptr;
}

void InputBridge::Feed(World& world, const std::vector<WindowEvent>& events, int width, int height,
                       bool hasTouchScreen) {
    auto* input = world.GetSystem<InputSystem>();
    if (!input) return;
    InputFeed& feed = input->Pending();
    // The remembered size starts at 0 by 0, so the first call with a real size sends it, and later
    // calls send it only on a change.
    if (width != lastWidth_ || height != lastHeight_) {
        feed.screenSize = Vector2{static_cast<float>(width), static_cast<float>(height)};
        lastWidth_ = width;
        lastHeight_ = height;
    }
    // The engine's y grows upwards: in a window 600 high, a press at y 100 becomes 500.
    auto flip = [&](float x, float y) { return Vector2{x, static_cast<float>(height) - y}; };
    auto* ui = world.GetSystem<UiSystem>();

    for (const WindowEvent& e : events) {
        using T = WindowEventType;
        switch (e.type) {
            case T::Resized:
                feed.screenSize =
                    Vector2{static_cast<float>(e.width), static_cast<float>(e.height)};
                lastWidth_ = e.width;
                lastHeight_ = e.height;
                break;
            case T::FocusLost:
                // The input system cancels every touch and lifts every key; the game runs on.
                feed.focus = false;
                // With the table emptied, a finger still on the glass is unknown afterwards: its
                // moves and release are ignored until it presses again.
                for (Finger& f : fingers_) f = {};
                mouseTouch_ = -1;
                break;
            case T::FocusGained:
                feed.focus = true;
                break;
            case T::KeyDown:
                if (e.inputKey != Key::None) feed.KeyDown(e.inputKey);
                break;
            case T::KeyUp:
                if (e.inputKey != Key::None) feed.KeyUp(e.inputKey);
                break;
            case T::TextInput:
                feed.Text(e.text);
                break;
            case T::TouchDown: {
                TouchId id = Assign(e.finger);
                if (id >= 0) feed.TouchDown(id, flip(e.x, e.y));
                break;
            }
            case T::TouchMove: {
                TouchId id = Lookup(e.finger);
                if (id >= 0) feed.TouchMove(id, flip(e.x, e.y));
                break;
            }
            case T::TouchUp: {
                TouchId id = Lookup(e.finger);
                if (id >= 0) {
                    // The release must be sent before the id is freed, as a freed id may go to the
                    // next finger that presses.
                    feed.TouchUp(id, flip(e.x, e.y));
                    Free(id);
                }
                break;
            }
            case T::MouseMove:
                mouse_ = flip(e.x, e.y);
                feed.MouseMove(mouse_);
                if (mouseTouch_ >= 0) feed.TouchMove(mouseTouch_, mouse_);
                break;
            case T::MouseDown: {
                mouse_ = flip(e.x, e.y);
                // The pointer moves first, so the button goes down at the event's position and not
                // where the last move left it.
                feed.MouseMove(mouse_);
                int b = EngineMouseButton(e.button);
                if (b >= 0) feed.MouseDown(b);
                bool overUi = ui && ui->IsPointOverUi(world, mouse_);
                // The button itself has already been fed; this decides only about the extra touch.
                // Checking mouseTouch_ keeps a repeated press from starting a second touch and
                // losing the id of the first.
                if (b == 0 && !hasTouchScreen && mouseTouch_ < 0 && !overUi) {
                    mouseTouch_ = LowestFree();
                    if (mouseTouch_ >= 0) feed.TouchDown(mouseTouch_, mouse_);
                }
                break;
            }
            case T::MouseUp: {
                mouse_ = flip(e.x, e.y);
                feed.MouseMove(mouse_);
                int b = EngineMouseButton(e.button);
                if (b >= 0) feed.MouseUp(b);
                // Asks whether a touch is held, not where the pointer is now, so a drag that began
                // on the game and ends over a widget is still released.
                if (b == 0 && mouseTouch_ >= 0) {
                    feed.TouchUp(mouseTouch_, mouse_);
                    mouseTouch_ = -1;
                }
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace arena::render
