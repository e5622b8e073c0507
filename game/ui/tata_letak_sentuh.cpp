/*
 * Applies the stored touch settings to the listed controls once, at creation. Terapkan changes
 * scale, alpha and anchoring relative to what the scene set, so a second call adds to the first: a
 * size of 1.2 applied twice gives 1.44.
 */
#include "game/ui/tata_letak_sentuh.h"

#include "game/arena/stored_profile.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace arena::game {

namespace {
// Multiplies instead of assigning, so parts that differ in opacity keep their proportions. It
// covers the whole subtree, so a control listed together with its own parent would be dimmed
// twice.
void Pekatkan(SceneObject& o, float kepekatan) {
    if (Image* image = o.GetComponent<Image>()) image->color.a *= kepekatan;
    if (Text* text = o.GetComponent<Text>()) text->color.a *= kepekatan;
    for (SceneObject* child : o.Children()) Pekatkan(*child, kepekatan);
}
}  // namespace

void TataLetakSentuh::OnCreate() {
    store::KeyValueStore* store = store::StoreSystem::Of(GetWorld());
    if (!store) return;
    Terapkan(settings::TouchSize(*store), settings::TouchOpacity(*store),
             settings::LeftHanded(*store));
}

void TataLetakSentuh::Terapkan(float ukuran, float kepekatan, bool kidal) {
    for (const Ref<RectTransform>& r : Kontrol) {
        RectTransform* rect = r.Get();
        if (!rect) continue;
        SceneObject& o = rect->Object();
        const Vector3 s = o.LocalScale();
        o.SetLocalScale({s.x * ukuran, s.y * ukuran, s.z});
        if (kepekatan < 1.0f) Pekatkan(o, kepekatan);
        if (kidal) {
            // Mirroring swaps the roles of the two edges, which keeps min at or below max: x
            // anchors 0.8 to 1.0 become 0.0 to 0.2. The pivot and the offset flip as well, so an
            // offset of -40 from the right edge becomes 40 from the left.
            const Vector2 min = rect->anchorMin, max = rect->anchorMax;
            rect->anchorMin = {1.0f - max.x, min.y};
            rect->anchorMax = {1.0f - min.x, max.y};
            rect->pivot = {1.0f - rect->pivot.x, rect->pivot.y};
            const Vector2 p = rect->AnchoredPosition();
            rect->SetAnchoredPosition({-p.x, p.y});
        }
    }
}

}  // namespace arena::game
