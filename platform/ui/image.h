#pragma once

#include <string>

#include "platform/math/color.h"
#include "platform/ui/pointer_target.h"
#include "platform/ui/rect.h"

namespace arena {

enum class ImageType { Simple, Filled };

enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom, Radial360 };

// A sprite (by name) or a plain colour in its object's rectangle. Decorative by default:
// it stops pointers only when `raycastTarget` is set (a modal panel's background).
class Image : public PointerTarget {
public:
    Image() = default;
    explicit Image(std::string spriteName, Color tint = Color::White())
        : sprite(std::move(spriteName)), color(tint) {}

    std::string sprite;  // empty: a plain rectangle of `color`
    Color color = Color::White();
    ImageType type = ImageType::Simple;
    FillDirection fillDirection = FillDirection::LeftToRight;
    bool raycastTarget = false;

    float FillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);
    // The part of the screen rectangle drawn: the whole of it unless filled along a line.
    Rect FilledScreenRect() const;

    bool AcceptsPointer() const override { return raycastTarget; }
    bool BlocksOnly() const override { return true; }

private:
    float fillAmount_ = 1.0f;
};

}  // namespace arena
