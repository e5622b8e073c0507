/*
 * Holds the fixed table of four skins and returns a read-only view of it.
 */
#include "scenes/skins.h"

#include <array>

namespace arena::scenes {

std::span<const SkinDef> Skins() {
    // Static storage keeps the returned span valid after the call.
    static constexpr std::array<SkinDef, 4> kSkins = {{
        {"Merah", Color::Hex(0xD64541), Color::Hex(0x2E2E2E)},
        {"Biru", Color::Hex(0x3A7BD5), Color::Hex(0xF2C94C)},
        {"Hijau", Color::Hex(0x27AE60), Color::Hex(0x1B1B1B)},
        {"Ungu", Color::Hex(0x8E44AD), Color::Hex(0xECF0F1)},
    }};
    return kSkins;
}

}  // namespace arena::scenes
