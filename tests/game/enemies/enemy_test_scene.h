/*
 * Builds a small arena for enemy tests and gives them a fixture to drive it. SetUp prepares the
 * game world, registers the scene, loads it and runs one frame, so a test starts with the scene's
 * objects already in place. Tests then add enemies and players, advance time in fixed 1/60 s
 * frames, and read results through the counting and state helpers. All of them share the fixture's
 * one world.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/arena/game_system_online.h"
#include "game/enemies/en_control_online.h"
#include "game/enemies/en_darah_musuh.h"
#include "game/enemies/spawner_musuh_online.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "scenes/arena/enemies.h"
#include "scenes/arena/hud.h"
#include "scenes/game_world.h"

namespace arena::testing {

inline constexpr const char* kArenaMusuh = "ArenaMusuhUji";
inline constexpr float kDtMusuh = 1.0f / 60.0f;

// The enemies' share of the arena: a 60 x 60 floor to walk on, the camera, the heads-up
// display and the wave spawner with no timer (tests spawn and place enemies themselves).
// Players are plain tagged triggers the enemies' sensors find.
inline void RegisterEnemyTestScene(World& world) {
    world.RegisterScene(kArenaMusuh, [](World& w) {
        SceneObject& floor = w.CreateObject("Lantai");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0, the height the spawn
        // point uses.
        floor.SetPosition({0.0f, -0.5f, 0.0f});
        floor.AddComponent<BoxCollider>().size = {60.0f, 1.0f, 60.0f};
        SceneObject& cam = w.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetPosition({0.0f, 12.0f, -20.0f});
        cam.AddComponent<Camera>();
        scenes::BuildArenaHud(w);
        SceneObject& p = w.CreateObject("PosUji");
        p.SetPosition({-20.0f, 0.0f, -20.0f});
        game::SpawnerMusuhOnline& sp = scenes::BuildWaveSpawner(w, {Ref<SceneObject>(&p)});
        sp.WaktuSpawn = {1e9f};
    });
}

struct EnemyWorld : ::testing::Test {
    World world{11};
    game::GameSystemOnline* gso = nullptr;
    game::SpawnerMusuhOnline* spawner = nullptr;

    // The order matters: the scene must be registered before it is loaded by name, and the spawner
    // is looked up after the load because the scene's builder creates it. A failed assertion ends
    // the set-up before the first frame.
    void SetUp() override {
        scenes::SetUpGameWorld(world, {.inMemoryStore = true});
        RegisterEnemyTestScene(world);
        ASSERT_TRUE(world.LoadSceneNow(kArenaMusuh));
        gso = game::GameSystemOnline::instance.In(world).Get();
        spawner = game::SpawnerMusuhOnline::instance.In(world).Get();
        ASSERT_NE(gso, nullptr);
        ASSERT_NE(spawner, nullptr);
        Step();
    }

    void Step(int frames = 1) { world.RunFrames(frames, kDtMusuh); }
    // Adding 0.5 rounds to the nearest frame, as the cast alone would drop one when the quotient
    // falls just short: 0.5 s gives about 30.5, cut to 30.
    void Run(float seconds) { Step(static_cast<int>(seconds / kDtMusuh + 0.5f)); }

    game::En_Control_Online& Enemy(const char* name, Vector3 at, float yaw = 0.0f) {
        WorldScope s(world);
        SceneObject* o = world.Instantiate(name, at, Quaternion::AngleAxis(yaw, Vector3::Up()));
        EXPECT_NE(o, nullptr);
        return *o->GetComponent<game::En_Control_Online>();
    }
    // The trigger sphere is centred 0.9 above the given position with radius 0.4, so it spans
    // heights 0.5 to 1.3 over it.
    SceneObject& Player(Vector3 at, const char* name = "Pemain") {
        WorldScope s(world);
        SceneObject& o = world.CreateObject(name);
        o.SetTag("Player");
        o.SetPosition(at);
        auto& t = o.AddComponent<SphereCollider>();
        t.isTrigger = true;
        t.radius = 0.4f;
        t.center = {0.0f, 0.9f, 0.0f};
        return o;
    }
    int CountTag(const char* tag) const {
        std::vector<SceneObject*> out;
        world.FindAllWithTag(tag, out);
        return static_cast<int>(out.size());
    }
    // Objects already marked for destruction can still be in the world's list, so they are left
    // out.
    int CountNamed(std::string_view name) const {
        int n = 0;
        for (const auto& o : world.Objects())
            if (o->Name() == name && !o->IsDestroyPending()) ++n;
        return n;
    }
    static bool Walking(const game::En_Control_Online& e) { return e.Anim3D->GetBool("Jalan"); }
    static float Range(const game::En_Control_Online& e) { return e.SensorCari->range; }
    static float BarWidth(const game::En_Control_Online& e) { return e.Ui_Darah->Darah->Size().x; }
    static bool BarShown(const game::En_Control_Online& e) {
        return e.Ui_Darah->Object().ActiveSelf();
    }
};

}  // namespace arena::testing
