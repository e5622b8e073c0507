// The player's character in single-player play, on the real arena scene and the real engine.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "game/arena/stored_profile.h"
#include "game/player/langkah_kaki.h"
#include "game/player/player_animation_event.h"
#include "game/player/random_posisi_karakter.h"
#include "game/player/skin_manager.h"
#include "game/player/spawn_char.h"
#include "game/ui/kumpulan_suara.h"
#include "game/weapons/tombol_ganti_senjata.h"
#include "game/weapons/tombol_senjata_info.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/camera/camera.h"
#include "platform/fx/floating_text.h"
#include "platform/fx/shake_rig.h"
#include "platform/input/input_script.h"
#include "platform/math/mathf.h"
#include "platform/net/engine/network_system.h"
#include "platform/physics/physics_system.h"
#include "platform/ui/text.h"
#include "scenes/arena/character.h"
#include "scenes/arena/enemies.h"
#include "scenes/arena/game_online.h"
#include "scenes/arena/pickups.h"
#include "scenes/arena/weapons.h"
#include "scenes/game_world.h"
#include "scenes/skins.h"
#include "tests/game/player/player_fixture.h"

namespace arena::testing {
namespace {

using game::PlayerControl;

class ArenaPlayer : public ::testing::Test {
protected:
    void Start(std::uint64_t seed = 7,
               const std::function<void(store::KeyValueStore&)>& prepare = {}) {
        scope.reset();
        w = std::make_unique<World>(seed);
        scope = std::make_unique<WorldScope>(*w);  // the test calls game code directly
        scenes::SetUpGameWorld(*w, {.inMemoryStore = true});
        script.Attach(*w);
        profile::SetSavedNama(Store(), "Ana");
        if (prepare) prepare(Store());
        ASSERT_TRUE(w->LoadSceneNow(scenes::kGameOnlineScene));
        Step(3);
        pc = w->FindObjectOfType<PlayerControl>();
        ASSERT_NE(pc, nullptr);
        // The cases reckon their directions from the camera at angle 0, as the template has
        // it; the corner's own start angle is tested on its own.
        if (!keepStartAngle) {
            pc->CameraAngle = 0.0f;
            Me().SetRotation(Quaternion::AngleAxis(180.0f, Vector3::Up()));
        }
        gso = w->FindObjectOfType<game::GameSystemOnline>();
        ft = w->FindObjectOfType<game::FungsiTombol>();
        wm = pc->WM.Get();
        anim = pc->Object().GetComponent<Animator>();
        ASSERT_TRUE(gso && ft && wm && anim);
    }
    store::KeyValueStore& Store() { return w->GetSystem<store::StoreSystem>()->Store(); }
    void Step(int n = 1) { w->RunFrames(n, kDt); }
    std::int64_t Now() const { return w->GetTime().frameCount; }
    SceneObject& Me() { return pc->Object(); }
    // A pick-up or hazard dropped where the character stands; contacts come a step later.
    Ref<SceneObject> DropOnMe(const char* templ, float yaw = 0.0f) {
        return Ref<SceneObject>(
            w->Instantiate(templ, Me().Position(), Quaternion::AngleAxis(yaw, Vector3::Up())));
    }
    float Vx() { return Me().GetComponent<Rigidbody>()->Velocity().x; }
    // One-shots of the clip `name` the world has played or queued so far.
    int Heard(std::string_view name) {
        int n = 0;
        for (const auto& r : w->GetSystem<audio::AudioSystem>()->GetMixer().Record())
            if (r.name == name) ++n;
        return n;
    }
    float Vz() { return Me().GetComponent<Rigidbody>()->Velocity().z; }

    std::unique_ptr<World> w;
    std::unique_ptr<WorldScope> scope;
    InputScript script;
    bool keepStartAngle = false;
    PlayerControl* pc = nullptr;
    game::GameSystemOnline* gso = nullptr;
    game::FungsiTombol* ft = nullptr;
    game::WeaponManager* wm = nullptr;
    Animator* anim = nullptr;
};

// --- entry and skins --------------------------------------------------------------------------

TEST_F(ArenaPlayer, CharacterStartsAtASpawnPointButNeverTheLastOne) {
    const Vector3 last = w ? Vector3{} : Vector3{0, 0.05f, 0};
    std::set<int> used;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Start(seed);
        auto* posisi = game::RandomPosisiKarakter::instance.In(*w).Get();
        ASSERT_NE(posisi, nullptr);
        ASSERT_EQ(posisi->Posis.size(), 5u);
        int found = -1;
        for (std::size_t i = 0; i < posisi->Posis.size(); ++i) {
            Vector3 p = posisi->Posis[i]->Position();
            if (std::abs(p.x - Me().Position().x) < 0.05f &&
                std::abs(p.z - Me().Position().z) < 0.05f)
                found = int(i);
        }
        ASSERT_GE(found, 0) << "seed " << seed;
        EXPECT_NE(found, 4) << "the last spawn point is never drawn";
        used.insert(found);
        EXPECT_EQ(CountNamed(*w, scenes::kKarakter), 1);
        EXPECT_TRUE(Me().CompareTag("Player"));
        EXPECT_TRUE(w->GetSystem<net::NetworkSystem>()->OfflineMode());
    }
    (void)last;
    EXPECT_GT(used.size(), 1u);
}

TEST_F(ArenaPlayer, OnEveryCornerTheCharacterAndItsCameraFaceIntoTheArena) {
    auto intoTheArena = [this](const char* when) {
        const Vector3 at = Me().Position();
        Vector3 way = Me().Forward();
        way.y = 0.0f;
        Vector3 look = Camera::Main(*w)->Object().Forward();
        look.y = 0.0f;
        const Vector3 middle = Vector3{-at.x, 0.0f, -at.z}.Normalized();
        EXPECT_GT(Dot(way.Normalized(), middle), 0.99f) << when << " at " << at.x << ", " << at.z;
        EXPECT_GT(Dot(look.Normalized(), middle), 0.95f) << when << " at " << at.x << ", " << at.z;
    };
    keepStartAngle = true;
    std::set<std::pair<int, int>> corners;
    for (std::uint64_t seed = 1; seed <= 16 && corners.size() < 4; ++seed) {
        Start(seed);
        const Vector3 start = Me().Position();
        if (!corners.insert({int(start.x), int(start.z)}).second) continue;
        Step(30);  // the body turns to the camera's way over a few frames
        intoTheArena("entering");
    }
    EXPECT_EQ(corners.size(), 4u);
    // Brought back after a death: wherever it comes back, it looks in again.
    pc->CameraAngle = 90.0f;
    {
        WorldScope s(*w);
        pc->RestartKarakter();
    }
    Step(30);
    intoTheArena("restarted");
}

TEST(RandomPosisiKarakter, DrawsExcludeTheLastPointAndOnePointIsAlwaysChosen) {
    World world(3);
    WorldScope scope(world);
    auto& r = world.CreateObject("R").AddComponent<game::RandomPosisiKarakter>();
    std::vector<Ref<SceneObject>> points;
    for (int i = 0; i < 3; ++i) points.emplace_back(&world.CreateObject("P" + std::to_string(i)));
    r.Posis = points;
    std::set<SceneObject*> seen;
    for (int i = 0; i < 200; ++i) seen.insert(r.Posisi());
    EXPECT_EQ(seen, (std::set<SceneObject*>{points[0].Get(), points[1].Get()}));
    r.Posis = {points[2]};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.Posisi(), points[2].Get());
}

