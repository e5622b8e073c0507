#include "game/ui/suara_tombol.h"

#include "game/ui/kumpulan_suara.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"

namespace arena::game {

void SuaraTombol::OnCreate() {
    Button* button = GetComponent<Button>();
    if (!button) return;
    // Hooked now, the bindings of scene data come after: whether the button acts on its press
    // is read when it is pressed.
    Ref<SuaraTombol> self(this);
    Ref<Button> ref(button);
    button->onPointerDown.Add([self, ref] {
        const SuaraTombol* s = self.Get();
        const Button* b = ref.Get();
        if (s && b && s->Bunyi && b->onPointerDown.Size() > 1) KumpulanSuara::KlikTombol();
    });
    button->onClick.Add([self, ref] {
        const SuaraTombol* s = self.Get();
        const Button* b = ref.Get();
        if (s && b && s->Bunyi && b->onPointerDown.Size() <= 1) KumpulanSuara::KlikTombol();
    });
}

}  // namespace arena::game
