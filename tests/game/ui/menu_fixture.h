#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/arena/stored_profile.h"
#include "platform/ads/ads_client.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"
#include "scenes/game_world.h"
#include "scenes/sound_bank.h"

namespace arena::game::testing {

inline constexpr float kDt = 1.0f / 60.0f;

// A world with every facility of the game and an in-memory profile, and a scene "Uji" that a
// test builds itself (with the run's sound bank in it).
struct MenuFixture : ::testing::Test {
    World world{3};
    std::function<void(World&)> build;

    void SetUp() override {
        scenes::SetUpGameWorld(world, {.inMemoryStore = true});
        world.RegisterScene("Uji", [this](World& w) {
            scenes::BuildSoundBank(w);
            if (build) build(w);
        });
    }
    void Load(std::function<void(World&)> b) {
        build = std::move(b);
        ASSERT_TRUE(world.LoadSceneNow("Uji"));
    }
    store::KeyValueStore& Store() { return *store::StoreSystem::Of(world); }
    ads::AdsClient& Ads() { return *world.GetSystem<ads::AdsClient>(); }
    // Steps until `done` holds, at most `seconds` of frames; false when it never did.
    bool StepUntil(const std::function<bool()>& done, float seconds = 5.0f) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (done()) return true;
            world.Step(kDt);
        }
        return done();
    }
    void Run(float seconds) { world.RunFrames(static_cast<int>(seconds / kDt), kDt); }
    // The bank's sounds asked for so far, by clip name.
    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& r : world.GetSystem<audio::AudioSystem>()->GetMixer().Record())
            out.push_back(r.name);
        return out;
    }
    template <class F>
    void Call(F&& f) {
        WorldScope s(world);
        f();
    }
};

}  // namespace arena::game::testing
