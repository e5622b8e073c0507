/*
 * Checks the sound bank, the follower on X and Z, the label that faces the camera and the camera
 * shake in small worlds built by hand. The bank tests load scenes that each carry a bank, then
 * look at which bank is left and what the mixer recorded. The others create a few objects, set
 * fields on a component, step where needed and compare positions, rotations or triggers. The
 * bank's static functions and its instance work on the current world, so a WorldScope is open
 * wherever they are used.
 */
#include <gtest/gtest.h>

#include "game/ui/follow_xz.h"
#include "game/ui/kumpulan_suara.h"
#include "platform/ads/ads_client.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/synth.h"
#include "platform/core/world.h"

namespace arena::game {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A scene with a sound bank of the five indexed sounds, as the menu and arenas carry it.
void BuildBank(World& w) {
    w.BuildObject("KumpulanSuara", [](SceneObject& o) {
        auto& src = o.AddComponent<audio::AudioSource>();
        auto& bank = o.AddComponent<KumpulanSuara>();
        bank.source = &src;
        auto* sys = o.GetWorld().GetSystem<audio::AudioSystem>();
        // The order is the index that callers pass: click 0, defeat 1, success 2, failure 3, jump
        // 4.
        for (const char* n : {"click", "defeat", "success", "failure", "jump"})
            bank.clips.push_back(sys->Clip(n));
    });
}

struct SoundBankTest : ::testing::Test {
    World world;
    // Members are initialised in declaration order, so `world` has to stay above the two systems
    // added to it. Both exist before SetUp registers the scenes.
    audio::AudioSystem& audioSys = world.AddSystem<audio::AudioSystem>(true);
    ads::AdsClient& ads = world.AddSystem<ads::AdsClient>();
    void SetUp() override {
        world.RegisterScene("Menu", BuildBank);
        world.RegisterScene("Arena", BuildBank);
    }
    KumpulanSuara* Bank() {
        WorldScope s(world);
        return KumpulanSuara::instance.Get().Get();
    }
};

TEST_F(SoundBankTest, SecondBankDestroysItselfAndTheFirstServesTheRun) {
    world.LoadSceneNow("Menu");
    KumpulanSuara* first = Bank();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ads.InitializeCount(), 1);
    // LoadScene only asks for the change, unlike LoadSceneNow; the two frames let the load happen
    // and the second bank remove itself.
    world.LoadScene("Arena");
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(Bank(), first);
    // A count still at 1 shows that the second bank did not start the advertisements again before
    // it went.
    EXPECT_EQ(ads.InitializeCount(), 1);
    std::vector<KumpulanSuara*> banks;
    world.FindObjectsOfType(banks);
    EXPECT_EQ(banks, std::vector<KumpulanSuara*>{first});
}

TEST_F(SoundBankTest, TwoSoundsInOneFramePlayInFullAndBadIndicesPlayNothing) {
    world.LoadSceneNow("Menu");
    {
        WorldScope s(world);
        KumpulanSuara::Panggil(suara::kKlik);
        KumpulanSuara::Panggil(suara::kLoncat);
        // The bank holds indices 0 to 4, so 5 is the first past the end and -1 lies below the
        // start; neither leaves a record.
        KumpulanSuara::Panggil(5);
        KumpulanSuara::Panggil(-1);
    }
    world.RunFrames(90, kDt);  // longer than either clip
    auto record = audioSys.GetMixer().Record();
    ASSERT_EQ(record.size(), 2u);
    for (const auto& r : record) {
        EXPECT_EQ(r.state, audio::PlayState::Finished) << r.name;
        // All frames played means that the second sound, started in the same frame, did not cut
        // off the first.
        EXPECT_EQ(r.framesPlayed, r.clipFrames) << r.name;
    }
    EXPECT_EQ(record[0].name, "click");
    EXPECT_EQ(record[1].name, "jump");
}

TEST(SoundBankAbsent, CallsWithNoBankDoNothing) {
    // This world has no bank and no audio system, so both calls must return without needing
    // either.
    World world;
    WorldScope s(world);
    KumpulanSuara::Panggil(0);
    KumpulanSuara::Play(audio::SynthesizeFeedbackSound("click"));
    EXPECT_FALSE(KumpulanSuara::instance.Get());
}

