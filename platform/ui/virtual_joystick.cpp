/*
 * Turns one pointer's position into a stick value: a press fixes the centre, each move recomputes
 * the offset over the radius, and the release zeroes it. All positions are in pixels, like the
 * pointer events. The knob is derived from Value(), so it also follows the keys.
 */
#include "platform/ui/virtual_joystick.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/ui/rect_transform.h"

namespace arena {

namespace {

Vector2 ClampToDisc(Vector2 v) {
    float m = v.Magnitude();
    // Shorter vectors pass unchanged, so zero is never divided; (3, 4) becomes (0.6, 0.8).
    return m > 1.0f ? v / m : v;
}

}  // namespace

float VirtualJoystick::RadiusPixels() const {
    const auto* rt = Object().GetComponent<RectTransform>();
    if (!rt) return 0.0f;
    if (radius > 0.0f) return radius * std::min(rt->ScreenScale().x, rt->ScreenScale().y);
    Rect r = rt->ScreenRect();
    return std::min(r.width, r.height) * 0.5f;
}

Vector2 VirtualJoystick::CentreScreenPosition() const {
    if (owned_) return centre_;
    const auto* rt = Object().GetComponent<RectTransform>();
    return rt ? rt->ScreenRect().Center() : Vector2{};
}

Vector2 VirtualJoystick::KnobScreenPosition() const {
    return CentreScreenPosition() + Value() * RadiusPixels();
}

Vector2 VirtualJoystick::Value() const {
    Vector2 v = owned_ ? value_ : (keyboard ? KeyboardValue() : Vector2{});
    // The dead zone cuts without rescaling: at 0.2, a magnitude of 0.19 reads 0 and 0.21 stays
    // 0.21.
    return v.Magnitude() < deadZone ? Vector2{} : v;
}

Vector2 VirtualJoystick::KeyboardValue() const {
    const auto* input = GetWorld().GetSystem<InputSystem>();
    if (!input) return {};
    auto held = [input](Key a, Key b) { return input->GetKey(a) || input->GetKey(b); };
    // Opposite keys cancel out; D with W gives (1, 1), clamped to about (0.71, 0.71).
    Vector2 v{
        (held(Key::D, Key::RightArrow) ? 1.0f : 0.0f) -
            (held(Key::A, Key::LeftArrow) ? 1.0f : 0.0f),
        (held(Key::W, Key::UpArrow) ? 1.0f : 0.0f) - (held(Key::S, Key::DownArrow) ? 1.0f : 0.0f)};
    return ClampToDisc(v);
}

void VirtualJoystick::Track(Vector2 position) {
    float r = RadiusPixels();
    value_ = r > 0.0f ? ClampToDisc((position - centre_) / r) : Vector2{};
}

void VirtualJoystick::Release() {
    owned_ = false;
    value_ = {};
}

bool VirtualJoystick::OnPointerDown(const PointerEvent& e) {
    if (owned_) return false;
    // Must come before owned_ is set, because CentreScreenPosition returns the old centre_ once
    // the stick is owned.
    centre_ = centreOnPress ? e.position : CentreScreenPosition();
    owned_ = true;
    owner_ = e.pointerId;
    Track(e.position);
    return true;
}

void VirtualJoystick::OnPointerMove(const PointerEvent& e) {
    if (owned_ && e.pointerId == owner_) Track(e.position);
}

void VirtualJoystick::OnPointerUp(const PointerEvent& e) {
    if (owned_ && e.pointerId == owner_) Release();
}

}  // namespace arena
