#pragma once

#include "platform/ui/pointer_target.h"

namespace arena {

// An on-screen stick in its object's rectangle. The touch (or mouse press) that begins inside
// it owns it until that pointer ends; the value is the knob's offset from the centre over
// the radius, clamped to the unit disc, and goes back to 0 on release. While no pointer
// owns it, WASD and the arrow keys drive it, so a desktop window is playable.
class VirtualJoystick : public PointerTarget {
public:
    // Canvas units; 0: half the smaller side of the rectangle.
    float radius = 0.0f;
    // Values of a smaller magnitude read as 0.
    float deadZone = 0.0f;
    // The centre is where the press began rather than the rectangle's centre.
    bool centreOnPress = false;
    bool keyboard = true;

    float Horizontal() const { return Value().x; }
    float Vertical() const { return Value().y; }
    Vector2 Value() const;
    bool IsPressed() const { return owned_; }
    TouchId Owner() const { return owned_ ? owner_ : 0; }

    // For drawing: where the centre and the knob are, and the radius, in pixels.
    Vector2 CentreScreenPosition() const;
    Vector2 KnobScreenPosition() const;
    float RadiusPixels() const;

protected:
    bool OnPointerDown(const PointerEvent& e) override;
    void OnPointerMove(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override { Release(); }

private:
    void Track(Vector2 position);
    void Release();
    Vector2 KeyboardValue() const;

    bool owned_ = false;
    TouchId owner_ = 0;
    Vector2 centre_;  // pixels
    Vector2 value_;
};

}  // namespace arena