TEST_F(ArenaPlayer, StoredSkinDressesTheBodyAndPortraitAndABadIndexFallsBackToSkinZero) {
    struct Case {
        int stored;
        int shown;
    };
    for (Case c : {Case{0, 0}, Case{2, 2}, Case{99, 0}, Case{-3, 0}}) {
        Start(7, [&](store::KeyValueStore& s) { profile::SetSavedSkin(s, c.stored); });
        EXPECT_EQ(SkinOf(Me()), "Skin" + std::to_string(c.shown)) << "stored " << c.stored;
        EXPECT_EQ(gso->GambarKarakter->color, scenes::Skins()[std::size_t(c.shown)].body);
    }
    // A direct call with an index outside the list changes nothing and says so.
    auto* skin = Me().GetComponent<game::SkinManager>();
    skin->SetSkin(1);
    skin->SetSkin(17);
    skin->SetSkin(-1);
    EXPECT_EQ(SkinOf(Me()), "Skin1");
    EXPECT_TRUE(w->GetLog().HasFragment("SetSkin: skin 17"));
}

TEST_F(ArenaPlayer, FirstFrameWiresTheDisplayButtonsAndMeleeStance) {
    Start();
    EXPECT_EQ(gso->Player.Get(), pc);
    EXPECT_EQ(ft->Player.Get(), pc);
    EXPECT_EQ(ft->WeaponManager.Get(), wm);
    EXPECT_EQ(pc->TeksNama->text, "Ana");
    EXPECT_EQ(gso->TeksNama->text, "Ana");
    EXPECT_EQ(gso->TeksDarah->text, "100 / 100");
    EXPECT_EQ(pc->MaxHP, 100);
    EXPECT_TRUE(pc->SubCamera);
    EXPECT_TRUE(pc->TouchField && pc->TouchField2 && pc->JoystickKiri);
    EXPECT_FALSE(pc->IsPakeSenjata);
    EXPECT_TRUE(wm->Melee[0].SenjataAktif->ActiveSelf());
    EXPECT_TRUE(wm->Tembakan[0].ObjSenjataPunggung->ActiveSelf());
    EXPECT_FALSE(wm->Tembakan[1].ObjSenjata->ActiveSelf());
}

// --- movement, facing, camera ---------------------------------------------------------------

TEST_F(ArenaPlayer, JoystickWalksRelativeToTheCameraAndMeleeStanceFacesTheWay) {
    Start();
    // Fully right with the camera at angle 0 walks toward -x and turns to face it.
    script.KeyHold(Now() + 1, Now() + 61, Key::D);
    Step(40);
    EXPECT_NEAR(Vx(), -pc->P_DataSpeed, 0.05f);
    EXPECT_NEAR(Vz(), 0.0f, 0.05f);
    EXPECT_TRUE(anim->GetBool("Jalan"));
    EXPECT_FLOAT_EQ(anim->GetFloat("X"), 1.0f);
    EXPECT_GT(Yaw(Me()), 265.0f);
    EXPECT_LT(Yaw(Me()), 270.0f);  // the 0.001 bias makes it a little less than 270
    // At rest: no horizontal speed, not walking, facing where the camera looks.
    Step(60);
    EXPECT_NEAR(Vx(), 0.0f, 1e-4f);
    EXPECT_NEAR(Vz(), 0.0f, 1e-4f);
    EXPECT_FALSE(anim->GetBool("Jalan"));
    EXPECT_NEAR(Yaw(Me()), 180.0f, 0.5f);

    // A turned camera turns the walking frame: angle 90 makes "forward" walk toward -x.
    pc->CameraAngle = 90.0f;
    script.KeyHold(Now() + 1, Now() + 31, Key::W);
    Step(20);
    EXPECT_NEAR(Vx(), -pc->P_DataSpeed, 0.05f);
    EXPECT_NEAR(Vz(), 0.0f, 0.05f);
    EXPECT_NEAR(Yaw(Me()), 270.0f, 1.0f);
}

TEST_F(ArenaPlayer, GunStanceStrafesAndKeepsFacingTheCameraDirection) {
    Start();
    ft->GantiSenjata(1);
    EXPECT_FLOAT_EQ(pc->P_DataSpeed, 5.0f);
    script.KeyHold(Now() + 1, Now() + 61, Key::D);
    Step(40);
    EXPECT_NEAR(Vx(), -5.0f, 0.05f);
    EXPECT_NEAR(Yaw(Me()), 180.0f, 0.5f);
}

TEST_F(ArenaPlayer, KnockBackFreezesWalkingAndTurning) {
    Start();
    pc->IsKnock = true;
    const float yaw = Yaw(Me());
    script.KeyHold(Now() + 1, Now() + 31, Key::D);
    Step(20);
    EXPECT_NEAR(Vx(), 0.0f, 0.05f);
    EXPECT_NEAR(Yaw(Me()), yaw, 0.01f);
}

TEST_F(ArenaPlayer, DragsOrbitTheCameraAndTheHeightIsClampedByStance) {
    Start();
    const float angle = pc->CameraAngle, height = pc->CameraAngleY;
    // A purely vertical drag is ignored.
    script.Drag(Now() + 1, {900, 300}, {900, 360}, 5);
    Step(8);
    EXPECT_FLOAT_EQ(pc->CameraAngle, angle);
    EXPECT_FLOAT_EQ(pc->CameraAngleY, height);
    // (3, 12) a frame for five frames: the angle turns by 15 x speed, the height falls by
    // 5 x 24 x speed.
    script.Drag(Now() + 1, {900, 300}, {915, 360}, 5);
    Step(8);
    EXPECT_NEAR(pc->CameraAngle, angle + 15.0f * pc->CameraSpeed.x, 1e-3f);
    EXPECT_NEAR(pc->CameraAngleY, height - 5 * 24.0f * pc->CameraSpeed.y, 1e-3f);

    // The camera stands on the orbit and looks one unit above the character.
    Camera* cam = Camera::Main(*w);
    const Vector3 me = Me().Position();
    const Vector3 expect = me + Quaternion::AngleAxis(pc->CameraAngle, Vector3::Up()) *
                                    Vector3{pc->Akhir.x, pc->CameraAngleY, pc->Akhir.z};
    EXPECT_NEAR(Distance(cam->Object().Position(), expect), 0.0f, 1e-3f);
    const Vector3 look = (me + Vector3::Up() - cam->Object().Position()).Normalized();
    EXPECT_NEAR(Dot(cam->Object().Forward(), look), 1.0f, 1e-4f);

    // Both limits, in both stances; a change of stance pulls the height in at once.
    pc->CameraAngleY = 100.0f;
    Step();
    EXPECT_FLOAT_EQ(pc->CameraAngleY, pc->ClampMaxY.x);
    ft->GantiSenjata(0);
    Step();
    EXPECT_FLOAT_EQ(pc->CameraAngleY, pc->ClampMaxY.y);
    pc->CameraAngleY = -100.0f;
    Step();
    EXPECT_FLOAT_EQ(pc->CameraAngleY, pc->ClampMinY.y);
    // The melee range starts above the gun's: putting the gun away lifts the camera into it.
    ASSERT_GT(pc->ClampMinY.x, pc->ClampMaxY.y);
    ft->LepasSenjata();
    Step();
    EXPECT_FLOAT_EQ(pc->CameraAngleY, pc->ClampMinY.x);
    pc->CameraAngleY = -100.0f;
    Step();
    EXPECT_FLOAT_EQ(pc->CameraAngleY, pc->ClampMinY.x);
}

