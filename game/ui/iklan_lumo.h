#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/world_local.h"

namespace arena::game {

// Values kept in scene data beside the navigation buttons. No operation reads or writes them.
class IklanLumo : public Component {
public:
    static inline WorldLocal<Ref<IklanLumo>> instance;  // never set

    int SaveDuit = 0;
    bool IsGameSelesai = false;
    bool IsGantiNama = false;
};

}  // namespace arena::game
