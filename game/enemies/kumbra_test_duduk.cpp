#include "game/enemies/kumbra_test_duduk.h"

#include "platform/core/scene_object.h"
#include "platform/ui/text.h"

namespace arena::game {

void KumbraTestDuduk::OnFirstFrame() {
    // The label is hidden while the seat is free, so it is looked for among inactive ones too.
    Teks = Ref<Text3D>(Object().GetComponentInChildren<Text3D>(true));
}

void KumbraTestDuduk::OnFrame() {
    if (Text3D* t = Teks.Get()) t->Object().SetActive(UdahKeIsiBosKuh);
}

}  // namespace arena::game
