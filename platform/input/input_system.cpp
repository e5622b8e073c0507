/*
 * Turns raw input events gathered between frames into the touches, keys, mouse state and text of a
 * single frame. UpdateFrame drives the work: BeginFrame ages the last frame's state, the source
 * adds to pending_, and carried events are merged ahead of pending ones before each goes through
 * Apply. A handler that returns false sends its event to carry_ for the next frame. The deferred
 * marks then make later events of the same touch, key or button wait too, so their order is kept.
 * The free functions at the top read screen data through a world and fall back to defaults when it
 * has no input system.
 */
#include "platform/input/input_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace arena {

namespace {

bool Finite(Vector2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool Over(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

// Screens larger than this are taken for a bad value rather than a device.
constexpr float kMaxScreenSide = 32768.0f;

}  // namespace

Vector2 CurrentScreenSize(const World& world) {
    const auto* input = world.GetSystem<InputSystem>();
    return input ? input->ScreenSize() : Vector2{1280.0f, 720.0f};
}

SafeAreaInsets CurrentSafeArea(const World& world) {
    const auto* input = world.GetSystem<InputSystem>();
    return input ? input->SafeArea() : SafeAreaInsets{};
}

// Insets are cleaned before they are fitted, because the fit adds them up and a NaN or negative
// side would spoil the sum.
void InputSystem::SetSafeAreaInsets(SafeAreaInsets in) {
    auto clean = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; };
    in = {clean(in.left), clean(in.top), clean(in.right), clean(in.bottom)};
    // Insets wider than the screen are scaled down to leave a pixel between them.
    auto fit = [](float& a, float& b, float side) {
        if (a + b > side - 1.0f) {
            // Screen sides are at least 1, so a + b is above zero here. With a side of 100, insets
            // of 80 and 40 get k = 99 / 120 = 0.825 and become 66 and 33.
            const float k = std::max(side - 1.0f, 0.0f) / (a + b);
            a *= k;
            b *= k;
        }
    };
    fit(in.left, in.right, screen_.x);
    fit(in.top, in.bottom, screen_.y);
    safeArea_ = in;
}

void InputFeed::Append(const InputFeed& other) {
    events.insert(events.end(), other.events.begin(), other.events.end());
    text.append(other.text);
    // A size or focus that is set replaces the earlier one, while an unset one leaves it alone.
    if (other.screenSize) screenSize = other.screenSize;
    if (other.focus) focus = other.focus;
}

// The default size goes in first, so a size that SetScreenSize refuses still leaves a usable
// screen.
InputSystem::InputSystem(Vector2 screenSize) : screen_{1280.0f, 720.0f} {
    SetScreenSize(screenSize);
    touches_.reserve(kMaxTouches);
}

void InputSystem::SetScreenSize(Vector2 size) {
    // A refused size, such as 0 by 0, keeps the previous one. The lower bound of 1 is what
    // SetSafeAreaInsets relies on.
    if (!Finite(size) || size.x < 1.0f || size.y < 1.0f || size.x > kMaxScreenSide ||
        size.y > kMaxScreenSide)
        return;
    screen_ = size;
}

void InputSystem::SetFocused(bool focused) {
    // Only the change from focused to unfocused arms the release. The flag stays set if focus
    // returns before the next frame, so the loss still ends what was held.
    if (focused_ && !focused) releasePending_ = true;
    focused_ = focused;
}

int InputSystem::TouchCount() const {
    int n = 0;
    for (const TouchState& t : touches_)
        if (Reported(t)) ++n;
    return n;
}

// Hidden touches don't use up an index. With multi-touch off and a non-primary touch stored ahead
// of a primary one, index 0 gives the primary.
Touch InputSystem::GetTouch(int i) const {
    if (i >= 0) {
        for (const TouchState& t : touches_) {
            if (!Reported(t)) continue;
            if (i-- == 0) return t.touch;
        }
    }
    return Touch{};
}

// The pointer leads into touches_, whose entries shift when finished touches are erased, so don't
// keep it past the next UpdateFrame.
const Touch* InputSystem::FindTouch(TouchId id) const {
    for (const TouchState& t : touches_)
        if (t.touch.fingerId == id && Reported(t)) return &t.touch;
    return nullptr;
}

// Unlike FindTouch this also sees hidden touches, so they are still tracked while multi-touch is
// off.
InputSystem::TouchState* InputSystem::FindState(TouchId id) {
    for (TouchState& t : touches_)
        if (t.touch.fingerId == id) return &t;
    return nullptr;
}

void InputSystem::Update(World& world) {
    UpdateFrame(world.GetTime().frameCount);
}

void InputSystem::UpdateFrame(std::int64_t frame) {
    // Any number other than the last one builds a new frame, even a lower one. A second run for
    // the same frame would wipe its down and up marks.
    if (frame == lastFrame_) return;
    lastFrame_ = frame;
    BeginFrame();

    // The source runs before the merge, so what it adds counts for this frame and not the next.
    if (source_) source_(pending_, frame);
    batch_.Clear();
    // Carried events are older than pending ones and must go first, or a waiting key up would land
    // after a newer key down.
    batch_.events.assign(carry_.begin(), carry_.end());
    carry_.clear();
    batch_.Append(pending_);
    pending_.Clear();

    if (batch_.screenSize) SetScreenSize(*batch_.screenSize);
    if (batch_.focus) SetFocused(*batch_.focus);
    // This runs after BeginFrame, so the Canceled phases and up marks set by ReleaseAll last for
    // this whole frame.
    if (releasePending_) {
        releasePending_ = false;
        focusLostFrame_ = true;
        ReleaseAll();
        // Whatever was waiting belonged to presses that focus loss has just ended.
        batch_.events.clear();
    }
    // Without focus the batch is neither applied nor carried, and text_ stays empty from
    // BeginFrame.
    if (!focused_) return;

    std::size_t n = std::min(batch_.events.size(), kMaxEventsPerFrame);
    for (std::size_t i = 0; i < n; ++i)
        if (!Apply(batch_.events[i])) carry_.push_back(batch_.events[i]);
    text_.assign(batch_.text, 0, std::min(batch_.text.size(), kMaxTextBytesPerFrame));
}

void InputSystem::BeginFrame() {
    // Finished touches must go before the loop resets phases, or an Ended touch would come back as
    // Stationary.
    std::erase_if(touches_, [](const TouchState& t) { return Over(t.touch.phase); });
    for (TouchState& t : touches_) {
        t.framePosition = t.touch.position;
        t.touch.deltaPosition = {};
        t.touch.phase = TouchPhase::Stationary;
    }
    down_.reset();
    up_.reset();
    deferredKeys_.reset();
    for (ButtonState& b : buttons_) b.down = b.up = false;
    // Deferral marks last one frame, which gives the carried events a fresh try.
    deferredButtons_.fill(false);
    deferredTouches_.clear();
    mouseFramePosition_ = mouse_;
    mouseDelta_ = {};
    text_.clear();
    focusLostFrame_ = false;
}

void InputSystem::ReleaseAll() {
    for (TouchState& t : touches_) {
        if (Over(t.touch.phase)) continue;
        t.touch.phase = TouchPhase::Canceled;
        t.touch.deltaPosition = {};
    }
    // The up marks are taken from held_, so they must be set before it is reset.
    up_ |= held_;
    held_.reset();
    for (ButtonState& b : buttons_) {
        b.up = b.held;
        b.held = false;
    }
}

// True means the event is finished with, whether it was used or ignored.
bool InputSystem::Apply(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::Type::TouchDown:
        case InputEvent::Type::TouchMove:
        case InputEvent::Type::TouchUp:
        case InputEvent::Type::TouchCancel:
            return ApplyTouch(e);
        case InputEvent::Type::KeyDown:
        case InputEvent::Type::KeyUp:
            return ApplyKey(e);
        case InputEvent::Type::MouseMove:
        case InputEvent::Type::MouseDown:
        case InputEvent::Type::MouseUp:
            return ApplyMouse(e);
    }
    // An unknown type counts as handled, since returning false would carry it from frame to frame.
    return true;
}

