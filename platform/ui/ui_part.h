#pragma once

#include <cstdint>

#include "platform/core/component.h"

namespace arena {

class Canvas;
class PointerTarget;
class RectTransform;
class SceneObject;

// The common base of the interface's components. Walking the tree every frame, the
// interface finds an object's rectangle, canvas and pointer target with one cast per
// component instead of one per component and type asked for (each failed cast compares
// type names).
class UiPart : public Component {
public:
    enum class Kind : std::uint8_t { Rect, Canvas, Target, Graphic };
    explicit UiPart(Kind kind) : kind_(kind) {}
    Kind PartKind() const { return kind_; }

private:
    Kind kind_;
};

struct UiParts {
    const RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    // The live target that accepts pointers; a widget with handlers before a blocker.
    PointerTarget* target = nullptr;
};
UiParts FindUiParts(const SceneObject& object);

}  // namespace arena
