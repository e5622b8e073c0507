/*
 * Keeps a list of enabled canvases for each world, works out how many pixels one canvas unit
 * takes, and hands the canvases out in drawing order. OnEnable and OnDisable maintain the list,
 * which Collect filters and sorts afresh on each call.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/input/input_system.h"

namespace arena {

namespace {
// Live canvases of each world, in the order they became live.
WorldLocal<std::vector<Ref<Canvas>>> g_canvases;
}  // namespace

float Canvas::ScaleFactorFor(Vector2 screen) const {
    if (scaleMode == CanvasScale::ConstantPixelSize)
        return scaleFactor > 0.0f && std::isfinite(scaleFactor) ? scaleFactor : 1.0f;
    // Negated comparisons reject NaN as well as zero and negative sizes.
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f)) return 1.0f;
    float m = std::clamp(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.0f, 0.0f, 1.0f);
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    // A 2560x720 screen against 1280x720 gives logs 1 and 0, so a match of 0.5 yields 2^0.5, about
    // 1.41.
    float f = std::exp2(logW + (logH - logW) * m);
    // A zero-sized screen drives the logs to infinity; LayoutChild divides by this factor, so it
    // must stay positive.
    return std::isfinite(f) && f > 0.0f ? f : 1.0f;
}

float Canvas::ScaleFactor() const {
    return ScaleFactorFor(CurrentScreenSize(GetWorld()));
}

void Canvas::OnEnable() {
    g_canvases.In(GetWorld()).push_back(Ref<Canvas>(this));
}

void Canvas::OnDisable() {
    auto& list = g_canvases.In(GetWorld());
    std::erase_if(list, [this](const Ref<Canvas>& r) { return !r || r.Get() == this; });
}

void Canvas::Collect(World& world, std::vector<Canvas*>& out) {
    // Entries the caller already had in `out` keep their places.
    std::size_t first = out.size();
    for (const Ref<Canvas>& r : g_canvases.In(world))
        if (Canvas* c = r.Get(); c && c->IsActiveAndEnabled()) out.push_back(c);
    // An insertion sort: a handful of canvases, and no buffer to allocate every frame.
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->Object().Id() < b->Object().Id();
    };
    for (std::size_t i = first + 1; i < out.size(); ++i)
        for (std::size_t j = i; j > first && before(out[j], out[j - 1]); --j)
            std::swap(out[j], out[j - 1]);
}

}  // namespace arena
