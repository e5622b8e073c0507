#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/system.h"
#include "platform/input/input_feed.h"
#include "platform/input/key.h"
#include "platform/math/vector.h"

namespace arena {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    TouchId fingerId = -1;
    Vector2 position;       // pixels, origin bottom left
    Vector2 deltaPosition;  // movement since the last frame
    Vector2 startPosition;  // where it began
    TouchPhase phase = TouchPhase::Canceled;
};

// Touches, keys and the mouse as the game reads them in a frame. A device layer or a script
// feeds raw events between frames; at the start of each frame (OnPollEvents) the system turns
// them into this frame's state: phases, deltas, keys gone down or up this frame.
//
// An event that would hide an earlier one of the same frame (a touch, key or button that goes
// down and up between two frames) is carried to the next frame, so every press is seen.
// Insets from the screen's edges in pixels.
struct SafeAreaInsets {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool operator==(const SafeAreaInsets&) const = default;
};

class InputSystem final : public System {
public:
    static constexpr int kMaxTouches = 16;
    static constexpr std::size_t kMaxTextBytesPerFrame = 1024;
    static constexpr std::size_t kMaxEventsPerFrame = 1024;

    explicit InputSystem(Vector2 screenSize = {1280.0f, 720.0f});

    // --- feeding (between frames) ---
    // The feed of the next frame, to fill in place.
    InputFeed& Pending() { return pending_; }
    void Push(const InputFeed& feed) { pending_.Append(feed); }
    // Called at the start of every frame with the frame's number, to add that frame's events
    // (a device poll, a script).
    void SetSource(std::function<void(InputFeed&, std::int64_t frame)> source) {
        source_ = std::move(source);
    }
    // Losing focus releases every touch (Canceled), key and mouse button (Up) on the next
    // frame and drops input until focus returns.
    void SetFocused(bool focused);
    bool Focused() const { return focused_; }
    // True on the frame that released everything because focus was lost.
    bool FocusLostThisFrame() const { return focusLostFrame_; }
    void SetScreenSize(Vector2 size);
    Vector2 ScreenSize() const { return screen_; }
    float ScreenWidth() const { return screen_.x; }
    float ScreenHeight() const { return screen_.y; }
    // Pixels at each edge that a display cut-out or rounded corners may hide: screen-space
    // canvases lay their contents out inside them. Fed by the window; negative, NaN or
    // infinite values count as 0, and together they leave at least a pixel of screen.
    void SetSafeAreaInsets(SafeAreaInsets insets);
    SafeAreaInsets SafeArea() const { return safeArea_; }

    // When off, only the first touch (one that began while no other was down) is reported.
    bool multiTouchEnabled = true;

    // --- touches ---
    int TouchCount() const;
    // The i-th reported touch, oldest first; out of range gives a Canceled touch with id -1.
    Touch GetTouch(int i) const;
    // A reported touch by id, or null.
    const Touch* FindTouch(TouchId id) const;

    // --- keys ---
    bool GetKey(Key key) const { return IsValidKey(key) && held_[Index(key)]; }
    bool GetKeyDown(Key key) const { return IsValidKey(key) && down_[Index(key)]; }
    bool GetKeyUp(Key key) const { return IsValidKey(key) && up_[Index(key)]; }
    bool AnyKeyDown() const { return down_.any(); }
    // Text committed this frame (UTF-8, checked for size only; the input field checks the rest).
    const std::string& TextThisFrame() const { return text_; }

    // --- mouse ---
    Vector2 MousePosition() const { return mouse_; }
    Vector2 MouseDelta() const { return mouseDelta_; }
    // Whether any mouse event was ever fed (a phone has none).
    bool MousePresent() const { return mousePresent_; }
    bool GetMouseButton(int b) const { return ValidButton(b) && buttons_[b].held; }
    bool GetMouseButtonDown(int b) const { return ValidButton(b) && buttons_[b].down; }
    bool GetMouseButtonUp(int b) const { return ValidButton(b) && buttons_[b].up; }

    // --- frames ---
    // Builds this frame's state once per world frame; later calls in the same frame do
    // nothing, so systems that read input in OnPollEvents may call it whatever their order.
    void Update(World& world);
    void OnPollEvents(World& world) override { Update(world); }
    // For tests and tools running without a world: builds the state of frame `frame`.
    void UpdateFrame(std::int64_t frame);

private:
    struct TouchState {
        Touch touch;
        Vector2 framePosition;  // position at the start of this frame
        bool primary = false;
    };
    struct ButtonState {
        bool held = false, down = false, up = false;
    };

    static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
    static bool ValidButton(int b) { return b >= 0 && b < kMouseButtonCount; }
    bool Reported(const TouchState& t) const { return multiTouchEnabled || t.primary; }
    TouchState* FindState(TouchId id);
    void BeginFrame();
    void ReleaseAll();
    // False when the event must wait for the next frame.
    bool Apply(const InputEvent& e);
    bool ApplyTouch(const InputEvent& e);
    bool ApplyKey(const InputEvent& e);
    bool ApplyMouse(const InputEvent& e);

    Vector2 screen_;
    SafeAreaInsets safeArea_;
    bool focused_ = true;
    bool releasePending_ = false;
    bool focusLostFrame_ = false;
    std::int64_t lastFrame_ = -1;
    InputFeed pending_;
    InputFeed batch_;
    std::vector<InputEvent> carry_;
    std::vector<TouchId> deferredTouches_;
    std::function<void(InputFeed&, std::int64_t)> source_;

    std::vector<TouchState> touches_;
    std::bitset<kKeyCount> held_, down_, up_, deferredKeys_;
    std::array<ButtonState, kMouseButtonCount> buttons_{};
    std::array<bool, kMouseButtonCount> deferredButtons_{};
    Vector2 mouse_, mouseFramePosition_, mouseDelta_;
    bool mousePresent_ = false;
    std::string text_;
};

// The screen size of the world's input system, or 1280x720 when the world has none.
Vector2 CurrentScreenSize(const World& world);
// The world's safe-area insets, none when it has no input system.
SafeAreaInsets CurrentSafeArea(const World& world);

}  // namespace arena
