#include "game/ui/menu_jeda.h"

#include "game/common/room_path.h"
#include "game/ui/kumpulan_suara.h"
#include "game/ui/ui_control.h"
#include "platform/core/world.h"

namespace arena::game {

bool MenuJeda::Paused() const {
    const SceneObject* panel = Panel.Get();
    return panel && panel->ActiveSelf();
}

void MenuJeda::Btn_Jeda() {
    SceneObject* panel = Panel.Get();
    if (!panel || panel->ActiveSelf()) return;
    KumpulanSuara::Panggil(suara::kKlik);
    panel->SetActive(true);
    if (!RoomPath::InRoom(GetWorld())) GetWorld().SetTimeScale(0.0f);
}

void MenuJeda::Btn_Lanjut() {
    SceneObject* panel = Panel.Get();
    if (!panel || !panel->ActiveSelf()) return;
    KumpulanSuara::Panggil(suara::kKlik);
    panel->SetActive(false);
    GetWorld().SetTimeScale(1.0f);
}

void MenuJeda::Btn_KeMenu() {
    // The transition runs on game time: a paused game would never reach the menu.
    GetWorld().SetTimeScale(1.0f);
    UI_Control* transisi = Transisi.Get();
    if (!transisi) return;
    if (RoomPath::InRoom(GetWorld())) transisi->KeluarGame();
    transisi->SetOnlineSystem(false);
    transisi->Btn_Pindah(SceneMenu);
}

void MenuJeda::OnDisable() {
    // A pause must not outlive its arena: the next scene runs at normal speed.
    if (Paused()) GetWorld().SetTimeScale(1.0f);
}

}  // namespace arena::game
