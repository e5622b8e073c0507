/*
 * Checks the interface animations by switching objects on and stepping the world in frames of 10
 * ms. Enabling is what starts them, so the fixtures build each animated object inactive, set the
 * component's fields and leave the first enabling to the test. AnimationTest covers panels whose
 * buttons appear in turn, and KostumTest builds on it for single looping objects; both use the
 * world's one TweenSystem. The rest covers a notice that hides itself after a time and a list of
 * actions called by index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/ui/aksi_animasi.h"
#include "game/ui/animasi_kostum.h"
#include "game/ui/animasi_ui.h"
#include "game/ui/ui_auto_close.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace arena::game {
namespace {

// At 100 frames a second the durations used here are whole frame counts: 0.1 s is 10 frames.
constexpr float kDt = 1.0f / 100.0f;

// `panel` is null until Panel() has run, so Show() may only follow it. The notice test needs just
// the world and Run().
struct AnimationTest : ::testing::Test {
    World world;
    tween::TweenSystem& tweens = world.AddSystem<tween::TweenSystem>();
    SceneObject* panel = nullptr;
    std::vector<SceneObject*> buttons;

    // An inactive panel with `n` buttons under it and an AnimasiUI set up by `setup`.
    AnimasiUI& Panel(int n, const std::function<void(AnimasiUI&)>& setup) {
        WorldScope s(world);
        panel = &world.CreateObject("Panel");
        panel->SetActive(false);
        for (int i = 0; i < n; ++i) {
            SceneObject& b = world.CreateObject("Tombol" + std::to_string(i), panel);
            // The places are not zero, so a test can tell a button that was moved from one left
            // alone.
            b.SetLocalPosition({10.0f * float(i), -20.0f, 0.0f});
            buttons.push_back(&b);
        }
        auto& anim = panel->AddComponent<AnimasiUI>();
        // Setup runs after the buttons exist, so its lambda can list them through `buttons`.
        setup(anim);
        return anim;
    }
    void Show(bool on = true) {
        WorldScope s(world);
        panel->SetActive(on);
    }
    // Rounded, not cut off: a quotient such as 0.22 / 0.01 can land just below 22 in floating
    // point and would lose a frame.
    void Run(float seconds) { world.RunFrames(int(std::lround(seconds / kDt)), kDt); }
};

TEST_F(AnimationTest, CascadeStartsEachButtonItsIntervalAfterTheLastAndAllEndFull) {
    Panel(3, [this](AnimasiUI& a) {
        a.WaktuAnimasi = 0.1f;
        a.WaktuLamaAnimasi = 0.3f;
        a.PilihanEase = 1;
        for (SceneObject* b : buttons) a.Obj_TombolNya.emplace_back(b);
    });
    Show();
    // No frame has run yet, so the enabling itself sets the scales to zero and no button flashes
    // at full size.
    for (SceneObject* b : buttons) EXPECT_EQ(b->LocalScale(), Vector3{}) << b->Name();
    // The frame each button first grows, counted from the enabling.
    std::vector<int> firstFrame(3, -1);
    // By the limits below the last button starts at frame 25 at the latest and grows for 30
    // frames, so 70 are enough for all three.
    for (int f = 1; f <= 70; ++f) {
        world.Step(kDt);
        for (int i = 0; i < 3; ++i)
            if (firstFrame[i] < 0 && buttons[i]->LocalScale().x > 0.0f) firstFrame[i] = f;
    }
    ASSERT_GE(firstFrame[0], 1);
    EXPECT_LE(firstFrame[0], 3);  // one frame's wait, then the first tween's first step
    // A wait ends on the first frame at which its time has passed, so sums of frame times
    // that fall a rounding short take one frame more.
    EXPECT_GE(firstFrame[1] - firstFrame[0], 10);
    EXPECT_LE(firstFrame[1] - firstFrame[0], 11);
    // The third button is two waits behind the first, and each wait may take a frame more: 20 to
    // 22.
    EXPECT_GE(firstFrame[2] - firstFrame[0], 20);
    EXPECT_LE(firstFrame[2] - firstFrame[0], 22);
    // About 0.5 s after the enabling every button is full size.
    for (SceneObject* b : buttons) EXPECT_EQ(b->LocalScale(), (Vector3{1, 1, 1})) << b->Name();
}

TEST_F(AnimationTest, AutoCloseHidesOnTheFirstEnablingWithButtonsPreparedThenAnimatesNormally) {
    AnimasiUI& anim = Panel(2, [this](AnimasiUI& a) {
        a.AutoClose = true;
        a.AnimasiPosisi = true;
        a.WaktuLamaAnimasi = 0.1f;
        for (SceneObject* b : buttons) a.Obj_TombolNya.emplace_back(b);
    });
    Show();
    // The panel switches itself off inside its first enabling and clears AutoClose, so this
    // happens once and the next enabling plays normally.
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(anim.AutoClose);
    // The start position: the panel's rotation x (0) and its own height + 700.
    for (SceneObject* b : buttons) EXPECT_EQ(b->LocalPosition(), (Vector3{0, 700, 0}));
    // As long as one whole tween, to show that nothing moves while the panel is hidden.
    Run(0.1f);
    for (SceneObject* b : buttons) EXPECT_EQ(b->LocalPosition(), (Vector3{0, 700, 0}));
    Show();
    EXPECT_TRUE(panel->ActiveSelf());
    Run(0.5f);
    // The buttons end at local zero, not at the places Panel() gave them.
    for (SceneObject* b : buttons) EXPECT_EQ(b->LocalPosition(), Vector3{});
}

TEST_F(AnimationTest, DisableModeKeepsEachButtonHiddenUntilItsTurn) {
    Panel(3, [this](AnimasiUI& a) {
        a.ObjDisableMode = true;
        a.WaktuAnimasi = 0.2f;
        a.WaktuLamaAnimasi = 0.05f;
        for (SceneObject* b : buttons) a.Obj_TombolNya.emplace_back(b);
    });
    Show();
    for (SceneObject* b : buttons) EXPECT_FALSE(b->ActiveSelf());
    // The first frame is the wait, and by the second the first button has had its turn.
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_TRUE(buttons[0]->ActiveSelf());
    EXPECT_FALSE(buttons[1]->ActiveSelf());
    EXPECT_FALSE(buttons[2]->ActiveSelf());
    // Now about 0.24 s in: past the first interval of 0.2 s but short of the second at 0.4 s. The
    // next 0.2 s goes past that one too.
    Run(0.22f);
    EXPECT_TRUE(buttons[1]->ActiveSelf());
    EXPECT_FALSE(buttons[2]->ActiveSelf());
    Run(0.2f);
    EXPECT_TRUE(buttons[2]->ActiveSelf());
}

// Each enabling used to append the children again, doubling the cascade every showing.
TEST_F(AnimationTest, TakingChildrenAgainDoesNotListThemTwice) {
    AnimasiUI& anim = Panel(3, [](AnimasiUI& a) {
        a.AutoAmbilChild = true;
        a.WaktuAnimasi = 0.1f;
        a.WaktuLamaAnimasi = 0.1f;
    });
    Show();
    // The list is filled during the enabling, in child order, before any frame runs.
    ASSERT_EQ(anim.Obj_TombolNya.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(anim.Obj_TombolNya[i].Get(), buttons[i]);
    Run(0.5f);
    Show(false);
    Show();
    Show(false);
    Show();
    EXPECT_EQ(anim.Obj_TombolNya.size(), 3u);
    // The cascade still takes three turns, not nine.
    Run(0.45f);
    // With three entries the last tween starts near 0.2 s and is done near 0.3 s, inside the 0.45
    // s run. Nine entries would still be starting tweens at 0.8 s.
    for (SceneObject* b : buttons) EXPECT_EQ(b->LocalScale(), (Vector3{1, 1, 1}));
}

TEST_F(AnimationTest, SelfPopWithPositionStaysAtTheStartAndTweensOnlyItsScale) {
    // No buttons are needed, since DiriSendiri makes the panel animate itself.
    AnimasiUI& anim = Panel(0, [](AnimasiUI& a) {
        a.DiriSendiri = true;
        a.AnimasiPosisi = true;
        a.WaktuLamaAnimasi = 0.2f;
    });
    {
        WorldScope s(world);
        panel->SetLocalPosition({5, 10, 0});
        panel->SetLocalScale({2, 2, 2});
    }
    Show();
    EXPECT_EQ(anim.SavedSize(), (Vector3{2, 2, 2}));
    // The panel's own x of 5 is replaced by its rotation x, 0, and its height of 10 becomes 10 +
    // 700.
    EXPECT_EQ(panel->LocalPosition(), (Vector3{0, 710, 0}));
    Run(0.4f);
    EXPECT_EQ(panel->LocalPosition(), (Vector3{0, 710, 0}));
    EXPECT_EQ(panel->LocalScale(), (Vector3{2, 2, 2}));

    // Without the position mode the panel grows from nothing to its recorded size.
    Show(false);
    anim.AnimasiPosisi = false;
    anim.TungguDulu = true;
    anim.WaktuTunggu = 0.2f;
    Show();
    // The scale drops to zero at the enabling, before the wait, so the panel is not seen at full
    // size meanwhile.
    EXPECT_EQ(panel->LocalScale(), Vector3{});
    // Still inside the 0.2 s wait. The next run brings the total to 0.45 s, past the wait and the
    // 0.2 s tween together.
    Run(0.15f);
    EXPECT_EQ(panel->LocalScale(), Vector3{});
    Run(0.3f);
    EXPECT_EQ(panel->LocalScale(), (Vector3{2, 2, 2}));
}

struct KostumTest : AnimationTest {
    SceneObject* obj = nullptr;
    // `value` is the change one loop makes, in scale, degrees or units, and `seconds` the time it
    // takes. PilihanEase 1 runs evenly, so half the time gives half the change. Loop mode 1 goes
    // back and forth.
    AnimasiKostum& Kostum(AnimasiKostum::Data data, float value, float seconds, int loop = 0) {
        WorldScope s(world);
        obj = &world.CreateObject("Hiasan");
        obj->SetActive(false);
        auto& k = obj->AddComponent<AnimasiKostum>();
        k.PilihanAnimasi = data;
        k.Animasi_Value = value;
        k.Lama_Animasi = seconds;
        k.PilihanEase = 1;
        k.PilihanLoop = loop;
        return k;
    }
    void Enable(bool on = true) {
        WorldScope s(world);
        obj->SetActive(on);
    }
};

TEST_F(KostumTest, ScaleXZGrowsAllThreeAxes) {
    Kostum(AnimasiKostum::Data::ScaleXZ, 1.0f, 1.0f);
    Enable();
    Run(0.5f);
    // From scale 1 with a value of 1 the end is 2, so halfway each axis stands at 1.5, y included
    // in spite of the mode's name.
    const Vector3 s = obj->LocalScale();
    EXPECT_NEAR(s.x, 1.5f, 0.02f);
    EXPECT_NEAR(s.y, 1.5f, 0.02f);
    EXPECT_NEAR(s.z, 1.5f, 0.02f);
}

TEST_F(KostumTest, RotZTakesTheShortWay) {
    Kostum(AnimasiKostum::Data::RotZ, 360.0f, 1.0f);
    Enable();
    // A turn of 360 degrees ends in the rotation it began with, so the short way between them is
    // no movement at any quarter. Comparing rotations by angle avoids the jump between 0 and 360
    // in Euler angles.
    for (int i = 0; i < 4; ++i) {
        Run(0.25f);
        EXPECT_NEAR(Angle(obj->Rotation(), Quaternion()), 0.0f, 0.5f);
    }
}

TEST_F(KostumTest, RotZBelowAHalfTurnTurnsByItsValueEachLoop) {
    Kostum(AnimasiKostum::Data::RotZ, 90.0f, 1.0f, 0);
    Enable();
    Run(0.5f);
    EXPECT_NEAR(obj->EulerAngles().z, 45.0f, 1.0f);
    // Stops at 0.99 s, where the angle is about 89.1, because the loop starts over at 1 s.
    Run(0.49f);
    EXPECT_NEAR(obj->EulerAngles().z, 89.0f, 1.5f);
}

// Each enabling used to start one more endless tween on the same property.
TEST_F(KostumTest, EnablingAgainReplacesItsOwnTweenAndDoesNotDrift) {
    AnimasiKostum& k = Kostum(AnimasiKostum::Data::ScaleX, 1.0f, 1.0f, 1);
    Enable();
    Run(0.5f);
    const tween::TweenId first = k.Tween();
    const std::size_t before = tweens.Count();
    // Every round interrupts the tween partway, which is when a wrong starting scale could be
    // picked up.
    for (int i = 0; i < 5; ++i) {
        Enable(false);
        Enable();
        Run(0.3f);
    }
    EXPECT_EQ(tweens.Count(), before);
    EXPECT_FALSE(tweens.IsRunning(first));
    EXPECT_TRUE(tweens.IsRunning(k.Tween()));
    // Yoyo between 1 and 2 whatever the enablings did.
    for (int i = 0; i < 20; ++i) {
        Run(0.1f);
        // Had an enabling taken the current scale as its start, one at 1.5 would run on to 2.5.
        // Two seconds cover a full way out and back.
        EXPECT_GE(obj->LocalScale().x, 0.999f);
        EXPECT_LE(obj->LocalScale().x, 2.001f);
    }
}

TEST_F(KostumTest, RandomDurationIsDrawnAroundTheLastDraw) {
    AnimasiKostum& k = Kostum(AnimasiKostum::Data::PosY, 1.0f, 3.0f);
    k.RandomValue = true;
    float last = 3.0f;
    // The drawn duration is written back to Lama_Animasi and is the base of the next draw, within
    // a third either way. From 3 the first lies in 2 to 4; after a 4 the next could reach 5.33.
    // The draw happens in the enabling, so no frames are needed.
    for (int i = 0; i < 20; ++i) {
        Enable();
        EXPECT_GE(k.Lama_Animasi, last - last / 3.0f - 1e-5f);
        EXPECT_LE(k.Lama_Animasi, last + last / 3.0f + 1e-5f);
        if (i == 0) {
            EXPECT_GE(k.Lama_Animasi, 2.0f);
            EXPECT_LE(k.Lama_Animasi, 4.0f);
        }
        last = k.Lama_Animasi;
        Enable(false);
    }
}

TEST_F(AnimationTest, AutoCloseNoticeKeepsItsCountWhileHiddenByAnother) {
    SceneObject* notice = nullptr;
    UI_AutoClose* close = nullptr;
    {
        WorldScope s(world);
        notice = &world.CreateObject("Notice");
        close = &notice->AddComponent<UI_AutoClose>();
    }
    {
        WorldScope s(world);
        notice->SetActive(false);
        // Set while hidden, so that the next enabling can be seen to overwrite it.
        close->Waktu = 10.0f;
        notice->SetActive(true);
    }
    EXPECT_EQ(close->Waktu, 3.0f);  // replaced at every enabling
    Run(2.0f);
    {
        WorldScope s(world);
        notice->SetActive(false);  // hidden by something else after 2 of its 3 s
    }
    // Longer than the whole 3 s, to show that hidden time does not count.
    Run(5.0f);
    {
        WorldScope s(world);
        notice->SetActive(true);
    }
    // 2 + 0.9 = 2.9 s of visible time keeps the notice up; the next 0.15 s passes 3 s and hides
    // it.
    Run(0.9f);
    EXPECT_TRUE(notice->ActiveSelf());
    Run(0.15f);
    EXPECT_FALSE(notice->ActiveSelf());
    // Closing by itself clears the count, so the next showing starts from zero.
    EXPECT_EQ(close->Counted(), 0.0f);
}

TEST(AksiAnimasiTest, InvokesTheListAtTheIndexOnly) {
    World world;
    WorldScope s(world);
    auto& aksi = world.CreateObject("Aksi").AddComponent<AksiAnimasi>();
    std::vector<int> calls;
    aksi.Aksi.resize(2);
    aksi.Aksi[0].Add([&] { calls.push_back(0); });
    aksi.Aksi[1].Add([&] { calls.push_back(1); });
    aksi.Aksi[1].Add([&] { calls.push_back(11); });
    // Both actions at index 1 run in the order they were added. Index 2 equals the list's size and
    // -1 lies below it, so neither does anything, and the later call with 0 still works.
    aksi.Fungsi(1);
    aksi.Fungsi(2);
    aksi.Fungsi(-1);
    aksi.Fungsi(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 11, 0}));
}

}  // namespace
}  // namespace arena::game
