#pragma once

#include "platform/math/vector.h"

namespace arena {

// An axis-aligned rectangle: its bottom-left corner and its size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges count as inside, so a point on the line between two neighbours hits the later one.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;

    // The rectangle between two corners in any order.
    static constexpr Rect FromCorners(Vector2 a, Vector2 b) {
        float x0 = a.x < b.x ? a.x : b.x, x1 = a.x < b.x ? b.x : a.x;
        float y0 = a.y < b.y ? a.y : b.y, y1 = a.y < b.y ? b.y : a.y;
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace arena
