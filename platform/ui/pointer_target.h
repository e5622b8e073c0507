#pragma once

#include "platform/input/input_feed.h"
#include "platform/math/vector.h"
#include "platform/ui/ui_part.h"

namespace arena {

// The interface system's id for the mouse pointer (its left button).
inline constexpr TouchId kMousePointerId = -1;

struct PointerEvent {
    TouchId pointerId = 0;
    Vector2 position;       // pixels, origin bottom left
    Vector2 delta;          // movement this frame
    Vector2 pressPosition;  // where the press began
};

// A widget that takes pointers (touches and the mouse) through the interface system. Its
// hit area is the RectTransform on its object. Handlers run on the engine thread in the
// frame's input phase, before OnFirstFrame and OnFrame.
class PointerTarget : public UiPart {
public:
    PointerTarget() : UiPart(Kind::Target) {}

    // A target that does not accept pointers now (a button that is not interactable) is
    // passed through: the pointer reaches whatever lies below.
    virtual bool AcceptsPointer() const { return true; }
    // A blocker only stops pointers (an image marked as a target); when an object carries
    // a blocker and a widget with handlers, the widget takes the pointer.
    virtual bool BlocksOnly() const { return false; }

protected:
    friend class UiSystem;
    // Returns false to refuse the press: the pointer then counts as over the interface but
    // belongs to nothing.
    virtual bool OnPointerDown(const PointerEvent&) { return true; }
    // Must not change the interface tree: the widgets under the pointers are not looked up
    // again after it within the frame.
    virtual void OnPointerMove(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // After OnPointerUp, when the press ends over the target it began on.
    virtual void OnPointerClick(const PointerEvent&) {}
};

}  // namespace arena