TEST_F(ArenaPlayer, BackedAgainstAWallTheCameraStaysOnTheArenaSideInBothStances) {
    Start();
    Step(30);
    // The far wall's inner face stands at z = 30; the orbit of 6.5 m would put the camera
    // well behind it. The character stands a metre from it, facing away.
    auto* body = Me().GetComponent<Rigidbody>();
    const float wallFace = 30.0f;
    for (int stance : {-1, 1}) {
        if (stance < 0)
            ft->LepasSenjata();
        else
            ft->GantiSenjata(stance);
        Me().SetPosition({3.0f, Me().Position().y, wallFace - 1.0f});
        body->SetVelocity({});
        pc->CameraAngle = 0.0f;
        Step(60);
        const Vector3 me = Me().Position();
        const Vector3 orbit = me + Quaternion::AngleAxis(pc->CameraAngle, Vector3::Up()) *
                                       Vector3{pc->Akhir.x, pc->CameraAngleY, pc->Akhir.z};
        ASSERT_GT(orbit.z, wallFace + 1.0f) << "the unobstructed place is behind the wall";
        for (Camera* cam : {Camera::Main(*w), pc->SubCamera.Get()}) {
            const Vector3 at = cam->Object().Position();
            EXPECT_LT(at.z, wallFace - 0.1f) << "stance " << stance << " " << cam->Object().Name();
            EXPECT_GT(at.y, me.y) << "stance " << stance;
        }
        // Nothing solid stands between the head and the camera.
        physics::QueryFilter filter;
        filter.hitTriggers = false;
        filter.ignore = body->Body();
        const Vector3 head = me + Vector3::Up();
        const Vector3 at = Camera::Main(*w)->Object().Position();
        auto* physics = w->GetSystem<physics::PhysicsSystem>();
        EXPECT_FALSE(physics->Raycast(head, (at - head).Normalized(), Distance(at, head), filter));
        if (stance < 0) continue;
        // With a gun the aiming camera keeps its step aside to the shoulder, clear of the wall:
        // the crosshair's ray passes the character instead of filling the view with its back.
        const Vector3 eye = pc->SubCamera->Object().Position();
        EXPECT_FALSE(physics->Raycast(at, (eye - at).Normalized(), Distance(eye, at), filter))
            << "nothing solid between the main camera and the aiming one";
        // Across the floor, the crosshair's line passes the character's body (0.4 m round) by
        // a margin, and the aiming camera stands outside it.
        Vector3 along = pc->SubCamera->Object().Forward();
        along.y = 0.0f;
        along = along.Normalized();
        Vector3 toMe = me - eye;
        toMe.y = 0.0f;
        const Vector3 across = toMe - along * Dot(toMe, along);
        EXPECT_GT(across.Magnitude(), 0.6f) << "the crosshair is on the character's back";
    }
    // Away from the walls the camera is back on its full orbit.
    Me().SetPosition({3.0f, Me().Position().y, 0.0f});
    Step(5);
    const Vector3 me = Me().Position();
    const Vector3 orbit = me + Quaternion::AngleAxis(pc->CameraAngle, Vector3::Up()) *
                                   Vector3{pc->Akhir.x, pc->CameraAngleY, pc->Akhir.z};
    EXPECT_NEAR(Distance(Camera::Main(*w)->Object().Position(), orbit), 0.0f, 1e-3f);
}

TEST_F(ArenaPlayer, InACornerTheAimingCameraStaysInsideTheArenaAtEveryAngle) {
    Start();
    Step(30);
    ft->GantiSenjata(0);
    auto* body = Me().GetComponent<Rigidbody>();
    auto* physics = w->GetSystem<physics::PhysicsSystem>();
    physics::QueryFilter filter;
    filter.hitTriggers = false;
    filter.ignore = body->Body();
    for (const Vector3 corner : {Vector3{28.8f, 0.0f, -28.8f}, Vector3{-28.8f, 0.0f, 28.8f}}) {
        for (int angle = 0; angle < 360; angle += 30) {
            Me().SetPosition({corner.x, Me().Position().y, corner.z});
            body->SetVelocity({});
            pc->CameraAngle = float(angle);
            Step(40);
            const Vector3 me = Me().Position();
            const Vector3 eye = pc->SubCamera->Object().Position();
            EXPECT_LT(std::abs(eye.x), 29.9f) << angle << " at " << corner.x;
            EXPECT_LT(std::abs(eye.z), 29.9f) << angle << " at " << corner.x;
            const Vector3 head = me + Vector3::Up();
            EXPECT_FALSE(
                physics->Raycast(head, (eye - head).Normalized(), Distance(eye, head), filter))
                << "nothing solid between the head and the aiming camera, angle " << angle;
        }
    }
}

TEST_F(ArenaPlayer, AnEnemyBetweenTheCharacterAndTheCameraDoesNotPullItIn) {
    Start();
    Step(30);
    Me().SetPosition({2.0f, Me().Position().y, 0.0f});  // open floor behind, toward +z
    Me().GetComponent<Rigidbody>()->SetVelocity({});
    pc->CameraAngle = 0.0f;
    ft->GantiSenjata(0);
    Step(60);
    auto orbit = [&] {
        return Me().Position() + Quaternion::AngleAxis(pc->CameraAngle, Vector3::Up()) *
                                     Vector3{pc->Akhir.x, pc->CameraAngleY, pc->Akhir.z};
    };
    ASSERT_NEAR(Distance(Camera::Main(*w)->Object().Position(), orbit()), 0.0f, 1e-3f);
    // An enemy walks up behind the character, across the line to the camera: the camera
    // keeps out of walls and crates, not out of the way of everyone who passes.
    const Vector3 behind = Me().Position() + Vector3{0.0f, 0.0f, 3.0f};
    SceneObject* enemy = w->Instantiate(scenes::kMusuhKuat, behind);
    ASSERT_NE(enemy, nullptr);
    Step(2);
    ASSERT_LT(Distance(enemy->Position(), behind), 0.5f) << "still on the line";
    EXPECT_NEAR(Distance(Camera::Main(*w)->Object().Position(), orbit()), 0.0f, 1e-3f);
    EXPECT_NEAR(Distance(pc->SubCamera->Object().LocalPosition(), pc->CustomCameraPos), 0.0f, 0.05f)
        << "the aiming camera stays over the shoulder";
}

