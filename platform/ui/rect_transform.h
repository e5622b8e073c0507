#pragma once

#include <array>

#include "platform/math/vector.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_part.h"

namespace arena {

class Canvas;
class SceneObject;

// Where an object's rectangle sits in its parent's: anchors (fractions of the parent's rect),
// a pivot (fraction of its own), a size delta and an anchored position, in canvas units.
//
// The anchored position is the object's local position (x, y), and its local scale (x, y)
// scales the rectangle about the pivot, so position and scale tweens move and pop widgets.
// Rotation is not part of layout. An object below a canvas without a RectTransform is laid
// out as a full-size group of its parent.
class RectTransform : public UiPart {
public:
    RectTransform() : UiPart(Kind::Rect) {}

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};

    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    // A fixed-size rectangle anchored at one point of the parent.
    void Place(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivotPoint = {0.5f, 0.5f});
    // Anchors at `min` and `max` of the parent, edges moved in by `insetMin` and `insetMax`.
    void Stretch(Vector2 min = {0.0f, 0.0f}, Vector2 max = {1.0f, 1.0f}, Vector2 insetMin = {},
                 Vector2 insetMax = {});

    // Size of the rectangle in canvas units (before scale), from the parent's size.
    Vector2 Size() const;
    // Changes the size delta so that Size() becomes `size` with the current anchors.
    void SetSize(Vector2 size);

    // Own rectangle with the pivot at the origin, in canvas units before scale.
    Rect LocalRect() const;
    // In the canvas's units: a screen canvas has its bottom-left corner at (0, 0).
    Rect CanvasRect() const;
    // In pixels, origin bottom left, for screen canvases (and objects under no canvas,
    // laid out on the screen at one pixel a unit). Empty under a world-space canvas.
    Rect ScreenRect() const;
    bool ContainsScreenPoint(Vector2 p) const { return ScreenRect().Contains(p); }
    // Pixels per unit of this rectangle's own coordinates (canvas scale times object scales).
    Vector2 ScreenScale() const;
    // Bottom-left, top-left, top-right, bottom-right. Under a world canvas: world positions
    // through the canvas object's transform; under a screen canvas: pixels with z 0.
    std::array<Vector3, 4> WorldCorners() const;

    // The canvas this rectangle is laid out in (the nearest one on it or above it), or null.
    Canvas* GetCanvas() const;
};

// Layout of any object below a canvas, with or without a RectTransform.
struct RectLayout {
    Rect local;      // own rectangle, pivot at the origin
    Vector2 origin;  // canvas point = origin + scale * local point
    Vector2 scale{1.0f, 1.0f};
    Canvas* canvas = nullptr;  // nearest canvas, null when none
    float pixels = 1.0f;       // pixels per canvas unit; 0 under a world canvas

    Rect InCanvas() const {
        return Rect::FromCorners(origin + Vector2{scale.x * local.x, scale.y * local.y},
                                 origin + Vector2{scale.x * (local.x + local.width),
                                                  scale.y * (local.y + local.height)});
    }
};
RectLayout LayoutOf(const SceneObject& object, Vector2 screen);
// One step down: the layout of `object` inside its parent's layout `parent`.
RectLayout LayoutChild(const SceneObject& object, const RectLayout& parent, Vector2 screen);
RectLayout LayoutChild(const SceneObject& object, const UiParts& parts, const RectLayout& parent,
                       Vector2 screen);

}  // namespace arena
