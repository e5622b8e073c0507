/*
 * Puts together the UI objects that screens are built from, each a child of the parent it is
 * given. Widget and Cover supply the rectangle, placed or stretched, and the other functions add
 * an image, text or button to it. LabelledButton combines them: Panel makes the face, then a Cover
 * holds the text.
 */
#include "scenes/kit/widgets.h"

#include <utility>

#include "game/ui/suara_tombol.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace arena::scenes::kit {

SceneObject& Widget(SceneObject& parent, std::string_view name, const Place& place) {
    SceneObject& o = parent.GetWorld().CreateObject(std::string(name), &parent);
    o.AddComponent<RectTransform>().Place(place.anchor, place.position, place.size, place.pivot);
    return o;
}

SceneObject& Cover(SceneObject& parent, std::string_view name) {
    SceneObject& o = parent.GetWorld().CreateObject(std::string(name), &parent);
    o.AddComponent<RectTransform>().Stretch();
    return o;
}

Image& Panel(SceneObject& parent, std::string_view name, const Place& place, Color color) {
    Image& image = Widget(parent, name, place).AddComponent<Image>();
    image.color = color;
    return image;
}

namespace {
// Shared by Label and LabelledButton so both start with the same text colour; a caller can still
// change it through the returned reference.
Text& Write(SceneObject& o, std::string text, int fontSize, TextAlignment alignment) {
    Text& t = o.AddComponent<Text>(std::move(text));
    t.fontSize = fontSize;
    t.color = kTeks;
    t.alignment = alignment;
    return t;
}
}  // namespace

Text& Label(SceneObject& parent, std::string_view name, std::string text, const Place& place,
            int fontSize, TextAlignment alignment) {
    return Write(Widget(parent, name, place), std::move(text), fontSize, alignment);
}

Button& LabelledButton(SceneObject& parent, std::string_view name, std::string label,
                       const Place& place, Color color, std::string_view sprite, int fontSize) {
    Image& image = Panel(parent, name, place, color);
    image.sprite = std::string(sprite);
    // Image, button and sound share one object, while the text sits on a child that stretches with
    // it.
    Button& button = image.Object().AddComponent<Button>();
    image.Object().AddComponent<game::SuaraTombol>();
    Write(Cover(image.Object(), "Label"), std::move(label), fontSize, TextAlignment::MiddleCenter);
    return button;
}

}  // namespace arena::scenes::kit
