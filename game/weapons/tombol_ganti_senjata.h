#pragma once

#include <vector>

#include "game/weapons/tombol_senjata_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/color.h"
#include "platform/ui/image.h"

namespace arena::game {

// The weapon bar: highlights the weapon in use (0 melee, i + 1 gun i) and routes ammunition
// counts to the gun buttons.
class TombolGantiSenjata : public Component {
public:
    std::vector<Color> Warna;  // 0: normal, 1: selected
    std::vector<Ref<Image>> GambarBelakang;
    std::vector<Ref<TombolSenjataInfo>> InfoSenjata;

    void GantiWarna(int ID);
    void SetInfoPeluru(int id, int Peluru, int maxpeluru);

protected:
    void OnFirstFrame() override;
};

}  // namespace arena::game
