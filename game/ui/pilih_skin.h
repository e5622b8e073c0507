#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/dropdown.h"

namespace arena::game {

// The skin choice of the menu and the lobby: the drop-down starts at the stored skin, and a
// choice is stored under "SavedSkin" at once, so single-player play wears it and the lobby's
// join stores the same index again.
class PilihSkin : public Component {
public:
    Ref<Dropdown> DropDownSkin;

    void Simpan();

protected:
    void OnCreate() override;
    void OnEnable() override;
};

}  // namespace arena::game
