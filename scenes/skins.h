#pragma once

#include <span>
#include <string_view>

#include "platform/math/color.h"

namespace arena::scenes {

// The character skins, in skin order: the lobby's drop-down options, the skin materials and
// the portraits all follow this one list, so a stored skin index means the same everywhere.
struct SkinDef {
    std::string_view name;
    Color body;
    Color accent;
};

std::span<const SkinDef> Skins();

}  // namespace arena::scenes
