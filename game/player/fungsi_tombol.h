#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena::game {

class PlayerControl;
class WeaponManager;

// The on-screen buttons' way to the local player's character; the character registers itself
// here on its first frame.
class FungsiTombol : public Component {
public:
    Ref<PlayerControl> Player;
    Ref<game::WeaponManager> WeaponManager;

    void Btn_Loncat();
    void Btn_Tembak();
    void Btn_Reset();
    void Btn_Pakai_Senjata();
    void GantiSenjata(int id);
    void LepasSenjata();
};

}  // namespace arena::game
