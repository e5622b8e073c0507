/*
 * Computes interface rectangles on demand from anchors, pivots and the object tree; no result is
 * cached. LayoutOf climbs through the parents to the nearest canvas or the tree's root, then
 * LayoutChild derives each level from the one above on the way back. A layout holds a rectangle
 * around its own pivot, plus the origin and scale that carry it into canvas units and the pixels
 * per unit. The RectTransform queries convert that result to local, canvas, screen or world form.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_target.h"

namespace arena {

namespace {

constexpr Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Puts the pivot at (0, 0): size 100 with pivot 0.5 runs from -50 to 50.
Rect PivotRect(Vector2 size, Vector2 pivot) {
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// The rectangle a parent offers its children: a layout root when there is no parent.
RectLayout ParentLayout(const SceneObject& object, Vector2 screen) {
    // Recurses up the tree, so the cost of one query grows with the object's depth below its
    // canvas.
    if (const SceneObject* parent = object.Parent()) return LayoutOf(*parent, screen);
    RectLayout root;
    root.local = {0.0f, 0.0f, screen.x, screen.y};
    return root;
}

}  // namespace

UiParts FindUiParts(const SceneObject& object) {
    UiParts parts;
    PointerTarget* blocker = nullptr;
    for (const auto& c : object.Components()) {
        auto* part = dynamic_cast<UiPart*>(c.get());
        if (!part) continue;
        switch (part->PartKind()) {
            case UiPart::Kind::Rect:
                // The first component of a kind wins, in component order.
                if (!parts.rect) parts.rect = static_cast<RectTransform*>(part);
                break;
            case UiPart::Kind::Canvas:
                if (!parts.canvas) parts.canvas = static_cast<Canvas*>(part);
                break;
            case UiPart::Kind::Target: {
                auto* t = static_cast<PointerTarget*>(part);
                // Targets that are disabled or refuse pointers are skipped, so a later one on the
                // same object can still be found.
                if (parts.target || !t->IsActiveAndEnabled() || !t->AcceptsPointer()) break;
                if (!t->BlocksOnly())
                    parts.target = t;
                else if (!blocker)
                    blocker = t;
                break;
            }
            case UiPart::Kind::Graphic:
                break;
        }
    }
    // A blocker counts only when no widget with handlers took the place, whichever came first.
    if (!parts.target) parts.target = blocker;
    return parts;
}

RectLayout LayoutChild(const SceneObject& object, const RectLayout& parent, Vector2 screen) {
    return LayoutChild(object, FindUiParts(object), parent, screen);
}

RectLayout LayoutChild(const SceneObject& object, const UiParts& parts, const RectLayout& parent,
                       Vector2 screen) {
    const RectTransform* rt = parts.rect;
    RectLayout out;
    if (Canvas* canvas = parts.canvas) {
        out.canvas = canvas;
        if (canvas->space == CanvasSpace::Screen) {
            float sf = canvas->ScaleFactorFor(screen);
            // Laid out inside the safe area: nothing anchored to an edge goes under a cut-out.
            const SafeAreaInsets in = CurrentSafeArea(canvas->GetWorld());
            // Insets come in pixels and are divided into canvas units: on a 1920 wide screen with
            // factor 1.5 and a left inset of 90, x is 60 and the width 1220.
            out.local = {in.left / sf, in.bottom / sf, (screen.x - in.left - in.right) / sf,
                         (screen.y - in.top - in.bottom) / sf};
            out.pixels = sf;
        } else {
            out.local = rt ? PivotRect(rt->sizeDelta, rt->pivot)
                           : PivotRect({100.0f, 100.0f}, {0.5f, 0.5f});
            // Zero marks a canvas with no fixed pixel size; ScreenRect returns an empty rectangle
            // for it.
            out.pixels = 0.0f;
        }
        return out;
    }

    // An object without a RectTransform fills its parent, so plain grouping objects still pass a
    // usable area to their children.
    Vector2 anchorMin = rt ? rt->anchorMin : Vector2{0.0f, 0.0f};
    Vector2 anchorMax = rt ? rt->anchorMax : Vector2{1.0f, 1.0f};
    Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    Vector2 sizeDelta = rt ? rt->sizeDelta : Vector2{};
    Vector3 lp = object.LocalPosition();
    Vector3 ls = object.LocalScale();

    Vector2 pMin = parent.local.Min();
    Vector2 pSize = parent.local.Size();
    Vector2 aMin = pMin + Mul(pSize, anchorMin);
    Vector2 aMax = pMin + Mul(pSize, anchorMax);
    // In a parent running from 0 to 400, anchors 0.25 and 0.75 lie at 100 and 300; a sizeDelta of
    // -20 leaves a size of 180. With pivot 0.5 and no offset the pivot lands at 200, so the
    // rectangle covers 110 to 290.
    Vector2 size = aMax - aMin + sizeDelta;
    Vector2 pivotAt = aMin + Mul(aMax - aMin, pivot) + Vector2{lp.x, lp.y};

    out.local = PivotRect(size, pivot);
    // Only the parent's scale moves the pivot; the object's own scale acts around it.
    out.origin = parent.origin + Mul(parent.scale, pivotAt);
    out.scale = Mul(parent.scale, {ls.x, ls.y});
    out.canvas = parent.canvas;
    out.pixels = parent.pixels;
    return out;
}

RectLayout LayoutOf(const SceneObject& object, Vector2 screen) {
    UiParts parts = FindUiParts(object);
    // A canvas starts a fresh layout, so nothing above it is consulted.
    if (parts.canvas) return LayoutChild(object, parts, {}, screen);
    return LayoutChild(object, parts, ParentLayout(object, screen), screen);
}

Vector2 RectTransform::AnchoredPosition() const {
    Vector3 p = Object().LocalPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Vector3 p = Object().LocalPosition();
    Object().SetLocalPosition({position.x, position.y, p.z});
}

void RectTransform::Place(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivotPoint) {
    // With both anchors on one point the anchored span is zero, and sizeDelta is the size itself.
    anchorMin = anchorMax = anchor;
    pivot = pivotPoint;
    sizeDelta = size;
    SetAnchoredPosition(position);
}

void RectTransform::Stretch(Vector2 min, Vector2 max, Vector2 insetMin, Vector2 insetMax) {
    anchorMin = min;
    anchorMax = max;
    pivot = {0.5f, 0.5f};
    sizeDelta = -(insetMin + insetMax);
    // Insets of 10 and 30 across a 400 wide parent give sizeDelta -40 and an offset of -10: size
    // 360 centred on 190, from 10 to 370.
    SetAnchoredPosition((insetMin - insetMax) * 0.5f);
}

Vector2 RectTransform::Size() const {
    return LocalRect().Size();
}

void RectTransform::SetSize(Vector2 size) {
    // Adds the difference because the anchors supply part of the size: a span of 200 with
    // sizeDelta -20 measures 180, and asking for 250 raises sizeDelta to 50.
    sizeDelta += size - Size();
}

Rect RectTransform::LocalRect() const {
    return LayoutOf(Object(), CurrentScreenSize(GetWorld())).local;
}

Rect RectTransform::CanvasRect() const {
    return LayoutOf(Object(), CurrentScreenSize(GetWorld())).InCanvas();
}

Rect RectTransform::ScreenRect() const {
    RectLayout l = LayoutOf(Object(), CurrentScreenSize(GetWorld()));
    if (l.pixels <= 0.0f) return {};
    Rect c = l.InCanvas();
    return {c.x * l.pixels, c.y * l.pixels, c.width * l.pixels, c.height * l.pixels};
}

Vector2 RectTransform::ScreenScale() const {
    RectLayout l = LayoutOf(Object(), CurrentScreenSize(GetWorld()));
    return l.scale * l.pixels;
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
    RectLayout l = LayoutOf(Object(), CurrentScreenSize(GetWorld()));
    Vector2 lo = l.local.Min(), hi = l.local.Max();
    // Clockwise from the bottom left.
    const Vector2 corners[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
    std::array<Vector3, 4> out;
    for (int i = 0; i < 4; ++i) {
        Vector2 c = l.origin + Mul(l.scale, corners[i]);
        // World canvases place the corners through their object's transform; otherwise the corners
        // are pixels with z 0.
        if (l.canvas && l.canvas->space == CanvasSpace::World)
            out[i] = l.canvas->Object().TransformPoint({c.x, c.y, 0.0f});
        else
            out[i] = {c.x * l.pixels, c.y * l.pixels, 0.0f};
    }
    return out;
}

Canvas* RectTransform::GetCanvas() const {
    return Object().GetComponentInParent<Canvas>();
}

}  // namespace arena
