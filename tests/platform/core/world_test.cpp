/*
 * Drives whole worlds through their public calls: fields kept per world, searches, the transform
 * hierarchy, templates, scene loads, fixed steps and action lists. A test builds its own World,
 * sets up objects and components, and calls Step or RunFrames where an effect belongs to a frame.
 * Some changes show at once, such as SetActive or SetParent, while LoadScene waits for the end of
 * a step. Refused requests are checked through the world's log as well as through the result.
 */
#include <gtest/gtest.h>

#include "platform/core/action_list.h"
#include "platform/core/world.h"
#include "recorder.h"

namespace arena {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Marker : Component {
    int value = 0;
};

// One static field stands for a separate value in each world. Inside a WorldScope, plain reads and
// writes reach that scope's world, and In(world) names the world directly.
struct Singleton : Component {
    static inline WorldLocal<Singleton*> instance{nullptr};
    static inline WorldLocal<bool> Offline{true};
    // The test reads instance without taking a step, so this has to run with the component's own
    // world current before AddComponent returns.
    void OnCreate() override { instance = this; }
};

TEST(WorldLocalFields, TwoWorldsDoNotShareFields) {
    World a, b;
    Singleton* sa = &a.CreateObject("s").AddComponent<Singleton>();
    Singleton* sb = &b.CreateObject("s").AddComponent<Singleton>();
    {
        WorldScope s(a);
        EXPECT_EQ(Singleton::instance.Get(), sa);
        Singleton::Offline = false;
    }
    {
        WorldScope s(b);
        EXPECT_EQ(Singleton::instance.Get(), sb);
        EXPECT_TRUE(Singleton::Offline.Get());  // its own initial value
    }
    // No scope is open here. The false written inside a's scope is still there after b was used.
    EXPECT_FALSE(Singleton::Offline.In(a));
}

TEST(Search, ByTypeTagAndNameActiveOnlyInCreationOrder) {
    World world;
    SceneObject& first = world.CreateObject("x");
    first.AddComponent<Marker>().value = 1;
    first.SetTag("Enemy");
    SceneObject& second = world.CreateObject("x");
    second.AddComponent<Marker>().value = 2;
    second.SetTag("Enemy");
    SceneObject& root = world.CreateObject("root");
    // The inner call makes "mid" under root first, which gives the path root/mid/deep.
    SceneObject& deep = world.CreateObject("deep", &world.CreateObject("mid", &root));

    EXPECT_EQ(world.FindObjectOfType<Marker>()->value, 1);
    EXPECT_EQ(world.Find("x"), &first);
    EXPECT_EQ(world.Find("root/mid/deep"), &deep);
    EXPECT_EQ(world.Find("root/nope"), nullptr);
    std::vector<SceneObject*> tagged;
    world.FindAllWithTag("Enemy", tagged);
    EXPECT_EQ(tagged, (std::vector<SceneObject*>{&first, &second}));

    // Deactivating the first match makes the single-result searches fall through to the second
    // object, with no step in between.
    first.SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Marker>()->value, 2);
    EXPECT_EQ(world.FindWithTag("Enemy"), &second);
    EXPECT_EQ(world.Find("x"), &second);
    std::vector<Marker*> markers;
    world.FindObjectsOfType(markers);
    EXPECT_EQ(markers.size(), 1u);
}

TEST(Transform, ChildFollowsParentAndWorldSettersKeepTheHierarchy) {
    World world;
    SceneObject& parent = world.CreateObject("p");
    SceneObject& child = world.CreateObject("c", &parent);
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Quaternion::Euler(0, 90, 0));
    child.SetLocalPosition({0, 0, 1});  // one step along the parent's forward (+x in world)
    Vector3 p = child.Position();
    EXPECT_NEAR(p.x, 11, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // Relative to the parent at (10, 0, 0) this is (0, 5, 0), and a turn about y leaves the height
    // alone, so the local y is 5.
    child.SetPosition({10, 5, 0});
    EXPECT_NEAR(child.LocalPosition().y, 5, 1e-4);
    EXPECT_NEAR(child.LocalPosition().z, 0, 1e-4);
    parent.SetLocalScale({2, 2, 2});
    // The local y of 5 is kept and the parent's scale of 2 doubles it to a world height of 10.
    EXPECT_NEAR(child.Position().y, 10, 1e-4);
    auto before = child.TransformVersion();
    parent.Translate({1, 0, 0});
    // The child itself was not touched. Its version still has to change when an ancestor moves, or
    // a reader comparing versions would keep a stale place.
    EXPECT_NE(child.TransformVersion(), before);

    SceneObject& other = world.CreateObject("o");
    Vector3 keep = child.Position();
    child.SetParent(&other);
    // Changing the parent this way keeps the world position, so the local one is recomputed.
    EXPECT_NEAR(Distance(child.Position(), keep), 0, 1e-4);
    parent.SetParent(&child);  // would be a cycle only if child were under parent: allowed now
    child.SetParent(&parent);  // cycle: refused
    EXPECT_EQ(child.Parent(), &other);
    EXPECT_TRUE(world.GetLog().HasFragment("own ancestor"));
}

