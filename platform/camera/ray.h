#pragma once

#include "platform/math/vector.h"

namespace arena {

// A half-line: where it starts and a unit direction.
struct Ray {
    Vector3 origin;
    Vector3 direction{0.0f, 0.0f, 1.0f};

    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace arena
