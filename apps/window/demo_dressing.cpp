/*
 * Puts simple coloured shapes on scene objects, chosen by object name or tag. Every late frame,
 * and once on scene load, the whole object list is walked and Dress is called for the active
 * objects. An object that already has a MeshRenderer is left alone, which makes the repeated walk
 * harmless and lets objects created later be dressed too.
 */
#include "apps/window/demo_dressing.h"

#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"

namespace arena {
namespace {

using graphics::Material;
using graphics::MeshRenderer;
using graphics::Primitive;

void Dress(SceneObject& o) {
    if (o.GetComponent<MeshRenderer>()) return;
    if (o.Name() == "Floor") {
        // The floor object is scaled in x and z; a thin slab of that size.
        o.AddComponent<MeshRenderer>(Primitive::Cube, Material{"Floor", Color::Hex(0x6f8a5a)},
                                     Vector3{1.0f, 0.05f, 1.0f}, Vector3{0.0f, -0.025f, 0.0f});
        // The rim is 0.02 wider than the slab on each side, and its top at -0.04 stays below the
        // floor's surface at 0.
        SceneObject& rim = o.GetWorld().CreateObject("FloorRim", &o);
        rim.AddComponent<MeshRenderer>(Primitive::Cube, Material{"Rim", Color::Hex(0x4b5d3d)},
                                       Vector3{1.04f, 0.04f, 1.04f}, Vector3{0.0f, -0.06f, 0.0f});
    } else if (o.CompareTag("Player")) {
        o.AddComponent<MeshRenderer>(Primitive::Capsule, Material{"Body", Color::Hex(0x2f6fd6)},
                                     Vector3{0.8f, 0.5f, 0.8f}, Vector3{0.0f, 0.5f, 0.0f});
        SceneObject& head = o.GetWorld().CreateObject("Head", &o);
        head.AddComponent<MeshRenderer>(Primitive::Sphere, Material{"Skin", Color::Hex(0xf0c8a0)},
                                        Vector3{0.55f, 0.55f, 0.55f}, Vector3{0.0f, 1.3f, 0.0f});
        // Shows which way the player faces: the head reaches z 0.275, the nose 0.425.
        SceneObject& nose = o.GetWorld().CreateObject("Nose", &o);
        nose.AddComponent<MeshRenderer>(Primitive::Cube, Material{"Skin", Color::Hex(0xe0a070)},
                                        Vector3{0.15f, 0.12f, 0.25f}, Vector3{0.0f, 1.3f, 0.3f});
    } else if (o.CompareTag("Marker")) {
        Material glow{"Marker", Color::Hex(0xffd23f)};
        glow.emission = 0.4f;
        o.AddComponent<MeshRenderer>(Primitive::Cylinder, glow, Vector3{0.35f, 0.1f, 0.35f},
                                     Vector3{0.0f, 0.1f, 0.0f});
    }
}

}  // namespace

void DemoDressing::OnLateFrame(World& world, float) {
    // Index loop: dressing may add child objects to the list being walked.
    const auto& objects = world.Objects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The list holds pointers, so `o` stays valid when Dress makes the list grow.
        SceneObject& o = *objects[i];
        if (o.ActiveInHierarchy() && !o.IsDestroyPending()) Dress(o);
    }
}

}  // namespace arena
