#pragma once

#include <vector>

#include "platform/core/action_list.h"
#include "platform/core/component.h"

namespace arena::game {

// Lets an animation event (or a button) invoke one of several action lists by index.
class AksiAnimasi : public Component {
public:
    std::vector<ActionList> Aksi;

    // An index outside the list invokes nothing.
    void Fungsi(int id);
};

}  // namespace arena::game
