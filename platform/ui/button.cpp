/*
 * Counts the presses held on a button and relays pointer events to its action lists.
 */
#include "platform/ui/button.h"

namespace arena {

bool Button::OnPointerDown(const PointerEvent&) {
    ++presses_;
    onPointerDown.Invoke();
    return true;
}

void Button::OnPointerUp(const PointerEvent&) {
    // OnDisable may have zeroed the count mid-press.
    if (presses_ > 0) --presses_;
    onPointerUp.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (interactable) onClick.Invoke();
}

}  // namespace arena
