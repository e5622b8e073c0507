/*
 * Steps a world by hand and checks both the clip player's state and the event calls it sends. A
 * helper builds an object that carries a sink and a player bound to it; the sink writes to a
 * journal, which then shows which events fired and in what order. Tests start a clip, run frames,
 * then compare time and journal.
 */
#include <gtest/gtest.h>

#include "anim_fixture.h"

namespace arena {
namespace {

using test::AnimWorld;
using test::EventSink;
using test::Journal;

class Clips : public AnimWorld {
protected:
    ClipPlayer& Player() {
        SceneObject& o = world.BuildObject("enemy", [&](SceneObject& s) {
            auto& sink = s.AddComponent<EventSink>(&journal);
            auto& p = s.AddComponent<ClipPlayer>();
            p.AddClip("putar", 1.0f).Event(0.0f, "Hit", 0).Event(1.0f, "End");
            p.AddClip("idle", 0.5f, true).Event(0.25f, "Hit", 1);
            p.BindEvent("Hit", &sink, &EventSink::Hit);
            p.BindEvent("End", &sink, &EventSink::End);
        });
        return *o.GetComponent<ClipPlayer>();
    }
};

TEST_F(Clips, ClipPlaysToItsEndWithItsEventsAndStops) {
    ClipPlayer& p = Player();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(p.CurrentClip(), "");
    EXPECT_TRUE(p.Play("putar"));
    EXPECT_TRUE(p.IsPlaying("putar"));
    world.RunFrames(3, kDt);
    EXPECT_TRUE(p.IsPlaying());
    // Three steps of 0.25 s into a 1 s clip give 0.75.
    EXPECT_FLOAT_EQ(p.NormalizedTime(), 0.75f);
    EXPECT_EQ(journal, Journal{"Hit:0"});
    world.Step(kDt);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(journal, (Journal{"Hit:0", "End"}));
    world.RunFrames(4, kDt);
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(Clips, PlayRestartsAPlayingClip) {
    ClipPlayer& p = Player();
    p.Play("putar");
    world.RunFrames(3, kDt);
    p.Play("putar");
    EXPECT_EQ(p.CurrentTime(), 0.0f);
    world.RunFrames(3, kDt);
    EXPECT_TRUE(p.IsPlaying());  // 0.75 into the second start
    // The restart fires the event at time 0 again, and "End" is missing because the first run was
    // cut off at 0.75.
    EXPECT_EQ(journal, (Journal{"Hit:0", "Hit:0"}));
}

TEST_F(Clips, LoopingClipRunsUntilStoppedOrReplaced) {
    ClipPlayer& p = Player();
    p.Play("idle");
    world.Step(2.0f);  // four loops in one frame: one event each
    EXPECT_EQ(journal, Journal(4, "Hit:1"));
    EXPECT_TRUE(p.IsPlaying("idle"));
    p.Play("putar");
    EXPECT_TRUE(p.IsPlaying("putar"));
    EXPECT_FALSE(p.IsPlaying("idle"));
    p.Stop();
    world.RunFrames(4, kDt);
    // Still four: Play("putar") does not send its time-0 event itself, so stopping before the next
    // step leaves it unsent.
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(Clips, UnknownClipAndDisabledPlayerPlayNothing) {
    ClipPlayer& p = Player();
    EXPECT_FALSE(p.Play("nope"));
    EXPECT_TRUE(world.GetLog().Has("ClipPlayer on 'enemy': no clip 'nope'"));
    p.SetEnabled(false);
    EXPECT_FALSE(p.Play("putar"));
    world.RunFrames(4, kDt);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Clips, PlayOnStartAndTimeScaleZero) {
    SceneObject& o = world.BuildObject("o", [&](SceneObject& s) {
        auto& p = s.AddComponent<ClipPlayer>();
        p.AddClip("spin", 1.0f);
        // Set inside the build callback, so the clip is already playing when BuildObject returns,
        // before any step.
        p.playOnStart = "spin";
    });
    auto* p = o.GetComponent<ClipPlayer>();
    EXPECT_TRUE(p->IsPlaying("spin"));
    world.SetTimeScale(0.0f);
    world.RunFrames(10, kDt);
    EXPECT_EQ(p->CurrentTime(), 0.0f);
    world.SetTimeScale(1.0f);
    world.Step(kDt);
    EXPECT_FLOAT_EQ(p->CurrentTime(), 0.25f);
}

TEST_F(Clips, EventOnDestroyedTargetIsSkipped) {
    ClipPlayer& p = Player();
    Journal other;
    SceneObject& target = world.CreateObject("target");
    // A second binding for "Hit" adds to the first, which is why the live sink still gets its call
    // below.
    p.BindEvent("Hit", &target.AddComponent<EventSink>(&other), &EventSink::Hit);
    world.Destroy(target);
    world.Step(kDt);
    p.Play("idle");
    // One 0.25 s step lands exactly on the idle event at 0.25; an event at the frame's end time
    // belongs to that frame.
    world.Step(kDt);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(journal, Journal{"Hit:1"});
}

}  // namespace
}  // namespace arena
