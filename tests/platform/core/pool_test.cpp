#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "recorder.h"

namespace arena {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Counter : Component {
    int value = 0;
    std::vector<int> seen;
};

struct Other : Component {
    float f = 0.0f;
};

// A template of two objects: a root with a counter and a recorder, and a child with a counter.
void RegisterShot(World& world, std::vector<std::string>* journal) {
    world.RegisterTemplate("Shot", [journal](SceneObject& root) {
        root.SetTag("Peluru");
        root.AddComponent<Counter>().value = 3;
        root.AddComponent<test::Recorder>(journal, "shot");
        SceneObject& trail = root.GetWorld().CreateObject("Trail", &root);
        trail.SetLocalPosition({0, 0, -1});
        trail.AddComponent<Counter>().value = 7;
    });
}

TEST(TemplatePool, ADestroyedCopyIsBuiltAgainInPlaceAsANewOne) {
    std::vector<std::string> j;
    World world;
    RegisterShot(world, &j);
    SceneObject* first = world.Instantiate("Shot", {1, 0, 0});
    ASSERT_NE(first, nullptr);
    SceneObject* firstTrail = first->FindChild("Trail");
    Counter* firstCounter = first->GetComponent<Counter>();
    const std::uint64_t firstId = first->Id();
    world.Step(kDt);
    // Its last life leaves marks that must not come back.
    first->SetTag("Finish");
    first->SetLayer(2);
    firstCounter->value = 99;
    firstCounter->seen.push_back(1);
    firstTrail->SetLocalPosition({5, 5, 5});
    first->SetLocalScale({2, 2, 2});
    Ref<SceneObject> oldObject(first);
    Ref<SceneObject> oldTrail(firstTrail);
    Ref<Counter> oldCounter(firstCounter);
    world.Destroy(*first);
    world.Step(kDt);
    EXPECT_FALSE(oldObject);
    EXPECT_EQ(world.PooledCount("Shot"), 1u);
    EXPECT_EQ(world.Find("Shot"), nullptr);

    j.clear();
    SceneObject* second = world.Instantiate("Shot", {4, 0, 0});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(world.PooledCount("Shot"), 0u);
    // The same objects and component storage, with a new id and the builder's values.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->FindChild("Trail"), firstTrail);
    EXPECT_EQ(second->GetComponent<Counter>(), firstCounter);
    EXPECT_NE(second->Id(), firstId);
    EXPECT_EQ(second->Tag(), "Peluru");
    EXPECT_EQ(second->Layer(), 0);
    EXPECT_EQ(second->LocalScale(), Vector3::One());
    EXPECT_EQ(second->GetComponent<Counter>()->value, 3);
    EXPECT_TRUE(second->GetComponent<Counter>()->seen.empty());
    EXPECT_EQ(second->FindChild("Trail")->GetComponent<Counter>()->value, 7);
    EXPECT_NEAR(second->FindChild("Trail")->Position().x, 4, 1e-5);
    EXPECT_NEAR(second->FindChild("Trail")->Position().z, -1, 1e-5);
    EXPECT_EQ(second->ChildCount(), 1u);
    EXPECT_EQ(world.Find("Shot"), second);

    // Refs of the last life stay empty although the same storage lives again.
    EXPECT_FALSE(oldObject);
    EXPECT_FALSE(oldTrail);
    EXPECT_FALSE(oldCounter);
    EXPECT_FALSE(oldObject == second);
    Ref<SceneObject> fresh(second);
    EXPECT_EQ(fresh.Get(), second);

    // Hooks run as for a new copy: create and enable when made, the first frame on the next.
    EXPECT_EQ(j, (std::vector<std::string>{"shot:Create", "shot:Enable"}));
    world.Step(kDt);
    EXPECT_EQ(j, (std::vector<std::string>{"shot:Create", "shot:Enable", "shot:FirstFrame",
                                           "shot:Frame", "shot:AfterFrame"}));
    j.clear();
    world.Destroy(*second);
    world.Step(kDt);
    EXPECT_EQ(j, (std::vector<std::string>{"shot:Frame", "shot:AfterFrame", "shot:Disable",
                                           "shot:Destroy"}));
    EXPECT_FALSE(fresh);
}

TEST(TemplatePool, ACopyThatIsNotWhatItsBuilderMadeIsNotPooled) {
    std::vector<std::string> j;
    World world;
    RegisterShot(world, &j);

    // Something put under it.
    SceneObject* grown = world.Instantiate("Shot");
    world.CreateObject("Extra", grown);
    // A part destroyed before the rest.
    SceneObject* cut = world.Instantiate("Shot");
    world.Destroy(*cut->FindChild("Trail"));
    world.Step(kDt);
    // A part moved away, which lives on after its copy goes.
    SceneObject* robbed = world.Instantiate("Shot");
    SceneObject* keeper = &world.CreateObject("Keeper");
    SceneObject* stolen = robbed->FindChild("Trail");
    stolen->SetParent(keeper);
    Ref<SceneObject> stolenRef(stolen);

    world.Destroy(*grown);
    world.Destroy(*cut);
    world.Destroy(*robbed);
    world.Step(kDt);
    EXPECT_EQ(world.PooledCount("Shot"), 0u);
    EXPECT_EQ(stolenRef.Get(), stolen);
    EXPECT_EQ(stolen->GetComponent<Counter>()->value, 7);

    // A whole copy still goes to the pool, and a copy built in it is whole again.
    SceneObject* whole = world.Instantiate("Shot");
    world.Destroy(*whole);
    world.Step(kDt);
    EXPECT_EQ(world.PooledCount("Shot"), 1u);
    SceneObject* again = world.Instantiate("Shot");
    EXPECT_EQ(again, whole);
    EXPECT_EQ(again->ChildCount(), 1u);
}

TEST(TemplatePool, ABuilderThatMakesSomethingElseGetsFreshStorageForIt) {
    World world;
    int round = 0;
    world.RegisterTemplate("Shifty", [&round](SceneObject& root) {
        if (round == 0) {
            root.AddComponent<Counter>().value = 1;
            root.GetWorld().CreateObject("A", &root);
            root.GetWorld().CreateObject("B", &root);
        } else {
            root.AddComponent<Other>().f = 2.0f;
            root.AddComponent<Counter>().value = 4;
        }
    });
    SceneObject* first = world.Instantiate("Shifty");
    world.Destroy(*first);
    world.Step(kDt);
    ASSERT_EQ(world.PooledCount("Shifty"), 1u);
    round = 1;
    SceneObject* second = world.Instantiate("Shifty");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ChildCount(), 0u);
    EXPECT_EQ(second->GetComponent<Other>()->f, 2.0f);
    EXPECT_EQ(second->GetComponent<Counter>()->value, 4);
    EXPECT_EQ(world.Find("A"), nullptr);
    world.Step(kDt);
    world.Destroy(*second);
    world.Step(kDt);
    EXPECT_EQ(world.PooledCount("Shifty"), 1u);
}

