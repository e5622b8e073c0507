#include "platform/ui/rect_size_tween.h"

#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace arena {

tween::TweenHandle TweenRectSize(tween::TweenSystem& tweens, RectTransform& rect, Vector2 to,
                                 float duration) {
    // The tween system calls these only while the owner lives; one pointer keeps them inside
    // std::function's own storage.
    SceneObject* owner = &rect.Object();
    return tweens.ValueTo(
        *owner,
        [owner] {
            const RectTransform* r = owner->GetComponent<RectTransform>();
            const Vector2 s = r ? r->Size() : Vector2{};
            return Vector3{s.x, s.y, 0.0f};
        },
        [owner](Vector3 v) {
            if (RectTransform* r = owner->GetComponent<RectTransform>()) r->SetSize({v.x, v.y});
        },
        Vector3{to.x, to.y, 0.0f}, duration);
}

}  // namespace arena