TEST_F(ArenaPlayer, TouchShotsGoToAnEnemyNearTheCrosshairAndMouseShotsDoNot) {
    Start();
    Step(30);
    // A clear lane of the arena ahead (toward -z), so only the test's crate hides the enemy.
    Me().SetPosition({2.0f, Me().Position().y, 10.0f});
    Me().GetComponent<Rigidbody>()->SetVelocity({});
    ft->GantiSenjata(0);
    wm->Tembakan[0].Peluru = {30.0f, 30.0f};
    Step(60);  // the aiming camera has eased over the shoulder
    Camera& aim = *pc->SubCamera;
    const Vector3 eye = aim.Object().Position();
    const Vector3 centre = aim.Object().Forward();
    const Vector3 side = Cross(Vector3::Up(), centre).Normalized();
    // An enemy 2 degrees off the centre ray, 15 m out.
    const Vector3 off = eye + centre * 15.0f + side * (15.0f * std::tan(2.0f * mathf::kDeg2Rad));
    SceneObject* enemy = w->Instantiate(scenes::kMusuhKuat, off - Vector3::Up());
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(enemy->CompareTag("Enemy"));
    SceneObject* muzzle = pc->TempatSpawn.Get();
    // The angle between the newest shot and the way to the enemy's centre, in degrees.
    auto shotOffEnemy = [&] {
        pc->KeluarPeluru();
        std::vector<SceneObject*> bullets;
        w->FindAllWithTag(scenes::kPeluruPistol, bullets);
        SceneObject* newest = nullptr;
        for (SceneObject* b : bullets)
            if (!newest || Distance(b->Position(), muzzle->Position()) <
                               Distance(newest->Position(), muzzle->Position()))
                newest = b;
        EXPECT_NE(newest, nullptr);
        if (!newest) return 180.0f;
        const Vector3 to = (enemy->Position() + Vector3::Up() - muzzle->Position()).Normalized();
        const float angle =
            std::acos(std::clamp(Dot(newest->Forward(), to), -1.0f, 1.0f)) / mathf::kDeg2Rad;
        newest->SetActive(false);
        return angle;
    };
    ASSERT_TRUE(game::settings::AimAssist(Store())) << "on by default";
    EXPECT_LT(shotOffEnemy(), 0.1f) << "touch, assist on";
    // The mouse aims by hand: a press of the left button marks the shots as the mouse's.
    script.MouseHold(Now() + 1, Now() + 3, {640, 600});
    Step();
    pc->PC_Cntrol();
    EXPECT_TRUE(pc->TembakMouse);
    EXPECT_GT(shotOffEnemy(), 1.0f) << "mouse";
    Step(3);
    pc->PC_Cntrol();
    EXPECT_FALSE(pc->TembakMouse);
    EXPECT_LT(shotOffEnemy(), 0.1f) << "touch again";

    // A crate's edge between the muzzle and the enemy, the centre ray passing beside it: the
    // enemy is out of sight and the shot goes where the crosshair is.
    const Vector3 centreOf = enemy->Position() + Vector3::Up();
    const Vector3 lane = centreOf - muzzle->Position();
    SceneObject& crate = w->CreateObject("Peti");
    crate.SetPosition(muzzle->Position() + lane * 0.6f + side * 0.35f);
    crate.SetRotation(Quaternion::LookRotation(centre));
    crate.AddComponent<BoxCollider>().size = {0.8f, 1.5f, 0.8f};
    auto* physics = w->GetSystem<physics::PhysicsSystem>();
    physics::QueryFilter solid;
    solid.hitTriggers = false;
    solid.ignore = Me().GetComponent<Rigidbody>()->Body();
    auto blocked = physics->Raycast(muzzle->Position(), lane.Normalized(), lane.Magnitude(), solid);
    ASSERT_TRUE(blocked && blocked->object == &crate) << "the crate hides the enemy";
    auto seen = physics->Raycast(eye, centre, 50.0f, solid);
    ASSERT_TRUE(!seen || seen->object != &crate) << "the centre ray passes beside it";
    EXPECT_GT(shotOffEnemy(), 1.0f) << "touch, enemy behind the crate";
    crate.SetActive(false);
    w->Destroy(crate);
    Step();
    EXPECT_LT(shotOffEnemy(), 0.1f) << "touch, the crate gone";

    game::settings::SetAimAssist(Store(), false);
    EXPECT_GT(shotOffEnemy(), 1.0f) << "touch, assist off";
}

// What a body touches first.
struct FirstTouch : Component {
    std::string first;
    void OnCollisionEnter(const Collision& c) override {
        if (first.empty() && c.gameObject) first = c.gameObject->Name();
    }
};

TEST_F(ArenaPlayer, AtTheDefaultGunCameraAShotStraightAheadHitsAnEnemyAtChestHeight) {
    Start();
    game::settings::SetAimAssist(Store(), false);  // the crosshair alone aims
    Step(30);
    auto* body = Me().GetComponent<Rigidbody>();
    for (float range : {10.0f, 25.0f}) {
        // A clear lane on the real arena, looking toward -z past the crates and pillars, with
        // nothing behind to pull the camera in.
        Me().SetPosition({9.0f, Me().Position().y, 20.0f});
        body->SetVelocity({});
        ft->GantiSenjata(0);  // the camera as the gun stance gives it, not dragged
        wm->Tembakan[0].Peluru = {30.0f, 30.0f};
        Step(60);  // the aiming camera has eased over the shoulder
        const Vector3 orbit =
            Me().Position() + Quaternion::AngleAxis(pc->CameraAngle, Vector3::Up()) *
                                  Vector3{pc->Akhir.x, pc->CameraAngleY, pc->Akhir.z};
        ASSERT_NEAR(Distance(Camera::Main(*w)->Object().Position(), orbit), 0.0f, 1e-3f);
        Camera& aim = *pc->SubCamera;
        const Vector3 eye = aim.Object().Position();
        Vector3 ahead = aim.Object().Forward();
        ahead.y = 0.0f;
        ahead = ahead.Normalized();
        // The smaller enemy's body (0.84 across, 1.44 tall) standing on the floor `range` m
        // ahead of the character, where the crosshair points across the floor.
        const float out = Dot(Me().Position() - eye, ahead) + range;
        SceneObject& target = w->CreateObject("Sasaran");
        target.SetPosition(Vector3{eye.x, Me().Position().y + 0.72f, eye.z} + ahead * out);
        target.SetRotation(Quaternion::LookRotation(ahead));
        target.AddComponent<BoxCollider>().size = {0.84f, 1.44f, 0.84f};
        Step();

        // The crosshair is on it: the aiming camera's centre ray meets it first.
        physics::QueryFilter filter;
        filter.hitTriggers = false;
        filter.ignore = body->Body();
        auto* physics = w->GetSystem<physics::PhysicsSystem>();
        auto seen =
            physics->Raycast(aim.Object().Position(), aim.Object().Forward(), 60.0f, filter);
        ASSERT_TRUE(seen) << range;
        EXPECT_EQ(seen->object, &target)
            << "range " << range << ": the crosshair's ray meets " << seen->object->Name() << " at "
            << seen->distance << " m";

        // And so is the shot: the first thing the bullet touches is the target.
        pc->KeluarPeluru();
        std::vector<SceneObject*> bullets;
        w->FindAllWithTag(scenes::kPeluruPistol, bullets);
        ASSERT_EQ(bullets.size(), 1u);
        auto& touch = bullets[0]->AddComponent<FirstTouch>();
        Step(30);
        EXPECT_EQ(touch.first, "Sasaran") << "range " << range;
        for (SceneObject* b : bullets) {
            b->SetActive(false);
            w->Destroy(*b);
        }
        target.SetActive(false);
        w->Destroy(target);
        ft->LepasSenjata();
        Step();
    }
}

