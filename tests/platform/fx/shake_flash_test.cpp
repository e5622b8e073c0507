/*
 * Tests camera shake and the full-screen hit flash, two effects that run on real time through the
 * world's FxSystem. A ShakeRig offsets its object's local position by random jitter that weakens
 * over the shake, then puts the rest position back. HitFlash keeps one colour per world whose
 * alpha runs down to zero. Overlaps differ: shakes merge, while a new flash replaces the old one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/world.h"
#include "platform/fx/shake_rig.h"

namespace arena {
namespace {

constexpr float kDt = 0.05f;

class FxWorld : public ::testing::Test {
protected:
    // The test framework builds fixtures without arguments, so TEST_F cases here run with seed 11.
    // The test that counts random draws relies on that number.
    explicit FxWorld(std::uint64_t seed = 11) : world(seed) {
        world.AddSystem<FxSystem>();
        SceneObject& player = world.CreateObject("player");
        // The parent stands away from the origin, so mixing up local and world positions would
        // show in the checks.
        player.SetPosition({5, 0, 5});
        rigObject = &world.CreateObject("CameraRig", &player);
        rigObject->SetLocalPosition(kRest);
        world.CreateObject("Main Camera", rigObject);
        rig = &rigObject->AddComponent<ShakeRig>();
    }
    // Fractions that binary floats cannot hold exactly: a rest position rebuilt by adding and
    // subtracting offsets could miss by a rounding error, and the tests compare with ==.
    static constexpr Vector3 kRest{0.3f, 1.7f, -2.1f};
    World world;
    SceneObject* rigObject;
    ShakeRig* rig;
};

// Runs a fresh world for 0.25 s of a 0.5 s shake and records the offset after each frame. The rig
// rests at the origin, so its local position is the jitter itself.
std::vector<Vector3> Offsets(std::uint64_t seed) {
    World w(seed);
    w.AddSystem<FxSystem>();
    auto& r = w.CreateObject("rig").AddComponent<ShakeRig>();
    r.Shake(0.5f, 0.2f);
    std::vector<Vector3> out;
    for (int i = 0; i < 5; ++i) {
        w.Step(kDt);
        out.push_back(r.Object().LocalPosition());
    }
    return out;
}

TEST_F(FxWorld, ShakeJittersWithinItsDecayingStrengthAndRestoresTheRestExactly) {
    rig->Shake(0.5f, 0.2f);
    bool moved = false;
    // Nine frames are 0.45 s of the 0.5 s, so the shake is still running after the loop.
    for (int i = 0; i < 9; ++i) {
        // Read before the step, because strength falls during it and the older value is the bound
        // for this frame's offset on each axis.
        float before = rig->Strength();
        world.Step(kDt);
        Vector3 d = rigObject->LocalPosition() - kRest;
        moved |= d.SqrMagnitude() > 0.0f;
        EXPECT_LE(std::fabs(d.x), before);
        EXPECT_LE(std::fabs(d.y), before);
        EXPECT_LE(std::fabs(d.z), before);
        EXPECT_LT(rig->Strength(), before);
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(rig->IsShaking());
    // The tenth frame reaches 0.5 s, and the eleventh leaves room for rounding in the summed frame
    // times.
    world.RunFrames(2, kDt);
    EXPECT_FALSE(rig->IsShaking());
    EXPECT_EQ(rigObject->LocalPosition(), kRest);  // exactly, not nearly
}

TEST(ShakeRigSeed, JitterFollowsTheWorldSeed) {
    EXPECT_EQ(Offsets(5), Offsets(5));
    EXPECT_NE(Offsets(5), Offsets(6));
}

TEST_F(FxWorld, ShakeTakesOneDrawFromTheWorldSource) {
    // A twin generator with the fixture's seed skips one number. If the two then agree, the shake
    // drew once from the world's source, and its per-frame jitter drew nothing more, so the
    // shake's length does not shift other random results.
    Random expected(11);
    expected.NextU32();
    rig->Shake(0.5f, 0.2f);
    world.RunFrames(5, kDt);
    EXPECT_EQ(world.GetRandom().NextU32(), expected.NextU32());
}

TEST_F(FxWorld, OverlappingShakeTakesTheLongerAndTheStronger) {
    rig->Shake(1.0f, 0.1f);
    world.RunFrames(10, kDt);  // half way: strength 0.05, 0.5 s left
    EXPECT_NEAR(rig->Strength(), 0.05f, 1e-4f);
    rig->Shake(0.2f, 0.3f);  // shorter but stronger
    EXPECT_FLOAT_EQ(rig->Strength(), 0.3f);
    world.RunFrames(8, kDt);  // 0.4 s on: still going (0.5 s left, not 0.2)
    EXPECT_TRUE(rig->IsShaking());
    rig->Shake(0.05f, 0.01f);  // weaker and shorter: changes nothing that matters
    EXPECT_GT(rig->Strength(), 0.01f);
    // About 0.1 s was left and three frames are 0.15 s. The weak call has neither cut the shake
    // short nor prolonged it beyond that.
    world.RunFrames(3, kDt);
    EXPECT_FALSE(rig->IsShaking());
    EXPECT_EQ(rigObject->LocalPosition(), kRest);
}

TEST_F(FxWorld, RigPlacedByOthersDuringAShakeKeepsThatPlace) {
    rig->Shake(0.3f, 0.2f);
    world.RunFrames(2, kDt);
    const Vector3 moved{1, 2, 3};
    rigObject->SetLocalPosition(moved);  // a follower sets it between frames
    // 0.2 s of shake was left and this runs 0.5 s. The end of the shake must not bring back the
    // rest position remembered from before the move.
    world.RunFrames(10, kDt);
    EXPECT_FALSE(rig->IsShaking());
    EXPECT_EQ(rigObject->LocalPosition(), moved);
}

TEST_F(FxWorld, DisablingTheRigMidShakeRestoresAndPauseDoesNotHoldIt) {
    rig->Shake(1.0f, 0.2f);
    world.RunFrames(3, kDt);
    // No step follows, so the rest position has to come back inside this call.
    rig->SetEnabled(false);
    EXPECT_EQ(rigObject->LocalPosition(), kRest);
    rig->Shake(1.0f, 0.2f);  // a rig that is not live ignores it
    EXPECT_FALSE(rig->IsShaking());

    rig->SetEnabled(true);
    world.SetTimeScale(0.0f);  // real time: a paused game still settles the camera
    rig->Shake(0.2f, 0.2f);
    // 0.25 s of frame time outlasts the 0.2 s shake although game time stands still.
    world.RunFrames(5, kDt);
    EXPECT_FALSE(rig->IsShaking());
    EXPECT_EQ(rigObject->LocalPosition(), kRest);
}

TEST_F(FxWorld, ShakeAllUsesEachRigsDefaultMagnitude) {
    auto& second = world.CreateObject("other").AddComponent<ShakeRig>();
    second.defaultMagnitude = 0.5f;
    ShakeRig::ShakeAll(world, 0.2f);
    EXPECT_FLOAT_EQ(rig->Strength(), rig->defaultMagnitude);
    EXPECT_FLOAT_EQ(second.Strength(), 0.5f);
    // An explicit magnitude takes the place of the rigs' defaults. 0.9 is above the running 0.5,
    // so it shows even though the stronger shake wins.
    ShakeRig::ShakeAll(world, 0.2f, 0.9f);
    EXPECT_FLOAT_EQ(second.Strength(), 0.9f);
}

// --- hit flash ---------------------------------------------------------------------------

TEST_F(FxWorld, FlashAlphaDecaysFromTheColoursAlphaToZero) {
    EXPECT_FALSE(HitFlash::Active(world));
    EXPECT_EQ(HitFlash::Current(world).a, 0.0f);
    HitFlash::Flash(world, Color(1, 0, 0, 0.8f), 0.2f);
    EXPECT_TRUE(HitFlash::Active(world));
    EXPECT_EQ(HitFlash::Current(world), Color(1, 0, 0, 0.8f));
    float last = 0.8f;
    for (int i = 0; i < 3; ++i) {
        world.Step(kDt);
        Color c = HitFlash::Current(world);
        EXPECT_LT(c.a, last);
        EXPECT_EQ(c.r, 1.0f);
        last = c.a;
    }
    // Three of four frames have passed, leaving 0.05 of 0.2 s: 0.8 * 0.25 = 0.2.
    EXPECT_NEAR(last, 0.2f, 1e-5f);
    world.Step(kDt);
    EXPECT_FALSE(HitFlash::Active(world));
    EXPECT_EQ(HitFlash::Current(world).a, 0.0f);
}

TEST_F(FxWorld, NewFlashReplacesTheOldAndPauseDoesNotHoldIt) {
    HitFlash::Flash(world, Color::Red(), 1.0f);
    world.Step(0.5f);
    // Shorter than the 0.5 s the red flash has left, so a merge like that of shakes would keep the
    // old one. The new flash has to win outright.
    HitFlash::Flash(world, Color(1, 1, 1, 0.5f), 0.1f);
    EXPECT_EQ(HitFlash::Current(world), Color(1, 1, 1, 0.5f));
    world.SetTimeScale(0.0f);
    world.Step(0.1f);
    EXPECT_FALSE(HitFlash::Active(world));
    // A flash of zero length never becomes active.
    HitFlash::Flash(world, Color::Red(), 0.0f);
    EXPECT_FALSE(HitFlash::Active(world));
}

}  // namespace
}  // namespace arena
