#include <gtest/gtest.h>

#include "game/ui/follow_xz.h"
#include "game/ui/kumpulan_suara.h"
#include "platform/ads/ads_client.h"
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
        for (const char* n : {"click", "defeat", "success", "failure", "jump"})
            bank.clips.push_back(sys->Clip(n));
    });
}

struct SoundBankTest : ::testing::Test {
    World world;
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
    world.LoadScene("Arena");
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(Bank(), first);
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
        KumpulanSuara::Panggil(5);
        KumpulanSuara::Panggil(-1);
    }
    world.RunFrames(90, kDt);  // longer than either clip
    auto record = audioSys.GetMixer().Record();
    ASSERT_EQ(record.size(), 2u);
    for (const auto& r : record) {
        EXPECT_EQ(r.state, audio::PlayState::Finished) << r.name;
        EXPECT_EQ(r.framesPlayed, r.clipFrames) << r.name;
    }
    EXPECT_EQ(record[0].name, "click");
    EXPECT_EQ(record[1].name, "jump");
}

TEST(SoundBankAbsent, CallsWithNoBankDoNothing) {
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
        EXPECT_EQ(f.CharPos.Get(), &player);
        EXPECT_NEAR(cam.Position().x, c.expectX, 1e-3f) << c.speed;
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
    f.CharPos = &later;
    world.Step(kDt);
    EXPECT_NEAR(rig.Position().x, 5, 1e-4f);
    EXPECT_FLOAT_EQ(rig.Position().y, 2.0f);  // the height of its first frame
}

}  // namespace
}  // namespace arena::game
