/*
 * Adds up frame time while its object is enabled, then hides the object and zeroes the count once
 * Waktu is reached.
 */
#include "game/ui/ui_auto_close.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace arena::game {

void UI_AutoClose::OnEnable() {
    Waktu = 3.0f;
}

void UI_AutoClose::OnFrame() {
    if (!(Waktu > 0.0f)) return;
    SS += GetWorld().DeltaTime();
    if (SS >= Waktu) {
        Object().SetActive(false);
        SS = 0.0f;
    }
}

}  // namespace arena::game