TEST(TemplatesAndScenes, InstantiateRunsTheBuilderAndPlacesTheCopy) {
    World world;
    // The builder receives the new root at each Instantiate, so the copies share no components or
    // children.
    world.RegisterTemplate("Coin", [](SceneObject& root) {
        root.SetTag("Koin");
        root.AddComponent<Marker>().value = 5;
        root.GetWorld().CreateObject("Mesh", &root);
    });
    SceneObject* a = world.Instantiate("Coin", {1, 2, 3});
    SceneObject* b = world.Instantiate("Coin", {4, 5, 6});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Tag(), "Koin");
    EXPECT_EQ(b->GetComponent<Marker>()->value, 5);
    // "Mesh" is never moved from its parent, so it shows the z of 6 given to the root.
    EXPECT_NEAR(b->FindChild("Mesh")->Position().z, 6, 1e-5);
    EXPECT_EQ(world.Instantiate("Nope"), nullptr);
    EXPECT_TRUE(world.GetLog().HasFragment("no template named 'Nope'"));
}

TEST(TemplatesAndScenes, SceneLoadAtEndOfFrameKeepsObjectsKeptAcrossLoads) {
    std::vector<std::string> j;
    World world;
    world.RegisterScene(
        "A", [&](World& w) { w.CreateObject("inA").AddComponent<test::Recorder>(&j, "a"); });
    world.RegisterScene("B", [&](World& w) { w.CreateObject("inB"); });
    ASSERT_TRUE(world.LoadSceneNow("A"));
    // Made outside a scene builder while "A" is loaded. It survives the switch because of
    // KeepAcrossLoads.
    SceneObject& keeper = world.CreateObject("keeper");
    keeper.KeepAcrossLoads();
    // Start-up calls are spent in this step and wiped by the later j.clear(), which leaves the
    // journal with one ordinary frame and the teardown.
    world.Step(kDt);
    world.LoadScene("B");
    EXPECT_EQ(world.SceneName(), "A");
    EXPECT_NE(world.Find("inA"), nullptr);  // the load waits for the end of the frame
    j.clear();
    world.Step(kDt);
    EXPECT_EQ(world.SceneName(), "B");
    EXPECT_EQ(world.Find("inA"), nullptr);
    EXPECT_NE(world.Find("inB"), nullptr);
    EXPECT_EQ(world.Find("keeper"), &keeper);
    // The outgoing object still gets its complete frame. Only then is it disabled and destroyed,
    // in that order.
    EXPECT_EQ(j, (std::vector<std::string>{"a:Frame", "a:AfterFrame", "a:Disable", "a:Destroy"}));
    world.LoadScene("Missing");
    EXPECT_TRUE(world.GetLog().HasFragment("no scene named 'Missing'"));
}

TEST(TimeAndFixedSteps, FixedStepsFollowScaledTime) {
    struct Counter : System {
        int steps = 0;
        void OnFixedStep(World&, float) override { ++steps; }
    };
    World world;
    auto& c = world.AddSystem<Counter>();
    EXPECT_EQ(world.GetSystem<Counter>(), &c);
    world.GetTime().fixedDeltaTime = 0.02f;
    world.RunFrames(10, 0.01f);
    // Ten frames of 0.01 s make 0.1 s, and 0.1 / 0.02 gives 5 fixed steps.
    EXPECT_EQ(c.steps, 5);
    world.SetTimeScale(0.0f);
    world.RunFrames(10, 0.01f);
    EXPECT_EQ(c.steps, 5);
    // Frames are counted even at time scale zero, so both runs of ten add up to 20.
    EXPECT_EQ(world.GetTime().frameCount, 20);
}

TEST(ActionLists, InvokeAllAndSkipDestroyedTargets) {
    World world;
    SceneObject& o = world.CreateObject("o");
    struct Target : Component {
        int hits = 0;
        void Hit(int n) { hits += n; }
    };
    auto& t = o.AddComponent<Target>();
    int plain = 0;
    ActionList list;
    list.Add([&] { ++plain; });
    // Passing the component apart from the method lets the list notice that the target is gone,
    // which it could not do for a pointer captured in a lambda.
    list.Add(&t, &Target::Hit, 3);
    list.Invoke();
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(t.hits, 3);
    world.Destroy(o);
    world.Step(kDt);
    list.Invoke();  // must not touch the destroyed target
    // Only the plain counter is read here, since t refers to a destroyed component after the step.
    EXPECT_EQ(plain, 2);
}

}  // namespace
}  // namespace arena
