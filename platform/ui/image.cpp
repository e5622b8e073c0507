/*
 * Limits an image's fill amount and cuts its screen rectangle down to the filled part.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace arena {

void Image::SetFillAmount(float amount) {
    // Infinity and NaN both become 0; clamping alone would not remove NaN.
    fillAmount_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

Rect Image::FilledScreenRect() const {
    const auto* rt = Object().GetComponent<RectTransform>();
    if (!rt) return {};
    Rect r = rt->ScreenRect();
    if (type != ImageType::Filled) return r;
    float w = r.width * fillAmount_, h = r.height * fillAmount_;
    switch (fillDirection) {
        case FillDirection::LeftToRight:
            return {r.x, r.y, w, r.height};
        case FillDirection::RightToLeft:
            // The right edge stays put: x 10, width 200 and fill 0.25 give x 160, width 50.
            return {r.x + r.width - w, r.y, w, r.height};
        case FillDirection::BottomToTop:
            return {r.x, r.y, r.width, h};
        case FillDirection::TopToBottom:
            return {r.x, r.y + r.height - h, r.width, h};
        case FillDirection::Radial360:
            // A sector is no rectangle, so the whole one is returned.
            return r;
    }
    return r;
}

}  // namespace arena