TEST(TemplatePool, AComponentRemovedBeforeItsCopyDiesComesBackFreshInItsStorage) {
    World world;
    world.RegisterTemplate("Walker", [](SceneObject& root) {
        root.AddComponent<Counter>().value = 5;
        root.AddComponent<Other>().f = 1.5f;
        root.GetWorld().CreateObject("Legs", &root).AddComponent<Counter>().value = 8;
    });
    SceneObject* first = world.Instantiate("Walker");
    world.Step(kDt);
    // As an enemy's agent goes when it starts to die: the component first, the copy later.
    Other* firstOther = first->GetComponent<Other>();
    firstOther->f = 9.0f;
    Ref<Other> oldOther(firstOther);
    Counter* legs = first->FindChild("Legs")->GetComponent<Counter>();
    legs->seen.push_back(3);
    world.Destroy(*firstOther);
    world.Destroy(*legs);
    world.Step(kDt);
    EXPECT_FALSE(oldOther);
    EXPECT_EQ(first->GetComponent<Other>(), nullptr);
    EXPECT_EQ(first->FindChild("Legs")->GetComponent<Counter>(), nullptr);
    world.Destroy(*first);
    world.Step(kDt);
    ASSERT_EQ(world.PooledCount("Walker"), 1u);

    SceneObject* second = world.Instantiate("Walker");
    ASSERT_EQ(second, first);
    Other* other = second->GetComponent<Other>();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(static_cast<void*>(other), static_cast<void*>(firstOther));
    EXPECT_EQ(other->f, 1.5f);
    EXPECT_FALSE(oldOther);
    Counter* newLegs = second->FindChild("Legs")->GetComponent<Counter>();
    ASSERT_NE(newLegs, nullptr);
    EXPECT_EQ(static_cast<void*>(newLegs), static_cast<void*>(legs));
    EXPECT_EQ(newLegs->value, 8);
    EXPECT_TRUE(newLegs->seen.empty());
    // Nothing else of its last life is on it.
    EXPECT_EQ(second->Components().size(), 2u);
    world.Step(kDt);
    world.Destroy(*second);
    world.Step(kDt);
    EXPECT_EQ(world.PooledCount("Walker"), 1u);
}

TEST(TemplatePool, NestedCopiesAndSceneLoadsKeepEachCopyApart) {
    World world;
    world.RegisterTemplate("Inner", [](SceneObject& root) { root.AddComponent<Counter>(); });
    world.RegisterTemplate("Outer", [](SceneObject& root) {
        root.AddComponent<Counter>().value = 1;
        root.GetWorld().Instantiate("Inner", {}, {}, &root);
    });
    world.RegisterScene("S", [](World& w) { w.Instantiate("Outer"); });
    ASSERT_TRUE(world.LoadSceneNow("S"));
    ASSERT_NE(world.Find("Inner"), nullptr);
    // The outer copy holds another template's copy, so only the inner one is pooled.
    ASSERT_TRUE(world.LoadSceneNow("S"));
    EXPECT_EQ(world.PooledCount("Outer"), 0u);
    EXPECT_EQ(world.PooledCount("Inner"), 0u);  // taken again by the new scene's outer copy
    SceneObject* outer = world.Find("Outer");
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->ChildCount(), 1u);
    EXPECT_EQ(outer->Child(0)->Name(), "Inner");
    world.Destroy(*outer->Child(0));
    world.Step(kDt);
    EXPECT_EQ(world.PooledCount("Inner"), 1u);
    // A new builder for the name drops the copies of the old one.
    world.RegisterTemplate("Inner", [](SceneObject& root) { root.AddComponent<Other>(); });
    EXPECT_EQ(world.PooledCount("Inner"), 0u);
}

}  // namespace
}  // namespace arena
