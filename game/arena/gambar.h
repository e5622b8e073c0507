#pragma once

#include <string>

#include "platform/math/color.h"

namespace arena::game {

// A picture for an image widget: a sprite by name, tinted. Portraits are drawn from the
// skin's colour, so the tint carries most of the look.
struct Gambar {
    std::string sprite;
    Color color = Color::White();
};

}  // namespace arena::game
