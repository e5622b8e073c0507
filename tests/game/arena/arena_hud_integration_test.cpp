/*
 * Plays the real online arena scene in single-player mode and reads the results off its display.
 * Start loads the scene and lets it settle, Die kills the character through the ordinary damage
 * path, and the tests then compare texts, tags and panels. Hud and Player look their objects up on
 * every call, so they stay right after a scene is loaded again.
 */
#include <gtest/gtest.h>

#include "game/arena/game_system_online.h"
#include "game/player/player_control.h"
#include "game/weapons/tombol_ganti_senjata.h"
#include "game/weapons/tombol_senjata_info.h"
#include "game/weapons/weapon_manager.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "scenes/arena/game_online.h"
#include "scenes/arena/pickups.h"
#include "scenes/game_world.h"

namespace arena::testing {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The whole online arena in single-player play: the character, its weapons and the display
// as the scene puts them together.
struct ArenaHudTest : ::testing::Test {
    World world{11};
    void SetUp() override { scenes::SetUpGameWorld(world, {.inMemoryStore = true}); }
    // May be called again in the same world: the load then begins a new game with a new character.
    // The three frames let the scene's objects start before anything is read.
    void Start() {
        ASSERT_TRUE(world.LoadSceneNow(scenes::kGameOnlineScene));
        world.RunFrames(3, kDt);
    }
    game::GameSystemOnline& Hud() {
        // The instance belongs to the current world, so the scope must be open while it is looked
        // up.
        WorldScope s(world);
        return *game::GameSystemOnline::instance.Get();
    }
    game::PlayerControl& Player() { return *world.FindObjectOfType<game::PlayerControl>(); }
    std::string Counts(int i) {
        auto& info = *Hud().Senjata->InfoSenjata[static_cast<std::size_t>(i)];
        return info.TeksPeluru->text + "/" + info.TeksMax->text;
    }
    // A hazard under the character until the damage pass has run.
    void Die() {
        // With one health point left, a single hit is enough to kill, whatever damage the hazard
        // does.
        Player().HP = 1;
        SceneObject* spikes = nullptr;
        {
            WorldScope s(world);
            spikes = world.Instantiate(scenes::kDuri, Player().Object().Position());
        }
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_NE(spikes, nullptr);
        world.RunFrames(10, kDt);
    }
};

TEST_F(ArenaHudTest, TheArenaStartsWithTheCharactersCountsHealthAndMeleeSelected) {
    Start();
    game::GameSystemOnline& hud = Hud();
    EXPECT_EQ(Counts(0), "10/50");
    EXPECT_EQ(Counts(1), "50/250");
    EXPECT_EQ(hud.Senjata->GambarBelakang[0]->color, hud.Senjata->Warna[1]);
    EXPECT_EQ(hud.TeksDarah->text, "100 / 100");
    EXPECT_FALSE(hud.GambarCrossHair->Object().ActiveSelf());
    EXPECT_FALSE(hud.Ui_Selesai->ActiveSelf());
    EXPECT_EQ(hud.Player.Get(), &Player());
}

TEST_F(ArenaHudTest, EverySinglePlayerGameEndsWithTheDeathStepsNotOnlyTheFirst) {
    int deaths = 0;
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game + 1));
        Start();
        // Added anew in each round because the load replaced the character. The total must be 1
        // and then 2, so a death reported twice fails as well as one not reported.
        Player().OnDead.Add([&deaths] { ++deaths; });
        Die();
        EXPECT_EQ(deaths, game + 1);
        EXPECT_EQ(Player().Object().Tag(), "Untagged");
        EXPECT_TRUE(Hud().Ui_Selesai->ActiveSelf());
    }
}

TEST_F(ArenaHudTest, TheEndPanelsRestartBringsTheCharacterBack) {
    Start();
    {
        // Without some score first, the "0" expected after the restart would prove nothing.
        WorldScope s(world);
        Hud().TambahScore(30);
    }
    Die();
    ASSERT_EQ(Player().Object().Tag(), "Untagged");
    SceneObject* restart = Hud().Ui_Selesai->FindChild("Btn_Restart");
    ASSERT_NE(restart, nullptr);
    {
        WorldScope s(world);
        // Runs the button's listeners directly, as a click would. No frame follows, so the restart
        // must have done its work by the time Invoke returns.
        restart->GetComponent<Button>()->onClick.Invoke();
    }
    EXPECT_EQ(Player().Object().Tag(), "Player");
    EXPECT_EQ(Hud().TeksScore->text, "0");
    EXPECT_EQ(Hud().TeksDarah->text, "100 / 100");
}

}  // namespace
}  // namespace arena::testing