TEST_F(ArenaPlayer, AimingCameraEasesAnEighthOfTheWayEachFrame) {
    Start();
    SceneObject& sub = pc->SubCamera->Object();
    ASSERT_NEAR(sub.LocalPosition().Magnitude(), 0.0f, 1e-6f);
    ft->GantiSenjata(1);
    const Vector3 target = pc->CustomCameraPos;
    for (int n = 1; n <= 4; ++n) {
        Step();
        const float k = 1.0f - std::pow(0.875f, float(n));
        EXPECT_NEAR(Distance(sub.LocalPosition(), target * k), 0.0f, 1e-4f) << n;
    }
    ft->LepasSenjata();
    Step(80);
    EXPECT_NEAR(sub.LocalPosition().Magnitude(), 0.0f, 1e-3f);
}

// --- jumps ----------------------------------------------------------------------------------

TEST_F(ArenaPlayer, JumpRisesLandsOnTheFloorAndPlaysTheJumpSound) {
    Start();
    Step(30);  // settle on the floor
    auto* bank = game::KumpulanSuara::instance.In(*w).Get();
    ASSERT_NE(bank, nullptr);
    const int sounds = bank->source->PlayedCount();
    const float y0 = Me().Position().y;
    ft->Btn_Loncat();
    EXPECT_FALSE(pc->BisaLoncat);
    EXPECT_TRUE(anim->GetBool("Loncat"));
    EXPECT_EQ(bank->source->PlayedCount(), sounds + 1);
    float top = y0;
    bool landed = false;
    for (int i = 0; i < 180 && !landed; ++i) {
        Step();
        top = std::max(top, Me().Position().y);
        // A second press in the air does nothing.
        if (i == 10) {
            const float vy = Me().GetComponent<Rigidbody>()->Velocity().y;
            ft->Btn_Loncat();
            Step();
            EXPECT_LT(Me().GetComponent<Rigidbody>()->Velocity().y, vy);
            EXPECT_EQ(bank->source->PlayedCount(), sounds + 1);
        }
        landed = pc->BisaLoncat;
    }
    EXPECT_TRUE(landed);
    EXPECT_GT(top, y0 + 1.0f);
    EXPECT_FALSE(anim->GetBool("Loncat"));
    EXPECT_FLOAT_EQ(pc->JumpTimer(), 0.0f);
}

TEST_F(ArenaPlayer, FootstepsKeepThePaceOfTheWalkAndStayQuietStandingOrInTheAir) {
    Start();
    auto* kaki = Me().GetComponent<game::LangkahKaki>();
    ASSERT_NE(kaki, nullptr);
    ASSERT_NE(kaki->Clip, nullptr);
    EXPECT_EQ(kaki->Clip->Name(), "footstep");
    auto* body = Me().GetComponent<Rigidbody>();
    // A clear run along z = -25 toward -x (the stick fully right, the camera at angle 0).
    auto placeAndSettle = [&] {
        Me().SetPosition({25.0f, Me().Position().y, -25.0f});
        body->SetVelocity({});
        pc->CameraAngle = 0.0f;
        Step(30);
    };
    // The frames at which a step is heard while the stick is held for `frames` frames.
    auto walk = [&](int frames) {
        std::vector<std::int64_t> at;
        const int heard = Heard("footstep");
        script.KeyHold(Now() + 1, Now() + frames + 1, Key::D);
        for (int i = 0; i < frames; ++i) {
            const int before = kaki->Steps();
            Step();
            if (kaki->Steps() > before) at.push_back(Now());
        }
        EXPECT_EQ(Heard("footstep") - heard, static_cast<int>(at.size()));
        return at;
    };
    auto meanGap = [](const std::vector<std::int64_t>& at) {
        return at.size() < 2 ? 0.0f : float(at.back() - at.front()) * kDt / float(at.size() - 1);
    };

    placeAndSettle();
    const int quiet = kaki->Steps();
    Step(120);
    EXPECT_EQ(kaki->Steps(), quiet) << "standing";

    // Melee stance, 7 m/s: a step every 1.9 m is one every 0.27 s.
    const auto run = walk(120);
    EXPECT_GE(run.size(), 6u);
    EXPECT_LE(run.size(), 8u);
    EXPECT_NEAR(meanGap(run), kaki->Langkah / 7.0f, 0.03f);
    Step(60);
    const int stopped = kaki->Steps();
    Step(60);
    EXPECT_EQ(kaki->Steps(), stopped) << "after letting go";

    // A gun in hand, 5 m/s: slower steps.
    ft->GantiSenjata(1);
    placeAndSettle();
    const auto gunWalk = walk(120);
    EXPECT_GE(gunWalk.size(), 4u);
    EXPECT_LE(gunWalk.size(), 6u);
    EXPECT_NEAR(meanGap(gunWalk), kaki->Langkah / 5.0f, 0.04f);
    EXPECT_GT(meanGap(gunWalk), meanGap(run));

    // Walking on through a jump: nothing while the feet are off the ground.
    ft->LepasSenjata();
    placeAndSettle();
    script.KeyHold(Now() + 1, Now() + 150, Key::D);
    Step(20);
    ft->Btn_Loncat();
    const int takeOff = kaki->Steps();
    int airborne = 0;
    while (!pc->BisaLoncat && airborne < 180) {
        Step();
        ++airborne;
        EXPECT_EQ(kaki->Steps(), takeOff) << "in the air, frame " << airborne;
    }
    EXPECT_GT(airborne, 20);
    EXPECT_TRUE(pc->BisaLoncat);
    Step(40);
    EXPECT_GT(kaki->Steps(), takeOff) << "walking on after the landing";
}

// The top of the highest box collider of the objects named `name`.
float HighestTop(World& w, std::string_view name) {
    float top = -1e9f;
    for (const auto& o : w.Objects())
        if (o->Name() == name)
            if (auto* box = o->GetComponent<BoxCollider>())
                top = std::max(top, o->Position().y + box->center.y + box->size.y * 0.5f);
    return top;
}

TEST_F(ArenaPlayer, NoJumpFromTheTallestCrateClearsTheWalls) {
    Start();
    Step(30);
    const float y0 = Me().Position().y;
    ft->Btn_Loncat();
    float peak = 0.0f;
    for (int i = 0; i < 180; ++i) {
        Step();
        peak = std::max(peak, Me().Position().y - y0);
        if (pc->BisaLoncat) break;
    }
    EXPECT_GT(peak, 1.0f) << "the jump was made";
    RecordProperty("jump_peak_m", std::to_string(peak));
    const float crate = HighestTop(*w, "Peti");
    const float wall = HighestTop(*w, "Dinding");
    // The feet at the highest point of a jump from the tallest crate stay well under the top.
    EXPECT_LT(crate + peak + 0.5f, wall)
        << "jump peak " << peak << " m, tallest crate " << crate << " m, walls " << wall << " m";
}

TEST_F(ArenaPlayer, ACharacterThatFallsOutOfTheArenaIsBackOnASpawnPointAtRest) {
    Start();
    Step(30);
    auto* posisi = w->FindObjectOfType<game::RandomPosisiKarakter>();
    ASSERT_NE(posisi, nullptr);
    Me().SetPosition({45.0f, 3.0f, 0.0f});  // past the east wall, over nothing
    bool back = false;
    for (int i = 0; i < 6 * 60 && !back; ++i) {
        Step();
        for (const Ref<SceneObject>& p : posisi->Posis)
            if (Distance(Me().Position(), p->Position()) < 0.5f) back = true;
    }
    ASSERT_TRUE(back) << "still falling at " << Me().Position().y;
    EXPECT_GT(Me().GetComponent<Rigidbody>()->Velocity().y, -1.0f) << "the fall's speed is gone";
    Step(60);
    EXPECT_NEAR(Me().Position().y, 0.0f, 0.3f) << "stands on the floor";
    EXPECT_LT(std::fabs(Me().Position().x), 30.0f);
}

