/*
 * Polls for the back key and gives each press to one receiver: the last visible entry in Panels,
 * or OnKembali when none is visible.
 */
#include "game/ui/tombol_kembali.h"

#include "game/ui/kumpulan_suara.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"

namespace arena::game {

void TombolKembali::OnFrame() {
    auto* input = GetWorld().GetSystem<InputSystem>();
    if (input && input->GetKeyDown(Key::Escape)) Kembali();
}

void TombolKembali::Kembali() {
    for (auto it = Panels.rbegin(); it != Panels.rend(); ++it) {
        SceneObject* panel = it->Panel.Get();
        // A panel that is active itself but sits under a hidden parent is not on screen, so it
        // must not use up the press.
        if (!panel || !panel->ActiveInHierarchy()) continue;
        if (it->OnTutup.Empty()) {
            panel->SetActive(false);
            KumpulanSuara::Panggil(suara::kKlik);
        } else {
            // The action takes over completely: hiding the panel and any sound are left to it.
            it->OnTutup.Invoke();
        }
        return;
    }
    OnKembali.Invoke();
}

}  // namespace arena::game
