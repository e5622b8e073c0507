#pragma once

#include <string>

#include "platform/math/color.h"
#include "platform/ui/ui_part.h"

namespace arena {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A text label drawn in its object's rectangle (UTF-8).
class Text : public UiPart {
public:
    Text() : UiPart(Kind::Graphic) {}
    explicit Text(std::string s) : UiPart(Kind::Graphic), text(std::move(s)) {}

    std::string text;
    int fontSize = 14;  // canvas units
    Color color = Color::Black();
    TextAlignment alignment = TextAlignment::UpperLeft;
};

// Text on an object in the world (a name label, a seat number): drawn at the object's
// position in its plane, facing along its forward axis; `size` is a line's height in world
// units before the object's scale.
class Text3D : public UiPart {
public:
    Text3D() : UiPart(Kind::Graphic) {}
    explicit Text3D(std::string s) : UiPart(Kind::Graphic), text(std::move(s)) {}

    std::string text;
    float size = 1.0f;
    Color color = Color::White();
    TextAlignment anchor = TextAlignment::MiddleCenter;
};

}  // namespace arena
