/*
 * Builds scene objects out of primitives and colliders and hands back references, so a caller can
 * go on adjusting what it got. Shape is the one place where a mesh renderer is made: Part and
 * Solid create an object first and then call it, and BlobShadow goes through Part.
 */
#include "scenes/kit/parts.h"

#include <string>

#include "game/ui/bayangan.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace arena::scenes::kit {

graphics::MeshRenderer& Shape(SceneObject& object, graphics::Primitive shape, Paint paint,
                              Vector3 size, Vector3 offset, std::string_view material) {
    // An empty material name falls back to the object's name, so objects named alike get materials
    // named alike.
    const std::string name = material.empty() ? object.Name() : std::string(material);
    return object.AddComponent<graphics::MeshRenderer>(
        shape, graphics::Material{name, paint.color, paint.emission, paint.unlit}, size, offset);
}

SceneObject& Part(SceneObject& parent, std::string_view name, graphics::Primitive shape,
                  Paint paint, Vector3 size, Vector3 offset, std::string_view material) {
    SceneObject& o = parent.GetWorld().CreateObject(std::string(name), &parent);
    Shape(o, shape, paint, size, offset, material);
    return o;
}

SceneObject& Solid(World& w, std::string_view name, std::string_view tag, Vector3 position,
                   Vector3 size, Color color, float yaw) {
    SceneObject& o = w.CreateObject(std::string(name));
    o.SetTag(std::string(tag));
    o.SetPosition(position);
    o.SetRotation(Quaternion::AngleAxis(yaw, Vector3::Up()));
    // The collider and the cube take the same size, which keeps what is hit equal to what is seen.
    // The bare colour turns into a Paint with no glow that still takes light.
    Box(o, size);
    Shape(o, graphics::Primitive::Cube, color, size);
    return o;
}

BoxCollider& Box(SceneObject& object, Vector3 size, Vector3 center, bool trigger) {
    auto& box = object.AddComponent<BoxCollider>();
    box.size = size;
    box.center = center;
    box.isTrigger = trigger;
    return box;
}

SphereCollider& Sphere(SceneObject& object, float radius, Vector3 center, bool trigger) {
    auto& sphere = object.AddComponent<SphereCollider>();
    sphere.radius = radius;
    sphere.center = center;
    sphere.isTrigger = trigger;
    return sphere;
}

game::Bayangan& BlobShadow(SceneObject& object, float diameter) {
    SceneObject& disc =
        Part(object, "Bayangan", graphics::Primitive::Cylinder,
             Paint(Color{0.02f, 0.03f, 0.05f, 0.45f}, 0.0f, true), {1.0f, 1.0f, 1.0f});
    // The cylinder is drawn at unit size, so scale alone sets the disc: a diameter of 1.2 gives
    // 1.2, 0.01, 1.2.
    disc.SetLocalScale({diameter, 0.01f, diameter});
    auto& shadow = object.AddComponent<game::Bayangan>();
    shadow.Disc = disc;
    return shadow;
}

std::vector<Ref<SceneObject>> Markers(World& w, std::string_view prefix,
                                      std::span<const Vector3> points) {
    // Element i belongs to points[i]: with the prefix Spawn, three points give Spawn0, Spawn1 and
    // Spawn2. No points give an empty list.
    std::vector<Ref<SceneObject>> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        SceneObject& p = w.CreateObject(std::string(prefix) + std::to_string(i));
        p.SetPosition(points[i]);
        out.emplace_back(&p);
    }
    return out;
}

}  // namespace arena::scenes::kit
