#pragma once

#include "platform/audio/audio_source.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/net/engine/network_identity.h"
#include "platform/physics/collider.h"
#include "scenes/arena/hud.h"
#include "scenes/arena/weapons.h"

namespace arena::testing {

inline constexpr const char* kArenaUji = "ArenaUji";
inline constexpr const char* kKarakterUji = "KarakterUji";

// The weapons' share of the arena: a floor, the main camera behind the origin looking +z,
// the heads-up display, and a character carrying the weapons with a muzzle in front of it.
// The character's own controller is left out, so each test drives the weapon manager itself.
// The scene is registered as `scene` (a room test puts it in the arena's place).
inline void RegisterWeaponTestScene(World& world, const char* scene = kArenaUji) {
    scenes::RegisterWeaponTemplates(world);
    world.RegisterTemplate(kKarakterUji, [](SceneObject& root) {
        root.AddComponent<net::NetworkIdentity>();
        root.AddComponent<audio::AudioSource>();
        scenes::AddWeapons(root);
        SceneObject& muzzle = root.GetWorld().CreateObject("Moncong", &root);
        muzzle.SetLocalPosition({0.4f, 1.2f, 1.2f});
    });
    world.RegisterScene(scene, [](World& w) {
        SceneObject& floor = w.CreateObject("Lantai");
        floor.SetPosition({0.0f, -0.5f, 0.0f});
        floor.AddComponent<BoxCollider>().size = {100.0f, 1.0f, 100.0f};
        floor.SetTag("Tanah");
        SceneObject& cam = w.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetPosition({0.0f, 1.5f, -5.0f});
        cam.AddComponent<Camera>();
        scenes::BuildArenaHud(w);
    });
}

}  // namespace arena::testing
