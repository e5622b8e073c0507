/*
 * Gives the player tests one frame length and a few read-only probes of a world, so that live
 * objects, skins and headings are judged the same way wherever they are checked.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/arena/game_system_online.h"
#include "game/arena/stored_profile.h"
#include "game/player/fungsi_tombol.h"
#include "game/player/player_control.h"
#include "game/weapons/weapon_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/physics/collider.h"
#include "platform/store/store_system.h"

namespace arena::testing {

namespace profile = arena::game::profile;

inline constexpr float kDt = 1.0f / 60.0f;

inline int CountNamed(World& w, std::string_view name) {
    int n = 0;
    // An object hidden through a parent or already marked for destruction does not count, so a
    // removed bullet is gone at once.
    for (const auto& o : w.Objects())
        if (o->Name() == name && o->ActiveInHierarchy() && !o->IsDestroyPending()) ++n;
    return n;
}

// Without a Badan child the result is empty, which matches no skin name.
inline std::string SkinOf(const SceneObject& character) {
    const SceneObject* badan = character.FindChild("Badan");
    return badan ? badan->GetComponent<graphics::MeshRenderer>()->material.name : "";
}

inline float Yaw(const SceneObject& o) {
    return o.EulerAngles().y;
}

}  // namespace arena::testing
