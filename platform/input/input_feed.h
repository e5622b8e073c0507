#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/key.h"
#include "platform/math/vector.h"

namespace arena {

// Ids of touches as the device reports them, 0 or more: events with a negative id are
// dropped, as the interface uses -1 for the mouse pointer.
using TouchId = std::int64_t;

// One raw event from a device. Positions are in pixels with the origin at the bottom left.
struct InputEvent {
    enum class Type : std::uint8_t {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        MouseMove,
        MouseDown,
        MouseUp,
    };
    Type type = Type::TouchDown;
    TouchId touch = 0;
    Vector2 position;
    Key key = Key::None;
    int button = 0;
};

// Everything a device layer (or a test script) saw since the last frame, in the order it saw
// it. Pushed into the input system before the world steps; the system checks every value.
struct InputFeed {
    std::vector<InputEvent> events;
    // Committed text input (typing, a paste) in UTF-8, for the focused input field.
    std::string text;
    std::optional<Vector2> screenSize;
    // Applied before the events: false releases everything and drops input until true again.
    std::optional<bool> focus;

    void TouchDown(TouchId id, Vector2 p) { Add(InputEvent::Type::TouchDown, id, p); }
    void TouchMove(TouchId id, Vector2 p) { Add(InputEvent::Type::TouchMove, id, p); }
    void TouchUp(TouchId id, Vector2 p) { Add(InputEvent::Type::TouchUp, id, p); }
    void TouchCancel(TouchId id) { Add(InputEvent::Type::TouchCancel, id, {}); }
    void KeyDown(Key k) { events.push_back({InputEvent::Type::KeyDown, 0, {}, k, 0}); }
    void KeyUp(Key k) { events.push_back({InputEvent::Type::KeyUp, 0, {}, k, 0}); }
    void MouseMove(Vector2 p) { Add(InputEvent::Type::MouseMove, 0, p); }
    void MouseDown(int button) {
        events.push_back({InputEvent::Type::MouseDown, 0, {}, Key::None, button});
    }
    void MouseUp(int button) {
        events.push_back({InputEvent::Type::MouseUp, 0, {}, Key::None, button});
    }
    void Text(std::string_view utf8) { text.append(utf8); }

    bool Empty() const { return events.empty() && text.empty() && !screenSize && !focus; }
    void Clear() {
        events.clear();
        text.clear();
        screenSize.reset();
        focus.reset();
    }
    // Appends `other` after this feed's events; its screen size and focus win.
    void Append(const InputFeed& other);

private:
    void Add(InputEvent::Type t, TouchId id, Vector2 p) {
        events.push_back({t, id, p, Key::None, 0});
    }
};

}  // namespace arena