bool InputSystem::ApplyTouch(const InputEvent& e) {
    if (e.touch < 0) return true;  // negative ids belong to the interface's mouse pointer
    // A cancel doesn't read its position, so it passes even with a bad one; otherwise the touch
    // could stay down.
    if (e.type != InputEvent::Type::TouchCancel && !Finite(e.position)) return true;
    // Once one event of a touch waits, its later ones wait behind it.
    if (std::find(deferredTouches_.begin(), deferredTouches_.end(), e.touch) !=
        deferredTouches_.end())
        return false;
    auto defer = [&] {
        deferredTouches_.push_back(e.touch);
        return false;
    };
    TouchState* st = FindState(e.touch);
    switch (e.type) {
        case InputEvent::Type::TouchDown: {
            if (st) {
                if (Over(st->touch.phase)) return defer();  // the id is reused at once
                break;                                      // a repeated down reads as a move
            }
            // A down beyond the limit is dropped, and its moves and ups then find no state and are
            // ignored.
            if (touches_.size() >= static_cast<std::size_t>(kMaxTouches)) return true;
            // A touch that ended earlier in this frame no longer counts as down, so a new one can
            // be primary.
            bool othersDown = std::any_of(touches_.begin(), touches_.end(),
                                          [](const auto& t) { return !Over(t.touch.phase); });
            TouchState t;
            t.touch = {e.touch, e.position, {}, e.position, TouchPhase::Began};
            t.framePosition = e.position;
            t.primary = !othersDown;
            touches_.push_back(t);
            return true;
        }
        case InputEvent::Type::TouchMove:
            if (!st || Over(st->touch.phase)) return true;
            break;
        case InputEvent::Type::TouchUp:
        case InputEvent::Type::TouchCancel:
            if (!st || Over(st->touch.phase)) return true;
            // A down and up in the same frame show Began now and Ended in the next frame.
            if (st->touch.phase == TouchPhase::Began) return defer();
            if (e.type == InputEvent::Type::TouchCancel) {
                st->touch.phase = TouchPhase::Canceled;
                return true;
            }
            st->touch.position = e.position;
            st->touch.deltaPosition = e.position - st->framePosition;
            st->touch.phase = TouchPhase::Ended;
            return true;
        default:
            return true;
    }
    // A move (or a repeated down) of a touch that is down.
    st->touch.position = e.position;
    // Moves in the frame of the down shift the start as well. A down at x = 10 moved to 14 is
    // reported as begun at 14 with no delta.
    if (st->touch.phase == TouchPhase::Began) {
        st->framePosition = e.position;
        st->touch.startPosition = e.position;
        return true;
    }
    // The delta is measured from the start of the frame, not from the last event: from x = 100,
    // moves to 110 and then 105 give 5. Coming back to 100 reads as Stationary.
    st->touch.deltaPosition = e.position - st->framePosition;
    st->touch.phase =
        st->touch.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    return true;
}

