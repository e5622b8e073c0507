/*
 * Runs the hit marker as a countdown that a hit starts and the frame step drains, hiding the
 * marker at its end.
 */
#include "game/arena/tanda_kena.h"

#include "platform/core/world.h"

namespace arena::game {

void TandaKena::OnCreate() {
    instance.Get() = Ref<TandaKena>(this);
}

void TandaKena::Tampilkan() {
    // A hit while the marker shows restarts the full time instead of adding to it.
    sisa_ = Lama;
    if (SceneObject* t = Tanda.Get()) t->SetActive(true);
}

void TandaKena::Kena() {
    if (TandaKena* t = instance.Get().Get()) t->Tampilkan();
}

bool TandaKena::Tampak() const {
    const SceneObject* t = Tanda.Get();
    return t && t->ActiveSelf();
}

void TandaKena::OnFrame() {
    if (sisa_ <= 0.0f) return;
    sisa_ -= GetWorld().DeltaTime();
    if (sisa_ > 0.0f) return;
    sisa_ = 0.0f;
    if (SceneObject* t = Tanda.Get()) t->SetActive(false);
}

}  // namespace arena::game
