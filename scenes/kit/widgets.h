#pragma once

#include <string>
#include <string_view>

#include "platform/math/color.h"
#include "platform/math/vector.h"
#include "platform/ui/text.h"

namespace arena {
class Button;
class Image;
class SceneObject;
}  // namespace arena

namespace arena::scenes::kit {

// Text on the game's dark panels and backgrounds.
inline constexpr Color kTeks = Color::Hex(0xF4F6F8);

// Placement in the parent's rectangle, in canvas units: `anchor` is a point of the parent
// (0..1 each way), `position` the offset of the widget's `pivot` from it.
struct Place {
    Vector2 anchor{0.5f, 0.5f};
    Vector2 position{};
    Vector2 size{100.0f, 30.0f};
    Vector2 pivot{0.5f, 0.5f};
};

// A child `name` of `parent` with a rectangle at `place`.
SceneObject& Widget(SceneObject& parent, std::string_view name, const Place& place);
// A child `name` whose rectangle covers the whole parent.
SceneObject& Cover(SceneObject& parent, std::string_view name);

// A plain coloured rectangle (an image with no sprite until one is set).
Image& Panel(SceneObject& parent, std::string_view name, const Place& place, Color color);

// A label in the game's text colour.
Text& Label(SceneObject& parent, std::string_view name, std::string text, const Place& place,
            int fontSize, TextAlignment alignment = TextAlignment::MiddleCenter);

// A button: a panel of `color` drawn with `sprite` (none for a plain one) that takes touches,
// and its `label` centred across the whole of it. Its presses are heard (game::SuaraTombol).
Button& LabelledButton(SceneObject& parent, std::string_view name, std::string label,
                       const Place& place, Color color, std::string_view sprite, int fontSize);

}  // namespace arena::scenes::kit