bool InputSystem::ApplyKey(const InputEvent& e) {
    if (!IsValidKey(e.key)) return true;
    std::size_t k = Index(e.key);
    // This must come before the held test. For down, up, down in one frame, the up waits while the
    // key still counts as held, so the second down would pass for auto-repeat and be lost. Here
    // the three take effect in three successive frames.
    if (deferredKeys_[k]) return false;
    if (e.type == InputEvent::Type::KeyDown) {
        if (held_[k]) return true;  // auto-repeat
        if (up_[k]) {
            deferredKeys_[k] = true;
            return false;
        }
        held_[k] = down_[k] = true;
    } else {
        if (!held_[k]) return true;
        if (down_[k]) {
            deferredKeys_[k] = true;
            return false;
        }
        held_[k] = false;
        up_[k] = true;
    }
    return true;
}

bool InputSystem::ApplyMouse(const InputEvent& e) {
    // Moves are not deferred: the last one of the frame sets the position, and the delta runs from
    // the frame's start.
    if (e.type == InputEvent::Type::MouseMove) {
        if (!Finite(e.position)) return true;
        mousePresent_ = true;
        mouse_ = e.position;
        mouseDelta_ = mouse_ - mouseFramePosition_;
        return true;
    }
    if (!ValidButton(e.button)) return true;
    mousePresent_ = true;
    ButtonState& b = buttons_[e.button];
    // As with keys, the mark is tested before the held state, which is out of date while an event
    // waits.
    if (deferredButtons_[e.button]) return false;
    bool pressing = e.type == InputEvent::Type::MouseDown;
    if (pressing == b.held) return true;
    // A press waits if the button was released this frame, and a release waits if it was pressed
    // this frame.
    if (pressing ? b.up : b.down) {
        deferredButtons_[e.button] = true;
        return false;
    }
    b.held = pressing;
    (pressing ? b.down : b.up) = true;
    return true;
}

}  // namespace arena
