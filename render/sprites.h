#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace arena::render {

// The procedural sprites an image can name. Drawn white (with alpha) so a colour tints them.
//   "circle"  filled disc            "ring"   circle outline
//   "rounded" rounded rectangle      "glow"   soft radial fade
//   "knob"    disc with a lit rim    "arrow"  triangle pointing up
//   "coin"    disc with an inner rim "gem"    diamond with lighter upper facets
//   "crosshair" ring with four ticks "joystick" faint disc inside a ring
//   "portrait" head and shoulders on a rounded square
//   "hitmarker" four diagonal strokes around an open middle (an X)
// Any other name (and "") is a plain filled rectangle.
struct SpriteImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top-down
};

bool IsProceduralSprite(std::string_view name);
// An empty image for names that are not procedural sprites.
SpriteImage MakeSprite(std::string_view name, int side = 64);

}  // namespace arena::render
