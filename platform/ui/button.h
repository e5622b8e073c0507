#pragma once

#include "platform/core/action_list.h"
#include "platform/ui/pointer_target.h"

namespace arena {

// A pressable rectangle. Each pointer that presses it calls onPointerDown, and onPointerUp
// when it lets go; a press that began on the button and ends on it also calls onClick.
// A button that is not interactable is passed through by pointers.
class Button : public PointerTarget {
public:
    bool interactable = true;
    ActionList onClick;
    ActionList onPointerDown;
    ActionList onPointerUp;

    // Some pointer is pressing it now (for drawing a pressed look).
    bool IsPressed() const { return presses_ > 0; }
    bool AcceptsPointer() const override { return interactable; }

protected:
    bool OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void OnDisable() override { presses_ = 0; }

private:
    int presses_ = 0;
};

}  // namespace arena
