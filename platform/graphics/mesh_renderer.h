#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace arena::graphics {

// The art of this game is procedural: every visible thing is a few primitives.
enum class Primitive { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

struct Material {
    std::string name;
    Color color = Color::White();
    float emission = 0.0f;  // 0 lit only, 1 fully self-lit
    bool unlit = false;
};

// Draws one primitive at the object's transform, offset, turned and sized in its local space.
// Headless worlds keep these as plain data; the window draws them.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(Primitive p, Material m, Vector3 size = Vector3::One(), Vector3 offset = {})
        : primitive(p), material(std::move(m)), size(size), offset(offset) {}

    Primitive primitive = Primitive::Cube;
    Material material;
    Vector3 size = Vector3::One();
    Vector3 offset{};
    Quaternion rotation{};
    bool castShadow = true;
};

}  // namespace arena::graphics
