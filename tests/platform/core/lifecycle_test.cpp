/*
 * Pins down the order in which a world calls component hooks, and when objects and components
 * really go away. Recorder components write "name:Hook" into a shared journal, which each test
 * clears between phases so that a comparison covers one phase alone. Create and Enable run while
 * objects are built or activated, outside the frame hooks; Step runs FirstFrame, Frame and
 * AfterFrame and then carries out pending destroys. Refs show from outside whether a target is
 * still alive.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "recorder.h"

namespace arena {
namespace {

using test::Recorder;
using Journal = std::vector<std::string>;

constexpr float kDt = 1.0f / 60.0f;

TEST(Lifecycle, FullOrderFromCreationToDestruction) {
    Journal j;  // outlives the world, whose teardown still reports
    World world;
    SceneObject& o = world.BuildObject("o", [&](SceneObject& s) {
        s.AddComponent<Recorder>(&j, "a");
        s.AddComponent<Recorder>(&j, "b");
    });
    EXPECT_EQ(j, (Journal{"a:Create", "a:Enable", "b:Create", "b:Enable"}));
    j.clear();
    world.Step(kDt);
    // Each phase runs through both components before the next phase begins, so b:FirstFrame comes
    // before a:Frame.
    EXPECT_EQ(j, (Journal{"a:FirstFrame", "b:FirstFrame", "a:Frame", "b:Frame", "a:AfterFrame",
                          "b:AfterFrame"}));
    j.clear();
    world.Step(kDt);
    EXPECT_EQ(j, (Journal{"a:Frame", "b:Frame", "a:AfterFrame", "b:AfterFrame"}));
    j.clear();
    world.Destroy(o);
    EXPECT_TRUE(j.empty());  // nothing happens before the end of the frame
    world.Step(kDt);
    // The doomed object still gets its last full frame. Both components are disabled before either
    // is destroyed.
    EXPECT_EQ(j, (Journal{"a:Frame", "b:Frame", "a:AfterFrame", "b:AfterFrame", "a:Disable",
                          "b:Disable", "a:Destroy", "b:Destroy"}));
}

TEST(Lifecycle, SiblingsExistWhenCreateRuns) {
    Journal j;  // outlives the world, whose teardown still reports
    World world;
    Recorder* seen = nullptr;
    world.BuildObject("o", [&](SceneObject& s) {
        auto& a = s.AddComponent<Recorder>(&j, "a");
        // The callback can be set after AddComponent because hooks wait until the builder returns.
        // On an object from CreateObject, Create would already have run by now.
        a.onCreate = [&](Recorder& self) {
            std::vector<Recorder*> all;
            self.Object().GetComponents(all);
            // Components come back in the order they were added, so index 1 is "b"; seen stays
            // null if b was not there yet.
            seen = all.size() == 2 ? all[1] : nullptr;
        };
        s.AddComponent<Recorder>(&j, "b");
    });
    EXPECT_NE(seen, nullptr);
}

TEST(Lifecycle, EnablingFollowsActivationOfObjectAndParents) {
    Journal j;  // outlives the world, whose teardown still reports
    World world;
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& child = world.CreateObject("child", &parent);
    auto& r = child.AddComponent<Recorder>(&j, "c");
    world.Step(kDt);
    j.clear();

    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    // A parent's state changes ActiveInHierarchy but leaves the child's own flag alone.
    EXPECT_TRUE(child.ActiveSelf());
    world.Step(kDt);
    EXPECT_EQ(j, (Journal{"c:Disable"}));  // no frames while inactive
    j.clear();

    // Switching off a child that is already inactive through its parent reports no second Disable.
    child.SetActive(false);
    parent.SetActive(true);
    EXPECT_TRUE(j.empty());  // the child itself is still off
    child.SetActive(true);
    EXPECT_EQ(j, (Journal{"c:Enable"}));
    j.clear();

    r.SetEnabled(false);
    r.SetEnabled(true);
    // Toggling the component reports at once, with no Step in between.
    EXPECT_EQ(j, (Journal{"c:Disable", "c:Enable"}));
}

TEST(Lifecycle, ComponentOnInactiveObjectWakesOnFirstActivation) {
    Journal j;  // outlives the world, whose teardown still reports
    World world;
    SceneObject& o = world.BuildObject("o", [&](SceneObject& s) {
        s.AddComponent<Recorder>(&j, "a");
        // Switched off inside the builder, before any hook has run, so Create itself is held back
        // and not just Enable.
        s.SetActive(false);
    });
    world.Step(kDt);
    EXPECT_TRUE(j.empty());
    o.SetActive(true);
    // Create and Enable run inside SetActive, while FirstFrame waits for the next Step.
    EXPECT_EQ(j, (Journal{"a:Create", "a:Enable"}));
    j.clear();
    world.Step(kDt);
    EXPECT_EQ(j, (Journal{"a:FirstFrame", "a:Frame", "a:AfterFrame"}));
}

TEST(Lifecycle, DisabledComponentStartsOnlyWhenFirstEnabled) {
    Journal j;  // outlives the world, whose teardown still reports
    World world;
    SceneObject& o = world.CreateObject("o");
    auto& r = o.AddComponent<Recorder>(&j, "a");
    // Create and Enable have already run here; only FirstFrame is still owed, and it stays owed
    // while the component is disabled.
    r.SetEnabled(false);
    world.Step(kDt);
    j.clear();
    world.Step(kDt);
    EXPECT_TRUE(j.empty());
    r.SetEnabled(true);
    world.Step(kDt);
    EXPECT_EQ(j, (Journal{"a:Enable", "a:FirstFrame", "a:Frame", "a:AfterFrame"}));
}

TEST(Lifecycle, ObjectsCreatedDuringAFrameStartOnTheNext) {
    Journal j;  // outlives the world, whose teardown still reports
    World world;
    SceneObject& spawner = world.CreateObject("spawner");
    auto& s = spawner.AddComponent<Recorder>(&j, "s");
    int spawned = 0;
    s.onFrame = [&](Recorder&) {
        // The counter limits this to one spawn; otherwise the second step would add another object
        // to the journal.
        if (spawned++ == 0) world.CreateObject("new").AddComponent<Recorder>(&j, "n");
    };
    j.clear();
    world.Step(kDt);
    // The new component is created and enabled in the middle of the spawner's Frame, yet gets no
    // AfterFrame in this step.
    EXPECT_EQ(j, (Journal{"s:FirstFrame", "s:Frame", "n:Create", "n:Enable", "s:AfterFrame"}));
    j.clear();
    world.Step(kDt);
    // FirstFrame calls come before the Frame calls of older components, so n:FirstFrame precedes
    // s:Frame.
    EXPECT_EQ(j, (Journal{"n:FirstFrame", "s:Frame", "n:Frame", "s:AfterFrame", "n:AfterFrame"}));
}

TEST(Lifecycle, ObjectCreatedAndDestroyedInTheSameFrame) {
    Journal j;  // outlives the world, whose teardown still reports
    World world;
    auto& host = world.CreateObject("host").AddComponent<Recorder>(&j, "h");
    Ref<SceneObject> made;
    host.onFrame = [&](Recorder&) {
        // The ref reads empty again once the object is gone, so the frame count is what would stop
        // a new spawn in later steps.
        if (made || world.GetTime().frameCount > 1) return;
        SceneObject& o = world.CreateObject("temp");
        o.AddComponent<Recorder>(&j, "t");
        made = &o;
        world.Destroy(o);
        EXPECT_TRUE(made);  // still there for the rest of the frame
    };
    j.clear();
    world.Step(kDt);
    EXPECT_FALSE(made);
    // An object that dies in its first frame gets no FirstFrame, Frame or AfterFrame, but its
    // Create and Enable are still matched by Disable and Destroy.
    EXPECT_EQ(j, (Journal{"h:FirstFrame", "h:Frame", "t:Create", "t:Enable", "h:AfterFrame",
                          "t:Disable", "t:Destroy"}));
}

TEST(Lifecycle, DestroyIsDeferredAndRefsReadEmptyAfterwards) {
    Journal j;  // outlives the world, whose teardown still reports
    World world;
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& child = world.CreateObject("child", &parent);
    auto& rc = child.AddComponent<Recorder>(&j, "c");
    Ref<SceneObject> pRef(parent), cRef(child);
    Ref<Recorder> compRef(rc);
    world.Step(kDt);
    world.Destroy(parent);
    EXPECT_TRUE(pRef);
    EXPECT_TRUE(parent.IsDestroyPending());
    // The pending mark reaches children at once, although their removal waits for the end of the
    // step.
    EXPECT_TRUE(child.IsDestroyPending());
    EXPECT_EQ(world.Find("child"), &child);  // code later in the frame still sees it
    world.Step(kDt);
    EXPECT_FALSE(pRef);
    EXPECT_FALSE(cRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(world.ObjectCount(), 0u);
    world.Destroy(pRef.Get());  // destroying through an empty ref does nothing
}

TEST(Lifecycle, DestroyingASingleComponentKeepsTheObject) {
    Journal j;  // outlives the world, whose teardown still reports
    World world;
    SceneObject& o = world.CreateObject("o");
    auto& a = o.AddComponent<Recorder>(&j, "a");
    o.AddComponent<Recorder>(&j, "b");
    Ref<Recorder> aRef(a);
    world.Step(kDt);
    j.clear();
    world.Destroy(a);
    world.Destroy(a);  // twice is once
    world.Step(kDt);
    // A single a:Disable and a:Destroy show that the second request added nothing.
    EXPECT_EQ(j, (Journal{"a:Frame", "b:Frame", "a:AfterFrame", "b:AfterFrame", "a:Disable",
                          "a:Destroy"}));
    EXPECT_FALSE(aRef);
    EXPECT_EQ(o.Components().size(), 1u);
    j.clear();
    world.Step(kDt);
    EXPECT_EQ(j, (Journal{"b:Frame", "b:AfterFrame"}));
}

TEST(Lifecycle, DestroyDuringOnDestroyIsHandledInTheSamePass) {
    Journal j;  // outlives the world, whose teardown still reports
    World world;
    SceneObject& a = world.CreateObject("a");
    SceneObject& b = world.CreateObject("b");
    // This runs during the end-of-frame pass, so b is queued while that pass is under way and must
    // still be gone when the same Step returns.
    a.AddComponent<Recorder>(&j, "a").onDestroy = [&](Recorder&) { world.Destroy(b); };
    b.AddComponent<Recorder>(&j, "b");
    world.Destroy(a);
    world.Step(kDt);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(Lifecycle, DelayedDestroyWaitsForGameTime) {
    World world;
    SceneObject& o = world.CreateObject("o");
    Ref<SceneObject> ref(o);
    world.Destroy(o, 1.0f);
    // 59 frames make about 0.983 seconds, just short of the delay. Two more reach about 1.017, so
    // rounding at frame 60 cannot decide the result.
    world.RunFrames(59, kDt);
    EXPECT_TRUE(ref);
    world.RunFrames(2, kDt);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace arena
