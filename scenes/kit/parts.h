#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace arena {
class BoxCollider;
class SceneObject;
class SphereCollider;
class World;
}  // namespace arena

namespace arena::game {
class Bayangan;
}

namespace arena::scenes::kit {

// How a primitive is painted: its colour, how much it glows (0 lit only, 1 fully self-lit) and
// whether light ignores it.
struct Paint {
    Paint(Color c, float glow = 0.0f, bool flat = false) : color(c), emission(glow), unlit(flat) {}
    Color color;
    float emission;
    bool unlit;
};

// Draws `shape` on `object`, sized and offset in its local space. The material takes the
// object's name unless `material` names it.
graphics::MeshRenderer& Shape(SceneObject& object, graphics::Primitive shape, Paint paint,
                              Vector3 size, Vector3 offset = {}, std::string_view material = {});

// A child `name` of `parent` that draws `shape` (see Shape).
SceneObject& Part(SceneObject& parent, std::string_view name, graphics::Primitive shape,
                  Paint paint, Vector3 size, Vector3 offset = {}, std::string_view material = {});

// A solid crate, wall or pillar at the top of the scene: a box collider and a cube of one size,
// turned `yaw` degrees about up.
SceneObject& Solid(World& w, std::string_view name, std::string_view tag, Vector3 position,
                   Vector3 size, Color color, float yaw = 0.0f);

// A soft round shadow under `object` on whatever ground is below it: a flat dark disc of
// `diameter` and the component that keeps it there.
game::Bayangan& BlobShadow(SceneObject& object, float diameter);

// Empty objects at the top of the scene standing at `points` (spawn points and the like),
// named `prefix` and their index.
std::vector<Ref<SceneObject>> Markers(World& w, std::string_view prefix,
                                      std::span<const Vector3> points);

// Colliders on `object`, about `center` in its local space.
BoxCollider& Box(SceneObject& object, Vector3 size, Vector3 center = {}, bool trigger = false);
SphereCollider& Sphere(SceneObject& object, float radius, Vector3 center = {},
                       bool trigger = false);

}  // namespace arena::scenes::kit
