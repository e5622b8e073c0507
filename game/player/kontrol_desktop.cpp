#include "game/player/kontrol_desktop.h"

#include "game/arena/game_system_online.h"
#include "game/player/fungsi_tombol.h"
#include "game/player/player_control.h"
#include "game/weapons/tombol_ganti_senjata.h"
#include "game/weapons/weapon_manager.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/math/mathf.h"
#include "platform/ui/touch_drag_field.h"
#include "platform/ui/ui_system.h"

namespace arena::game {

void KontrolDesktop::OnFrame() {
    World& world = GetWorld();
    auto* input = world.GetSystem<InputSystem>();
    FungsiTombol* tombol = Tombol.Get();
    PlayerControl* player = tombol ? tombol->Player.Get() : nullptr;
    if (!input || !player || !player->Object().ActiveInHierarchy()) {
        firing_ = false;
        return;
    }
    if (input->GetKeyDown(Key::Space)) tombol->Btn_Loncat();
    // A key lights the weapon bar's button of what it takes, as a touch on that button does.
    GameSystemOnline* gso = player->GSO.Get();
    TombolGantiSenjata* bar = gso ? gso->Senjata.Get() : nullptr;
    if (input->GetKeyDown(Key::Alpha1)) {
        tombol->LepasSenjata();
        if (bar) bar->GantiWarna(0);
    }
    for (int gun : {0, 1}) {
        if (!input->GetKeyDown(gun == 0 ? Key::Alpha2 : Key::Alpha3)) continue;
        tombol->GantiSenjata(gun);
        if (bar) bar->GantiWarna(gun + 1);
    }
    WeaponManager* weapons = tombol->WeaponManager.Get();
    if (input->GetKeyDown(Key::R) && player->IsPakeSenjata && weapons)
        weapons->PaksaReload(weapons->IdSenjataAktif);

    // Fire with the left button, except on a press that a button of the display takes (the
    // camera's drag field is no button: a press there fires and drags, as a mouse aims).
    if (input->GetMouseButtonDown(0) && player->IsPakeSenjata) {
        auto* ui = world.GetSystem<UiSystem>();
        PointerTarget* hit = ui ? ui->Raycast(world, input->MousePosition()) : nullptr;
        if (!hit || dynamic_cast<TouchDragField*>(hit)) {
            player->TembakMouse = true;
            tombol->Btn_Tembak();
            firing_ = true;
        }
    }
    if (firing_ && (!input->GetMouseButton(0) || !player->IsPakeSenjata)) {
        tombol->Btn_Reset();
        player->TembakMouse = false;
        firing_ = false;
    }

    // Look around with the right button held, within the stance's limits.
    if (input->GetMouseButton(1)) {
        const Vector2 d = input->MouseDelta();
        player->CameraAngle += d.x * PutarX;
        const float low = player->IsPakeSenjata ? player->ClampMinY.y : player->ClampMinY.x;
        const float high = player->IsPakeSenjata ? player->ClampMaxY.y : player->ClampMaxY.x;
        player->CameraAngleY = mathf::Clamp(player->CameraAngleY - d.y * PutarY, low, high);
    }
}

}  // namespace arena::game
