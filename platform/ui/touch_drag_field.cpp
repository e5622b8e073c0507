/*
 * Keeps the owning pointer's latest movement stamped with its frame number, so a delta expires by
 * itself once the frame count moves on.
 */
#include "platform/ui/touch_drag_field.h"

#include "platform/core/world.h"

namespace arena {

Vector2 TouchDragField::Delta() const {
    return deltaFrame_ == GetWorld().GetTime().frameCount ? delta_ : Vector2{};
}

void TouchDragField::Record(Vector2 delta) {
    // Replaces rather than adds: of two events in one frame, only the later delta is kept.
    delta_ = delta;
    deltaFrame_ = GetWorld().GetTime().frameCount;
}

bool TouchDragField::OnPointerDown(const PointerEvent& e) {
    if (owned_) return false;
    owned_ = true;
    owner_ = e.pointerId;
    return true;
}

void TouchDragField::OnPointerMove(const PointerEvent& e) {
    if (owned_ && e.pointerId == owner_) Record(e.delta);
}

void TouchDragField::OnPointerUp(const PointerEvent& e) {
    if (!owned_ || e.pointerId != owner_) return;
    owned_ = false;
    Record(e.delta);  // the last stretch of a drag that ends while moving
}

}  // namespace arena
