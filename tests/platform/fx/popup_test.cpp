#include <gtest/gtest.h>

#include <functional>

#include "platform/core/world.h"
#include "platform/fx/floating_text.h"

namespace arena {
namespace {

constexpr float kDt = 0.25f;

// Runs a callback in its per-frame call, to act in the middle of a frame.
class DuringFrame : public Component {
public:
    explicit DuringFrame(std::function<void()> f) : f_(std::move(f)) {}

protected:
    void OnFrame() override {
        if (f_) f_();
        // Clearing the callback makes it a one-time action, so a later step does not spawn a
        // second pop-up.
        f_ = nullptr;
    }

private:
    std::function<void()> f_;
};

class PopupWorld : public ::testing::Test {
protected:
    // The system goes in before any pop-up is spawned; without it a pop-up would stay where it was
    // put.
    PopupWorld() {
        world.AddSystem<FxSystem>();
        world.RegisterTemplate("TeksDamage", [](SceneObject& s) {
            auto& t = s.AddComponent<FloatingText>();
            t.text = "preset";
            t.color = Color(1, 0, 0, 0.8f);
            t.lifetime = 1.0f;
            t.riseSpeed = 2.0f;
        });
    }
    World world{3};
};

TEST_F(PopupWorld, PopupRisesFadesAndIsDestroyedAfterItsLifetime) {
    SceneObject& o = Popups::SpawnNumber(world, "TeksDamage", {1, 2, 3}, 10);
    // The Ref turns false once the object is destroyed, while the plain reference o must not be
    // used after that.
    Ref<SceneObject> ref(o);
    auto* text = o.GetComponent<FloatingText>();
    EXPECT_EQ(text->text, "10");
    EXPECT_EQ(o.Position(), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(text->CurrentColor().a, 0.8f);

    // Two frames are 0.5 s, half the lifetime: y is 2 + 2 * 0.5 = 3 and alpha is 0.8 * 0.5 = 0.4.
    world.RunFrames(2, kDt);
    EXPECT_FLOAT_EQ(o.Position().y, 3.0f);
    EXPECT_EQ(o.Position().x, 1.0f);
    EXPECT_FLOAT_EQ(text->CurrentColor().a, 0.4f);
    EXPECT_EQ(text->CurrentColor().r, 1.0f);

    // Age 0.75 s of 1 s, so the object is still there.
    world.Step(kDt);
    EXPECT_TRUE(ref);
    world.Step(kDt);  // reaches its lifetime: gone at the end of this frame
    EXPECT_FALSE(ref);
}

TEST_F(PopupWorld, PopupRisesInItsAnchorsSpaceAndFreezesWithGameTime) {
    SceneObject& anchor = world.CreateObject("TempatInfoKecil");
    anchor.SetPosition({0, 10, 0});
    SceneObject& o = Popups::Spawn(world, "TeksDamage", anchor.Position(), "Koin +5");
    o.SetParent(&anchor, false);
    o.SetLocalPosition({});
    world.SetTimeScale(0.0f);
    // Eight frames are 2 s of real time, twice the lifetime, yet at scale zero the pop-up neither
    // ages nor moves.
    world.RunFrames(8, kDt);
    EXPECT_EQ(o.LocalPosition(), Vector3());
    EXPECT_EQ(o.GetComponent<FloatingText>()->Age(), 0.0f);
    world.SetTimeScale(1.0f);
    world.Step(kDt);
    // The anchor's height of 10 plus one frame's rise, 2 * 0.25, is 10.5.
    EXPECT_FLOAT_EQ(o.Position().y, 10.5f);
    EXPECT_EQ(o.GetComponent<FloatingText>()->text, "Koin +5");
}

TEST_F(PopupWorld, PopupSpawnedDuringAFrameStartsWhole) {
    SceneObject* spawned = nullptr;
    world.CreateObject("caller").AddComponent<DuringFrame>([&] {
        spawned = &Popups::Spawn(world, "TeksDamage", {0, 0, 0});
    });
    world.Step(kDt);
    ASSERT_NE(spawned, nullptr);
    auto* t = spawned->GetComponent<FloatingText>();
    EXPECT_EQ(t->text, "preset");  // the template's own content
    // The frame that spawned the pop-up adds nothing to its age, so it starts unfaded and in
    // place. The next step is the first to count.
    EXPECT_EQ(t->Age(), 0.0f);
    EXPECT_EQ(spawned->Position(), Vector3());
    world.Step(kDt);
    EXPECT_EQ(t->Age(), kDt);
}

TEST_F(PopupWorld, MissingTemplateGivesAPlainPopupAndIsLoggedOnce) {
    SceneObject& a = Popups::Spawn(world, "TeksReload", {0, 1, 0}, "Reload");
    SceneObject& b = Popups::Spawn(world, "TeksReload", {0, 1, 0});
    auto* t = a.GetComponent<FloatingText>();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(b.GetComponent<FloatingText>(), nullptr);
    EXPECT_EQ(t->text, "Reload");
    // Comparing with a default-built component keeps these three checks valid if the default
    // values change.
    FloatingText defaults;
    EXPECT_EQ(t->lifetime, defaults.lifetime);
    EXPECT_EQ(t->riseSpeed, defaults.riseSpeed);
    EXPECT_EQ(t->color, defaults.color);
    EXPECT_EQ(
        world.GetLog().Count("no pop-up template named 'TeksReload'; a plain pop-up stands in"),
        1u);
    // The fallback writes its own message and does not add the world's failed Instantiate message
    // to it.
    EXPECT_FALSE(world.GetLog().HasFragment("Instantiate"));
    Ref<SceneObject> ref(a);
    world.RunFrames(4, kDt);  // default lifetime of 1 s
    EXPECT_FALSE(ref);
}

TEST_F(PopupWorld, TemplateWithoutFloatingTextGetsOne) {
    world.RegisterTemplate("Bare", [](SceneObject&) {});
    SceneObject& o = Popups::Spawn(world, "Bare", {}, "x");
    ASSERT_NE(o.GetComponent<FloatingText>(), nullptr);
    EXPECT_TRUE(world.GetLog().HasFragment("'Bare' has no FloatingText"));
}

TEST(PopupNumbers, ShortestForm) {
    struct Case {
        double value;
        const char* text;
    };
    // 0.1f widened to double is slightly above 0.1 but must print as "0.1", so float noise has to
    // be dropped. 16777217 is 2^24 + 1, which a float cannot hold, so converting everything to
    // float would print 16777216. Negative zero loses its sign.
    for (Case c : {Case{10, "10"}, Case{2.5, "2.5"}, Case{0.1f, "0.1"}, Case{-3, "-3"},
                   Case{-0.0, "0"}, Case{16777217, "16777217"}, Case{1e20, "1e+20"}})
        EXPECT_EQ(Popups::FormatNumber(c.value), c.text) << c.value;
}

TEST(PopupSystem, MissingFxSystemIsLoggedOnce) {
    // Two spawns and two frames give several chances to complain, but one log entry is expected.
    // Spawn still returns a usable object, which stays at the origin.
    World world;
    SceneObject& o = Popups::Spawn(world, "x", {}, "a");
    Popups::Spawn(world, "x", {}, "b");
    world.RunFrames(2, kDt);
    EXPECT_EQ(o.Position(), Vector3());
    EXPECT_EQ(world.GetLog().Count("FloatingText: the world has no FxSystem; no effects"), 1u);
}

}  // namespace
}  // namespace arena
