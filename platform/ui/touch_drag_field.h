#pragma once

#include <cstdint>

#include "platform/ui/pointer_target.h"

namespace arena {

// A rectangle that turns drags into deltas (a camera drag area). The touch or mouse press
// that begins inside it owns it until it ends; Delta() is that pointer's movement in pixels
// this frame, and zero on frames where it did not move or nothing owns the field.
class TouchDragField : public PointerTarget {
public:
    Vector2 Delta() const;
    bool IsPressed() const { return owned_; }
    TouchId Owner() const { return owned_ ? owner_ : 0; }

protected:
    bool OnPointerDown(const PointerEvent& e) override;
    void OnPointerMove(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override { owned_ = false; }

private:
    void Record(Vector2 delta);

    bool owned_ = false;
    TouchId owner_ = 0;
    Vector2 delta_;
    std::int64_t deltaFrame_ = -1;
};

}  // namespace arena
