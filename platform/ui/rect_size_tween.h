#pragma once

#include "platform/math/vector.h"
#include "platform/tween/tween.h"

namespace arena {

class RectTransform;

// Tweens a rectangle's size (bars that grow or shrink). The tween is bound to the rectangle's
// object and reaches the rectangle through it, so it allocates nothing and ends with the object.
tween::TweenHandle TweenRectSize(tween::TweenSystem& tweens, RectTransform& rect, Vector2 to,
                                 float duration);

}  // namespace arena