TEST(FollowXZTest, FollowsOnXZAndHoldsItsHeight) {
    struct Case {
        float speed;
        float expectX;  // after one frame, target at x = 10
    } cases[] = {{0.0f, 0.0f}, {30.0f, 5.0f}, {60.0f, 10.0f}, {600.0f, 10.0f}};
    // One frame covers FollowSpeed × dt of the distance, at most all of it: 30 / 60 is half, so x
    // goes from 0 to 5, while 600 / 60 would be ten times the distance and stops at 10.
    for (const Case& c : cases) {
        World world;
        SceneObject& player = world.CreateObject("Player");
        player.SetTag("Player");
        player.SetPosition({10, 7, -4});
        SceneObject& cam = world.CreateObject("Rig");
        cam.SetPosition({0, 3, 0});
        auto& f = cam.AddComponent<FollowXZ>();
        f.FollowSpeed = c.speed;
        world.Step(kDt);
        // The test never assigns CharPos; the component found the object tagged Player by itself.
        EXPECT_EQ(f.CharPos.Get(), &player);
        EXPECT_NEAR(cam.Position().x, c.expectX, 1e-3f) << c.speed;
        // The target's z is -4 against an x of 10, so z moves by the same share as x: 5 goes with
        // -2.
        EXPECT_NEAR(cam.Position().z, c.expectX * -0.4f, 1e-3f) << c.speed;
        EXPECT_FLOAT_EQ(cam.Position().y, 3.0f);
    }
}

TEST(FollowXZTest, WithoutTargetStaysUntilOneIsAssigned) {
    World world;
    SceneObject& rig = world.CreateObject("Rig");
    rig.SetPosition({1, 2, 3});
    auto& f = rig.AddComponent<FollowXZ>();
    f.FollowSpeed = 600.0f;
    world.RunFrames(3, kDt);
    EXPECT_EQ(rig.Position(), (Vector3{1, 2, 3}));
    SceneObject& later = world.CreateObject("Later");
    later.SetPosition({5, 50, 5});
    // This object has no Player tag, so only the assignment makes it the target. At speed 600 one
    // frame reaches it.
    f.CharPos = &later;
    world.Step(kDt);
    EXPECT_NEAR(rig.Position().x, 5, 1e-4f);
    EXPECT_FLOAT_EQ(rig.Position().y, 2.0f);  // the height of its first frame
}

}  // namespace
}  // namespace arena::game

#include "game/ui/camera_shake.h"
#include "game/ui/hadap_player.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator_controller.h"
#include "platform/camera/camera.h"
#include "platform/math/mathf.h"

namespace arena::game {
namespace {

TEST(HadapPlayerTest, FacesTheCameraAndEndsWithLocalRollZeroUnderARotatedParent) {
    World world;
    SceneObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.SetPosition({0, 5, -10});
    SceneObject& parent = world.CreateObject("Enemy");
    parent.SetRotation(Quaternion::Euler(0, 0, 30));  // rolled
    SceneObject& bar = world.CreateObject("Bar", &parent);
    bar.SetLocalPosition({0, 2, 0});
    bar.AddComponent<HadapPlayer>();
    world.Step(1.0f / 60.0f);
    // The parent is rolled by 30 degrees, so a roll of zero in world space would not pass as zero
    // locally. DeltaAngle lets an angle read as nearly 360 count as nearly 0.
    EXPECT_NEAR(mathf::DeltaAngle(bar.LocalEulerAngles().z, 0.0f), 0.0f, 1e-3f);
    // Yaw and pitch still point the forward axis at the camera.
    Vector3 toCam = (cam.Position() - bar.Position()).Normalized();
    Vector3 f = bar.Forward();
    // Height is dropped and both vectors are made unit length again, so only the heading is
    // compared. A dot product of 0.8 allows about 37 degrees, room for the shift that clearing the
    // local roll causes under a tilted parent.
    EXPECT_GT(Dot(Vector3{f.x, 0, f.z}.Normalized(), Vector3{toCam.x, 0, toCam.z}.Normalized()),
              0.8f);
}

TEST(HadapPlayerTest, NoMainCameraOnTheFirstFrameNeverTurns) {
    World world;
    SceneObject& o = world.CreateObject("Label");
    o.AddComponent<HadapPlayer>();
    world.Step(1.0f / 60.0f);
    SceneObject& cam = world.CreateObject("Late Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.SetPosition({10, 0, 0});
    // The late camera stands off to the side, so a label that still looked for one would turn
    // visibly in these frames.
    world.RunFrames(3, 1.0f / 60.0f);
    EXPECT_EQ(o.Rotation(), Quaternion::Identity());
}

TEST(CameraShakeTest, FiresTheRigTriggerEachCall) {
    World world;
    world.AddSystem<AnimationSystem>();
    auto controller = std::make_shared<AnimatorController>();
    controller->AddTrigger("CameraShakeTrigger");
    controller->AddState("Idle", 1.0f, true);
    SceneObject& rig = world.CreateObject("Rig");
    auto& anim = rig.AddComponent<Animator>(controller);
    auto& shake = rig.AddComponent<CameraShake>();
    shake.CamerShakeAnimator = &anim;
    shake.ShakeCamera();
    // Read before any frame runs, so the trigger is still set as the call left it.
    EXPECT_TRUE(anim.GetTrigger("CameraShakeTrigger"));
    CameraShake loose;  // no rig: nothing happens
    loose.ShakeCamera();
}

}  // namespace
}  // namespace arena::game
