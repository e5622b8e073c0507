/*
 * Tests the arena's display against the profile store: coins and gems go to both at once, the
 * score to the display alone. The fixture writes known balances, loads a small test scene and
 * keeps a pointer to the display that scene made. Calls into the display are made inside a
 * WorldScope, which selects the world they act on. One test leaves the fixture aside and runs two
 * worlds on one profile file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>

#include "game/arena/game_system_online.h"
#include "game/arena/stored_profile.h"
#include "platform/fx/floating_text.h"
#include "platform/store/store_system.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/game_world.h"
#include "tests/game/weapons/weapon_test_scene.h"

namespace arena::testing {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Single-player play: the arena's display on the real engine, with the store in memory.
struct HudTest : ::testing::Test {
    World world{3};
    // Points into the loaded scene, so it is good only until the next load; Load sets it again.
    game::GameSystemOnline* gso = nullptr;

    void SetUp() override {
        scenes::SetUpGameWorld(world, {.inMemoryStore = true});
        RegisterWeaponTestScene(world);
        auto& s = Store();
        // The balances must be stored before Load, because the display reads them as it starts.
        game::profile::SetKoin(s, 120);
        game::profile::SetGem(s, 7);
        Load();
    }
    void Load() {
        ASSERT_TRUE(world.LoadSceneNow(kArenaUji));
        WorldScope s(world);
        gso = game::GameSystemOnline::instance.Get().Get();
        ASSERT_NE(gso, nullptr);
        Step();
    }
    void Step(int frames = 1) { world.RunFrames(frames, kDt); }
    store::KeyValueStore& Store() { return world.GetSystem<store::StoreSystem>()->Store(); }
    float BarWidth() { return gso->UI_Darah->Size().x; }
};

TEST_F(HudTest, StartsFromTheStoredBalancesAndAZeroScore) {
    EXPECT_EQ(gso->TeksCoin->text, "120");
    EXPECT_EQ(gso->TeksGem->text, "7");
    EXPECT_EQ(gso->TeksScore->text, "0");
    // The width of a full bar; the health cases below scale from it.
    EXPECT_FLOAT_EQ(BarWidth(), 551.998f);
}

TEST_F(HudTest, CoinsAndGemsAreStoredInTheSameFrameAndTheScoreIsNot) {
    WorldScope s(world);
    gso->TambahKoin(5);
    EXPECT_EQ(gso->TeksCoin->text, "125");
    EXPECT_EQ(game::profile::Koin(Store()), 125);
    gso->TambahGem(2);
    EXPECT_EQ(gso->TeksGem->text, "9");
    EXPECT_EQ(game::profile::Gem(Store()), 9);
    gso->TambahScore(40);
    EXPECT_EQ(gso->TeksScore->text, "40");
    EXPECT_EQ(game::profile::Score(Store()), 0);

    // A restart seeds again: score back to 0, balances re-read from the store.
    game::profile::SetKoin(Store(), 300);
    // The 300 went into the store behind the display's back, so seeing it shows that SetDataAwal
    // reads the store again. The gems stay at 9 because TambahGem had already stored them.
    gso->SetDataAwal();
    EXPECT_EQ(gso->TeksScore->text, "0");
    EXPECT_EQ(gso->TeksCoin->text, "300");
    EXPECT_EQ(gso->DataGem, 9);
}

// Two copies of the game on one profile file, each seeded before the other earns: every coin
// and gem either earns is kept, and each display shows the stored balance.
TEST(HudOnOneProfile, TwoGamesOnOneProfileKeepEveryCoinAndGem) {
    std::string dir = (std::filesystem::temp_directory_path() / "arena-profile-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and dir holds the real
    // name afterwards.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = dir + "/profile.db";
    {
        // Both worlds end with this block, so what the third world reads later comes from the file
        // and not from their memory.
        World a{3}, b{3};
        for (World* w : {&a, &b}) {
            scenes::SetUpGameWorld(*w, {.storePath = path});
            RegisterWeaponTestScene(*w);
        }
        game::profile::SetKoin(a.GetSystem<store::StoreSystem>()->Store(), 100);
        game::GameSystemOnline* hud[2] = {};
        World* worlds[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(worlds[i]->LoadSceneNow(kArenaUji));
            WorldScope s(*worlds[i]);
            hud[i] = game::GameSystemOnline::instance.Get().Get();
            ASSERT_NE(hud[i], nullptr);
            // Both displays now hold 100. From here on the second one's number is out of date as
            // soon as the first one earns.
            EXPECT_EQ(hud[i]->DataCoin, 100);
        }
        {
            WorldScope s(a);
            hud[0]->TambahKoin(5);
            hud[0]->TambahGem(1);
        }
        {
            WorldScope s(b);
            hud[1]->TambahKoin(7);
            hud[1]->TambahGem(2);
            // 100 + 5 + 7. Had the second game added to its own 100 and written that, the result
            // would be 107 and the first game's five coins would be lost.
            EXPECT_EQ(hud[1]->TeksCoin->text, "112");
            EXPECT_EQ(hud[1]->TeksGem->text, "3");
        }
    }
    {
        World c{3};
        scenes::SetUpGameWorld(c, {.storePath = path});
        store::KeyValueStore& s = c.GetSystem<store::StoreSystem>()->Store();
        EXPECT_EQ(game::profile::Koin(s), 112);
        EXPECT_EQ(game::profile::Gem(s), 3);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(HudTest, GlobalScoreInSinglePlayerAddsAtOnce) {
    WorldScope s(world);
    gso->AddGlobalScore(10);
    // No frame runs in between: without a room the score is added before the call returns.
    EXPECT_EQ(gso->TeksScore->text, "10");
    EXPECT_EQ(gso->DataScore, 10);
}

TEST_F(HudTest, ScoresPastTheIntegerRangeStayAtItsEnd) {
    WorldScope s(world);
    gso->AddGlobalScore(std::numeric_limits<int>::max());
    // A plain int addition would overflow here, which is undefined behaviour in C++; the sum has
    // to be held at the limit instead.
    gso->AddGlobalScore(5);
    EXPECT_EQ(gso->DataScore, std::numeric_limits<int>::max());
    gso->TambahScore(std::numeric_limits<int>::min());
    // The first of these two calls brings the maximum down to -1, which is still in range; the
    // second would pass the lower end and is held there.
    gso->TambahScore(std::numeric_limits<int>::min());
    EXPECT_EQ(gso->DataScore, std::numeric_limits<int>::min());
}

TEST_F(HudTest, HealthTextAndBarFollowSetDarah) {
    struct Case {
        int darah, maxhp;
        const char* text;
        float width;
    };
    // The order matters, since each case starts from the bar width the one before it left: full,
    // half, full, three quarters, empty, then 30 percent.
    const Case cases[] = {
        {50, 100, "50 / 100", (50.0f * 551.998f) / 100.0f},
        {100, 100, "100 / 100", 551.998f},
        {75, 100, "75 / 100", (75.0f * 551.998f) / 100.0f},
        // A bite past the last of the health shows an empty bar, not a negative health.
        {-32, 100, "0 / 100", 0.0f},
        {30, 100, "30 / 100", (30.0f * 551.998f) / 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const float before = BarWidth();
        const float height = gso->UI_Darah->Size().y;
        {
            WorldScope s(world);
            gso->SetDarah(c.darah, c.maxhp);
        }
        // The text changes at once, while the bar takes time to follow.
        EXPECT_EQ(gso->TeksDarah->text, c.text);
        Step(6);  // 0.1 s: on its way
        // A case that keeps the width has no movement to catch halfway, so the two checks would
        // fail for no reason.
        if (before != c.width) {
            EXPECT_NE(BarWidth(), before);
            EXPECT_NE(BarWidth(), c.width);
        }
        // Thirteen frames in all, about 0.217 s, so the movement is over and the width must be
        // exact.
        Step(7);  // past 0.2 s
        EXPECT_FLOAT_EQ(BarWidth(), c.width);
        EXPECT_FLOAT_EQ(gso->UI_Darah->Size().y, height);
    }
}

TEST_F(HudTest, TwoInfoPopUpsInOneFrameBothSitOnTheAnchor) {
    {
        WorldScope s(world);
        gso->SpawnTulisanInfo("Koin");
        gso->SpawnTulisanInfo("Gem");
    }
    SceneObject& anchor = *gso->TempatInfoKecil;
    ASSERT_EQ(anchor.ChildCount(), 2u);
    EXPECT_EQ(anchor.Child(0)->GetComponent<FloatingText>()->text, "Koin");
    EXPECT_EQ(anchor.Child(1)->GetComponent<FloatingText>()->text, "Gem");
    // Checked before any frame runs, so both are still where they were made: the second is not
    // shifted to make room for the first.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(anchor.Child(i)->LocalPosition(), Vector3{});
}

TEST_F(HudTest, ANewArenaStartsWithTheGameNotOver) {
    // A death in one game must not spare the next one its death steps.
    {
        WorldScope s(world);
        // The flag belongs to the class and not to the display object, so replacing the scene's
        // objects would not clear it by itself.
        game::GameSystemOnline::IsGameOver = true;
    }
    Load();
    WorldScope s(world);
    EXPECT_FALSE(game::GameSystemOnline::IsGameOver.Get());
}

TEST_F(HudTest, TheEndPanelStartsHiddenWithItsRestartButton) {
    SceneObject& panel = *gso->Ui_Selesai;
    EXPECT_FALSE(panel.ActiveSelf());
    SceneObject* restart = panel.FindChild("Btn_Restart");
    ASSERT_NE(restart, nullptr);
    // Without a character the restart has nobody to forward to, and must not fail.
    WorldScope s(world);
    restart->GetComponent<Button>()->onClick.Invoke();
}

}  // namespace
}  // namespace arena::testing
