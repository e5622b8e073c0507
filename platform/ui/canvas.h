#pragma once

#include <vector>

#include "platform/math/vector.h"
#include "platform/ui/ui_part.h"

namespace arena {

class World;

enum class CanvasSpace {
    Screen,  // fills the screen; laid out in reference units scaled to the screen
    World,   // a rectangle in the world: the object's RectTransform size in its transform
};

enum class CanvasScale {
    ConstantPixelSize,    // one canvas unit is `scaleFactor` pixels
    ScaleWithScreenSize,  // the reference resolution is scaled to the screen
};

// The root of a tree of interface rectangles. Everything below it (down to the next canvas)
// is laid out in its units and drawn in hierarchy order, later siblings on top.
class Canvas : public UiPart {
public:
    Canvas() : UiPart(Kind::Canvas) {}

    CanvasSpace space = CanvasSpace::Screen;
    CanvasScale scaleMode = CanvasScale::ScaleWithScreenSize;
    Vector2 referenceResolution{1280.0f, 720.0f};
    // 0 matches the width, 1 the height, between them a blend on a log scale.
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;  // for ConstantPixelSize
    // Canvases draw (and take pointers) in this order, lowest first; ties by creation order.
    int sortingOrder = 0;

    // Pixels per canvas unit on a screen of this size (screen canvases).
    float ScaleFactorFor(Vector2 screen) const;
    // With the world's screen size.
    float ScaleFactor() const;

    // The live canvases of a world, in drawing order.
    static void Collect(World& world, std::vector<Canvas*>& out);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace arena