TEST_F(ArenaPlayer, AnEnemyThatFallsOutOfTheArenaIsRemovedAndTheSpawnerCountsItGone) {
    Start();
    SceneObject* enemy = w->Instantiate(scenes::kMusuhCepat, {45.0f, -25.0f, 0.0f});
    ASSERT_NE(enemy, nullptr);
    Ref<SceneObject> ref(enemy);
    Step(5);
    EXPECT_FALSE(ref) << "removed";
    std::vector<SceneObject*> tagged;
    w->FindAllWithTag("Enemy", tagged);
    for (SceneObject* o : tagged) EXPECT_NE(o, enemy);
}

TEST_F(ArenaPlayer, LandingOnAnUnlistedSurfaceWaitsForTheTenSecondTimer) {
    Start();
    Step(30);
    pc->ListBisaLoncat = {"BukanLantai"};
    ft->Btn_Loncat();
    Step(9 * 60 + 50);  // about 9.85 s: long down, still not allowed to jump
    EXPECT_FALSE(pc->BisaLoncat);
    EXPECT_TRUE(anim->GetBool("Loncat"));
    Step(15);
    EXPECT_TRUE(pc->BisaLoncat);
    EXPECT_FALSE(anim->GetBool("Loncat"));
    EXPECT_FLOAT_EQ(pc->JumpTimer(), 0.0f);
}

// --- pick-ups -------------------------------------------------------------------------------

TEST_F(ArenaPlayer, PickUpsPayByTheirTagsAndCoinsAndGemsAreStoredAtOnce) {
    struct Case {
        const char* templ;
        int coin, gem, score, hp, reserve0, reserve1;
        const char* info;
        const char* sound;
    };
    const Case cases[] = {
        {scenes::kKoin, 5, 0, 10, 0, 0, 0, "+5 Koin", "coin"},
        {scenes::kGem, 0, 1, 25, 0, 0, 0, "+1 Gem", "gem"},
        {scenes::kBintang, 0, 0, 100, 0, 0, 0, "+100 Score", "success"},
        {scenes::kAmunisiPistol, 0, 0, 0, 0, 20, 0, "+20 Peluru Pistol", "reload"},
        {scenes::kAmunisiSenapan, 0, 0, 0, 0, 0, 60, "+60 Peluru Senapan", "reload"},
        {scenes::kDarah, 0, 0, 0, 20, 0, 0, "+35 Darah", "health"},  // 80 + 35 capped at 100
    };
    for (const Case& c : cases) {
        Start(7, [](store::KeyValueStore& s) {
            profile::SetKoin(s, 40);
            profile::SetGem(s, 3);
        });
        Step(20);
        pc->HP = 80;
        const int coin = gso->DataCoin, gem = gso->DataGem, score = gso->DataScore;
        const float r0 = wm->Tembakan[0].Peluru.y, r1 = wm->Tembakan[1].Peluru.y;
        const int heard = Heard(c.sound);
        Ref<SceneObject> item = DropOnMe(c.templ);
        ASSERT_TRUE(item);
        for (int i = 0; i < 5 && item; ++i) Step();
        EXPECT_FALSE(item) << c.templ << " is used up";
        EXPECT_EQ(gso->DataCoin, coin + c.coin) << c.templ;
        EXPECT_EQ(gso->DataGem, gem + c.gem) << c.templ;
        EXPECT_EQ(gso->DataScore, score + c.score) << c.templ;
        EXPECT_EQ(profile::Koin(Store()), gso->DataCoin) << c.templ;
        EXPECT_EQ(profile::Gem(Store()), gso->DataGem) << c.templ;
        EXPECT_EQ(gso->TeksCoin->text, std::to_string(gso->DataCoin));
        EXPECT_EQ(pc->HP, 80 + c.hp) << c.templ;
        EXPECT_FLOAT_EQ(wm->Tembakan[0].Peluru.y, r0 + float(c.reserve0)) << c.templ;
        EXPECT_FLOAT_EQ(wm->Tembakan[1].Peluru.y, r1 + float(c.reserve1)) << c.templ;
        EXPECT_EQ(Heard(c.sound), heard + 1) << c.templ;
        std::vector<FloatingText*> popups;
        w->FindObjectsOfType(popups);
        EXPECT_TRUE(std::any_of(popups.begin(), popups.end(), [&](FloatingText* t) {
            return t->text == c.info;
        })) << c.templ;
    }
}

TEST_F(ArenaPlayer, TwoEntriesWithOneTagBothPay) {
    Start();
    Step(20);
    pc->ListCollectable.push_back(pc->ListCollectable.front());  // a second coin entry
    int collected = 0;
    pc->ListCollectable.back().OnCollect.Add([&] { ++collected; });
    const int coin = gso->DataCoin;
    Ref<SceneObject> item = DropOnMe(scenes::kKoin);
    Step(5);
    EXPECT_FALSE(item);
    EXPECT_EQ(gso->DataCoin, coin + 10);
    EXPECT_EQ(collected, 1);
}

// --- damage, death, restart -----------------------------------------------------------------

TEST_F(ArenaPlayer, HazardHurtsKnocksBackShakesAndFlashesUntilTheKnockAnimationEnds) {
    Start();
    Step(20);
    const int sounds = pc->source->PlayedCount();
    Ref<SceneObject> spikes = DropOnMe(scenes::kDuri, 90.0f);  // its forward is +x
    Step(3);
    EXPECT_EQ(pc->HP, 85);
    EXPECT_EQ(gso->TeksDarah->text, "85 / 100");
    EXPECT_TRUE(pc->IsKnock);
    EXPECT_EQ(pc->source->PlayedCount(), sounds + 1);
    EXPECT_TRUE(HitFlash::Active(*w));
    EXPECT_TRUE(Camera::Main(*w)->Object().GetComponent<ShakeRig>()->IsShaking());
    EXPECT_TRUE(spikes) << "spikes stay";
    EXPECT_GT(Vx(), 1.0f) << "pushed along the hazard's forward axis";
    EXPECT_TRUE(anim->IsInState("Terpental"));
    // The knock-back animation's end calls CheckKnock.
    Step(40);
    EXPECT_FALSE(pc->IsKnock);
}

TEST_F(ArenaPlayer, ASecondHitDuringAKnockBackHurtsButDoesNotPushAgain) {
    Start();
    Step(20);
    Ref<SceneObject> a = DropOnMe(scenes::kDuri, 90.0f);
    Step(3);
    ASSERT_TRUE(pc->IsKnock);
    const float vx = Vx();
    const float stateTime = anim->CurrentStateTime();
    pc->KnockCustom(a.Get(), 50.0f);
    Step();
    EXPECT_LE(Vx(), vx + 0.01f);
    EXPECT_GT(anim->CurrentStateTime(), stateTime) << "the knock animation is not restarted";
}

