#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/math/color.h"

namespace arena {

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A text label drawn in its object's rectangle (UTF-8).
class Text : public Component {
public:
    Text() = default;
    explicit Text(std::string s) : text(std::move(s)) {}

    std::string text;
    int fontSize = 14;  // canvas units
    Color color = Color::Black();
    TextAlignment alignment = TextAlignment::UpperLeft;
};

// Text on an object in the world (a name label, a seat number): drawn at the object's
// position in its plane, facing along its forward axis; `size` is a line's height in world
// units before the object's scale.
class Text3D : public Component {
public:
    Text3D() = default;
    explicit Text3D(std::string s) : text(std::move(s)) {}

    std::string text;
    float size = 1.0f;
    Color color = Color::White();
    TextAlignment anchor = TextAlignment::MiddleCenter;
};

}  // namespace arena
