/*
 * Passes each button press to the registered character; the two weapon functions also need the
 * weapon manager.
 */
#include "game/player/fungsi_tombol.h"

#include "game/player/player_control.h"
#include "game/weapons/weapon_manager.h"

namespace arena::game {

// Buttons pressed before a character has registered have nobody to act on.
void FungsiTombol::Btn_Loncat() {
    if (PlayerControl* p = Player.Get()) p->Btn_Loncat();
}

void FungsiTombol::Btn_Tembak() {
    if (PlayerControl* p = Player.Get()) p->Btn_Tembak();
}

void FungsiTombol::Btn_Reset() {
    if (PlayerControl* p = Player.Get()) p->ResetNembak();
}

void FungsiTombol::Btn_Pakai_Senjata() {
    if (PlayerControl* p = Player.Get()) p->SetPakeSenjata();
}

void FungsiTombol::GantiSenjata(int id) {
    PlayerControl* p = Player.Get();
    // The field WeaponManager hides the class name here, so the type is qualified.
    game::WeaponManager* wm = WeaponManager.Get();
    // Both are checked before anything changes, so the character's IDSenjata is not set without
    // the manager being told.
    if (!p || !wm) return;
    p->IDSenjata = id;
    wm->PakeSenjata(id);
    p->SetPakeSenjataPaksa(true);
}

void FungsiTombol::LepasSenjata() {
    PlayerControl* p = Player.Get();
    game::WeaponManager* wm = WeaponManager.Get();
    if (!p || !wm) return;
    // The manager's active id decides what is put away; IDSenjata is left as it was.
    wm->LepasSenjata(wm->IdSenjataAktif);
    p->SetPakeSenjataPaksa(false);
}

}  // namespace arena::game