TEST_F(ArenaPlayer, DeathOpensTheEndPanelOnceAndRestartBringsTheCharacterBack) {
    Start();
    Step(20);
    int dead = 0;
    pc->OnDead.Add([&] { ++dead; });
    pc->MaxHP = 150;
    pc->HP = 20;
    gso->TambahScore(70);
    wm->Tembakan[0].Peluru = {1, 2};
    wm->Tembakan[1].Peluru = {3, 4};
    wm->SetSemuaInfoPeluru();  // the buttons as the shots of this life left them
    ASSERT_NE(pc->SuaraMati, nullptr);
    EXPECT_EQ(pc->SuaraMati->Name(), "death");
    const int sounds = pc->source->PlayedCount();
    Ref<SceneObject> fire = DropOnMe(scenes::kApi);
    Step(3);
    EXPECT_EQ(pc->HP, 0);
    EXPECT_EQ(pc->source->PlayedCount(), sounds + 2) << "the hazard's own sound and the death";
    EXPECT_EQ(gso->TeksDarah->text, "0 / 150");
    EXPECT_EQ(dead, 1);
    EXPECT_TRUE(Me().CompareTag("Untagged"));
    EXPECT_TRUE(gso->Ui_Selesai->ActiveSelf());
    EXPECT_TRUE(game::GameSystemOnline::IsGameOver.In(*w));
    EXPECT_FALSE(fire) << "the fire trap is used up by its hit";

    gso->RestartKarakter();  // the end panel's way back
    EXPECT_EQ(pc->HP, 100) << "restart heals 100, not to the maximum";
    EXPECT_TRUE(Me().CompareTag("Player"));
    EXPECT_EQ(gso->DataScore, 0);
    EXPECT_EQ(wm->Tembakan[0].Peluru, (Vector2{10, 50}));
    EXPECT_EQ(wm->Tembakan[1].Peluru, (Vector2{50, 250}));
    // The weapon buttons show the fresh counts, not the ones the last life left.
    for (std::size_t i : {0u, 1u}) {
        const auto& info = *gso->Senjata->InfoSenjata[i];
        EXPECT_EQ(info.TeksPeluru->text + "/" + info.TeksMax->text, i == 0 ? "10/50" : "50/250");
    }
    auto* posisi = game::RandomPosisiKarakter::instance.In(*w).Get();
    bool atPoint = false;
    for (std::size_t i = 0; i + 1 < posisi->Posis.size(); ++i)
        atPoint |= Distance(posisi->Posis[i]->Position(), Me().Position()) < 0.01f;
    EXPECT_TRUE(atPoint);

    // Health far below 0 (a dead character in a room keeps taking bites): the restart still
    // brings it back at 100, not at a dead 0.
    pc->HP = -150;
    gso->RestartKarakter();
    EXPECT_EQ(pc->HP, 100);
    EXPECT_EQ(gso->TeksDarah->text, "100 / 150");

    // A later death in the same process shows the panel and zeroes health only.
    gso->Ui_Selesai->SetActive(false);
    Step(40);
    pc->HP = 10;
    Ref<SceneObject> spikes = DropOnMe(scenes::kDuri);
    Step(3);
    EXPECT_EQ(pc->HP, 0);
    EXPECT_EQ(dead, 1);
    EXPECT_TRUE(Me().CompareTag("Player"));
    EXPECT_TRUE(gso->Ui_Selesai->ActiveSelf());
}

// --- actions --------------------------------------------------------------------------------

TEST_F(ArenaPlayer, HeldFireShootsAtTheGunsIntervalAndTheTimerKeepsItsTimeOnRelease) {
    Start();
    ft->GantiSenjata(1);
    auto& gun = wm->Tembakan[1];
    gun.LamaTembakan = 0.2f;
    gun.Peluru = {50, 250};
    auto shots = [&] { return 50 - int(gun.Peluru.x); };
    ft->Btn_Tembak();
    EXPECT_TRUE(anim->GetBool("IsTembak"));
    Step(11);  // 0.183 s
    EXPECT_EQ(shots(), 0);
    Step(2);  // 0.217 s
    EXPECT_EQ(shots(), 1);
    EXPECT_EQ(CountNamed(*w, scenes::kPeluruSenapan), 1);
    // Over the next second: one shot a little more than every 0.2 s.
    Step(60);
    EXPECT_GE(shots(), 5);
    EXPECT_LE(shots(), 6);

    // Released after 0.15 s of a fresh interval, pressed again: the next shot comes about
    // 0.05 s into the new press.
    ft->Btn_Reset();
    Step();
    const float gathered = pc->time;
    ft->Btn_Tembak();
    while (pc->time < 0.15f - 1e-4f && pc->time >= gathered) Step();
    const int before = shots();
    ft->Btn_Reset();
    EXPECT_FALSE(anim->GetBool("IsTembak"));
    Step(30);
    EXPECT_EQ(shots(), before) << "nothing while released";
    ft->Btn_Tembak();
    Step(2);  // 0.033 s
    EXPECT_EQ(shots(), before);
    Step(2);  // 0.067 s
    EXPECT_EQ(shots(), before + 1);
}

TEST_F(ArenaPlayer, StanceButtonTogglesSpeedWeaponsAndHighlight) {
    Start();
    auto* bar = gso->Senjata.Get();
    ASSERT_NE(bar, nullptr);
    auto selected = [&] {
        for (std::size_t i = 0; i < bar->GambarBelakang.size(); ++i)
            if (bar->GambarBelakang[i]->color == bar->Warna[1]) return int(i);
        return -1;
    };
    ft->Btn_Pakai_Senjata();
    EXPECT_TRUE(pc->IsPakeSenjata);
    EXPECT_TRUE(anim->GetBool("IsPakeSenjata"));
    EXPECT_FLOAT_EQ(pc->P_DataSpeed, 5.0f);
    EXPECT_EQ(selected(), pc->IDSenjata + 1);
    EXPECT_TRUE(wm->Tembakan[std::size_t(pc->IDSenjata)].ObjSenjata->ActiveSelf());
    ft->Btn_Pakai_Senjata();
    EXPECT_FALSE(pc->IsPakeSenjata);
    EXPECT_FLOAT_EQ(pc->P_DataSpeed, 7.0f);
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(wm->Melee[0].SenjataAktif->ActiveSelf());

    // A gun from the weapon bar: selected, equipped, gun stance; the bar's own binding lights it.
    ft->GantiSenjata(0);
    EXPECT_EQ(pc->IDSenjata, 0);
    EXPECT_TRUE(pc->IsPakeSenjata);
    EXPECT_EQ(wm->IdSenjataAktif, 0);
    EXPECT_EQ(selected(), 0) << "GantiSenjata itself leaves the highlight alone";
}

TEST_F(ArenaPlayer, WeaponBarButtonsAreBoundToTheButtonFunctions) {
    Start();
    auto* bar = gso->Senjata.Get();
    auto tap = [&](const char* name) {
        SceneObject* o = w->Find(name);
        ASSERT_NE(o, nullptr) << name;
        const Rect r = o->GetComponent<RectTransform>()->ScreenRect();
        script.TapAt(Now() + 1, {r.x + r.width / 2, r.y + r.height / 2});
        Step(3);
    };
    tap("Btn_Senjata0");
    EXPECT_TRUE(pc->IsPakeSenjata);
    EXPECT_EQ(pc->IDSenjata, 0);
    EXPECT_EQ(bar->GambarBelakang[1]->color, bar->Warna[1]);
    tap("Btn_Melee");
    EXPECT_FALSE(pc->IsPakeSenjata);
    EXPECT_EQ(bar->GambarBelakang[0]->color, bar->Warna[1]);
    tap("Btn_Pakai_Senjata");
    EXPECT_TRUE(pc->IsPakeSenjata);
    tap("Btn_Loncat");
    EXPECT_FALSE(pc->BisaLoncat);
}

