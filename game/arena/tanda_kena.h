#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/world_local.h"

namespace arena::game {

// The hit marker: `Tanda` (an X around the crosshair, hidden in scene data) shows for `Lama`
// seconds each time the local player's shot or blow lands on something that takes damage.
class TandaKena : public Component {
public:
    static inline WorldLocal<Ref<TandaKena>> instance;

    Ref<SceneObject> Tanda;
    float Lama = 0.2f;

    void Tampilkan();
    // The callers' way in: does nothing in a scene without a marker.
    static void Kena();

    bool Tampak() const;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    float sisa_ = 0.0f;
};

}  // namespace arena::game