TEST_F(ArenaPlayer, MeleeSwingFacesTheNearestTargetAndItsEventDropsTheEffectOnce) {
    Start();
    Step(20);
    // Something to hit, off to the character's +x side.
    SceneObject& dummy = w->CreateObject("Sasaran");
    dummy.SetTag("Enemy");
    dummy.SetPosition(Me().Position() + Vector3{2.0f, 0.9f, 0.0f});
    dummy.AddComponent<BoxCollider>().size = {0.6f, 1.8f, 0.6f};
    Step();
    const int sounds = pc->source->PlayedCount();
    ft->Btn_Tembak();
    EXPECT_NEAR(Yaw(Me()), 90.0f, 0.5f);
    EXPECT_NEAR(Me().EulerAngles().x, 0.0f, 1e-3f);
    EXPECT_TRUE(anim->GetTrigger("Attack"));
    Step(3);
    ASSERT_TRUE(anim->IsInState("Serang"));
    ft->Btn_Tembak();  // a second press before the blow lands
    SceneObject* anchor = Me().FindChild("TempatSerangan");
    Vector3 anchorAt;
    Quaternion anchorRot;
    for (int i = 0; i < 30 && CountNamed(*w, scenes::kEfekSerangan) == 0; ++i) {
        anchorAt = anchor->Position();
        anchorRot = anchor->Rotation();
        Step();
    }
    ASSERT_EQ(CountNamed(*w, scenes::kEfekSerangan), 1);
    SceneObject* effect = w->Find(scenes::kEfekSerangan);
    EXPECT_EQ(effect->Parent(), nullptr);
    EXPECT_NEAR(Distance(effect->Position(), anchor->Position()), 0.0f, 0.2f);
    EXPECT_NEAR(std::abs(Dot(effect->Rotation(), anchor->Rotation())), 1.0f, 1e-3f);
    EXPECT_FALSE(anim->GetTrigger("Attack")) << "the event clears the second press";
    EXPECT_EQ(pc->source->PlayedCount(), sounds + 1);
    (void)anchorAt;
    (void)anchorRot;
    Step(60);
    EXPECT_EQ(CountNamed(*w, scenes::kEfekSerangan), 0) << "the effect removes itself";
    EXPECT_FALSE(anim->IsInState("Serang")) << "one press, one swing";
}

TEST_F(ArenaPlayer, MeleeSwingWithNothingNearKeepsTheFacing) {
    Start();
    Step(60);
    const float yaw = Yaw(Me());
    ft->Btn_Tembak();
    EXPECT_NEAR(Yaw(Me()), yaw, 1e-3f);
}

TEST_F(ArenaPlayer, KeyboardAndMouseMirrorTheButtons) {
    Start();
    auto* bar = gso->Senjata.Get();
    auto lit = [&](int i) { return bar->GambarBelakang[std::size_t(i)]->color == bar->Warna[1]; };
    auto press = [&](Key k) {
        script.Key(Now() + 1, k);
        Step();
        pc->PC_Cntrol();
    };
    press(Key::Alpha3);
    EXPECT_EQ(pc->IDSenjata, 1);
    EXPECT_TRUE(pc->IsPakeSenjata);
    EXPECT_TRUE(lit(2));
    press(Key::Alpha2);
    EXPECT_EQ(pc->IDSenjata, 0);
    EXPECT_EQ(wm->IdSenjataAktif, 0);
    EXPECT_TRUE(lit(1));
    wm->Tembakan[0].Peluru = {4, 3};
    press(Key::R);
    EXPECT_TRUE(wm->IsReloading(0));
    script.MouseHold(Now() + 1, Now() + 3, {640, 600});
    Step();
    pc->PC_Cntrol();
    EXPECT_TRUE(anim->GetBool("IsTembak"));
    Step(2);  // the frame the button comes up
    pc->PC_Cntrol();
    EXPECT_FALSE(anim->GetBool("IsTembak"));
    press(Key::Alpha1);
    EXPECT_FALSE(pc->IsPakeSenjata);
    EXPECT_TRUE(lit(0));
    Step(30);
    press(Key::Space);
    EXPECT_FALSE(pc->BisaLoncat);
}

// The window's own keys (1, 2, 3) light the weapon bar's button of what they take, as a touch
// on that button does.
TEST_F(ArenaPlayer, TheDesktopKeysLightTheWeaponBarButtonOfWhatTheyTake) {
    Start();
    auto* bar = gso->Senjata.Get();
    auto lit = [&](int i) { return bar->GambarBelakang[std::size_t(i)]->color == bar->Warna[1]; };
    const struct {
        Key key;
        int button;
        bool gun;
    } cases[] = {{Key::Alpha3, 2, true}, {Key::Alpha2, 1, true}, {Key::Alpha1, 0, false}};
    for (const auto& c : cases) {
        script.Key(Now() + 1, c.key);
        Step(2);
        EXPECT_EQ(pc->IsPakeSenjata, c.gun) << c.button;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(lit(i), i == c.button) << "key for " << c.button;
    }
}

TEST_F(ArenaPlayer, RidingKeepsTheRotationAndSteeringTurnsStepByStep) {
    Start();
    pc->IsPakeMotor = true;
    const float yaw = Yaw(Me());
    script.KeyHold(Now() + 1, Now() + 21, Key::D);
    Step(10);
    EXPECT_NEAR(Vx(), -pc->P_DataSpeed, 0.05f) << "the stick still drives";
    EXPECT_NEAR(Yaw(Me()), yaw, 1e-3f) << "but does not turn the rider";
    pc->ControlKendaraan(true);
    const float left = Yaw(Me());
    EXPECT_NEAR(std::remainder(left - yaw, 360.0f), -2.0f * pc->P_DataSpeed * 0.125f, 1e-2f);
    pc->ControlKendaraan(false);
    pc->ControlKendaraan(false);
    EXPECT_GT(std::remainder(Yaw(Me()) - yaw, 360.0f), 0.0f);
    pc->IsPakeMotor = false;
    pc->ControlKendaraan(true);  // only while riding
    EXPECT_GT(std::remainder(Yaw(Me()) - yaw, 360.0f), 0.0f);
}

TEST(SuaraSerangan, TheLastClipIsNeverChosen) {
    World world(5);
    WorldScope scope(world);
    std::vector<audio::ClipPtr> clips;
    for (int i = 0; i < 3; ++i)
        clips.push_back(audio::AudioClip::Make("c" + std::to_string(i), {0.0f}));
    for (std::size_t n = 1; n <= 3; ++n) {
        game::SuaraSerangan s;
        s.Clip.assign(clips.begin(), clips.begin() + std::ptrdiff_t(n));
        std::set<const audio::AudioClip*> seen;
        for (int i = 0; i < 200; ++i) seen.insert(s.RandomClip().get());
        const std::size_t expect = n == 1 ? 1 : n - 1;
        EXPECT_EQ(seen.size(), expect) << n << " clips";
        EXPECT_FALSE(n > 1 && seen.count(clips[n - 1].get())) << n << " clips";
    }
}

}  // namespace
}  // namespace arena::testing
