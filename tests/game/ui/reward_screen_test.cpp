/*
 * Plays the arena to the player's death and checks the reward screen: what a score earns, how the
 * coins are shown, claimed or doubled, and what the screen covers while it is up. Start loads the
 * arena, EndGame adds the score and kills the player on a hazard, and Press fires a button of the
 * screen. Coins, best score and settings sit in the profile store, which outlives the scene loads
 * of a test, so results are read there and settings are written before the next Start. Pausing and
 * the touch layout are tested in the same arena.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/arena/game_system_online.h"
#include "game/player/player_control.h"
#include "game/ui/canvas_selesai.h"
#include "game/ui/menu_jeda.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "scenes/arena/game_online.h"
#include "scenes/arena/pickups.h"
#include "scenes/menu/main_menu.h"
#include "tests/game/ui/menu_fixture.h"

namespace arena::game::testing {
namespace {

// Only full hundreds count: 250 holds two, so 20 coins, and 999 holds nine, so 90.
TEST(RewardFormula, TenCoinsForEveryFullHundredAndTwoDigitsAtLeast) {
    const struct {
        int score;
        float coins;
    } table[] = {{0, 0}, {99, 0}, {100, 10}, {250, 20}, {999, 90}, {1000, 100}};
    for (const auto& row : table) EXPECT_EQ(HitungKoin(row.score), row.coins) << row.score;
    // The display rounds to the nearest whole coin with halves going up, 0.4 to 00 and 0.5 to 01,
    // then pads to two digits; longer numbers keep all their digits.
    const struct {
        float value;
        const char* text;
    } shown[] = {{0.0f, "00"},  {0.4f, "00"},    {0.5f, "01"},     {7.4f, "07"},
                 {19.6f, "20"}, {100.0f, "100"}, {1234.2f, "1234"}};
    for (const auto& row : shown) EXPECT_EQ(FormatKoin(row.value), row.text) << row.value;
}

// The whole online arena in single-player play, as the menu opens it.
struct RewardTest : MenuFixture {
    void Start() {
        ASSERT_TRUE(world.LoadSceneNow(scenes::kGameOnlineScene));
        world.RunFrames(3, kDt);
    }
    // A scene load replaces the object behind this reference, so the tests call Hud() again after
    // each load instead of keeping the result.
    GameSystemOnline& Hud() {
        WorldScope s(world);
        return *GameSystemOnline::instance.Get();
    }
    PlayerControl& Player() { return *world.FindObjectOfType<PlayerControl>(); }
    CanvasSelesai& Screen() { return *Hud().Ui_Selesai->GetComponent<CanvasSelesai>(); }
    Text& Label(const char* name) {
        return *Hud().Ui_Selesai->FindChild(name)->GetComponent<Text>();
    }
    // Ends a game of `score` points on a hazard.
    void EndGame(int score) {
        // The score has to be in before the player dies, because the reward is worked out from it.
        Call([&] { Hud().TambahScore(score); });
        // With one hit point left, the hazard spawned on the player's own position ends the game
        // on its first hit.
        Player().HP = 1;
        Call([&] { world.Instantiate(scenes::kDuri, Player().Object().Position()); });
        ASSERT_TRUE(StepUntil([&] { return Hud().Ui_Selesai->ActiveSelf(); }, 1.0f));
        // One more frame after the panel turns active, before a caller reads its labels.
        world.Step(kDt);
    }
    // Fires the click event directly, with no touch and no raycast, so it says nothing about
    // whether the button can be reached on screen; the raycast test covers that.
    void Press(const char* button) {
        SceneObject* b = Hud().Ui_Selesai->FindChild(button);
        ASSERT_NE(b, nullptr) << button;
        Call([&] { b->GetComponent<Button>()->onClick.Invoke(); });
    }
    void ClearSounds() { world.GetSystem<audio::AudioSystem>()->GetMixer().ClearRecord(); }
    bool Played(const char* name) {
        std::vector<std::string> s = Sounds();
        return std::find(s.begin(), s.end(), name) != s.end();
    }
};

TEST_F(RewardTest, TheRewardCountsUpFromZeroToTheTableValue) {
    const struct {
        int score;
        const char* shown;
    } table[] = {{99, "00"}, {250, "20"}, {999, "90"}, {1000, "100"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.score);
        // Every row loads the arena again, so the count starts from zero each time.
        Start();
        EndGame(row.score);
        EXPECT_EQ(Screen().DapatKoin, HitungKoin(row.score));
        EXPECT_EQ(Label("Teks_Score").text, std::to_string(row.score));
        // Each frame closes 5 % of the gap: the labels climb and never pass the reward.
        int last = -1;
        // 240 frames are four seconds. At 5 % a frame about 0.0005 % of the gap is left by then,
        // far less than half a coin even for 100, so the rounded label has reached its final
        // value.
        for (int f = 0; f < 240; ++f) {
            const int shown = std::stoi(Label("Teks_Koin_Bonus").text);
            EXPECT_GE(shown, last);
            EXPECT_LE(shown, static_cast<int>(HitungKoin(row.score)));
            last = shown;
            world.Step(kDt);
        }
        EXPECT_EQ(Label("Teks_Koin_Bonus").text, row.shown);
        // The label on the double button shows the plain reward, not twice it: a score of 250
        // reads 20 in both places.
        SceneObject* dobel = Hud().Ui_Selesai->FindChild("Btn_Double");
        EXPECT_EQ(dobel->FindChild("Teks_Koin_Double")->GetComponent<Text>()->text, row.shown);
    }
}

TEST_F(RewardTest, ClaimPaysOnceAndGoesBackToTheMenu) {
    profile::SetKoin(Store(), 5);
    Start();
    EndGame(250);
    // The three claims run with no frame between them, so the guard has to work inside the first
    // call and not wait for the scene change. The expected total is 5 + 20 = 25.
    Call([&] {
        Screen().Claim(false);
        Screen().Claim(false);  // a second press used to pay again
        Screen().Claim(true);
    });
    EXPECT_EQ(profile::Koin(Store()), 25);
    EXPECT_EQ(Hud().TeksCoin->text, "25");
    Press("Btn_Claim");
    EXPECT_EQ(profile::Koin(Store()), 25);
    // The way back to the menu takes some frames; the coins are read again after it, to catch a
    // payment made during the change.
    ASSERT_TRUE(StepUntil([&] { return world.SceneName() == scenes::kMainMenuScene; }, 2.0f));
    EXPECT_EQ(profile::Koin(Store()), 25);
}

TEST_F(RewardTest, ClaimButtonPaysTheRewardOnItsOwn) {
    Start();
    EndGame(330);
    Press("Btn_Claim");
    EXPECT_EQ(profile::Koin(Store()), 30);
}

TEST_F(RewardTest, DoublingAfterAWatchedAdvertisementPaysTwiceAndReloadsTheArena) {
    profile::SetKoin(Store(), 1);
    Start();
    EndGame(250);
    // The arena reloads into a scene of the same name, so the id of the display's object is what
    // tells the new one from the old.
    const std::uint64_t before = Hud().Object().Id();
    ClearSounds();
    Press("Btn_Double");
    EXPECT_EQ(profile::Koin(Store()), 1);  // nothing inside the call
    ASSERT_TRUE(StepUntil([&] { return profile::Koin(Store()) != 1; }));
    // 1 coin held plus 2 × 20 for the score of 250.
    EXPECT_EQ(profile::Koin(Store()), 41);  // 20 doubled, written at once
    // Only the success sound: the failure sound used to follow it as well.
    EXPECT_TRUE(Played("success"));
    EXPECT_FALSE(Played("failure"));
    ASSERT_TRUE(StepUntil([&] { return Hud().Object().Id() != before; }, 2.0f));
    EXPECT_EQ(world.SceneName(), scenes::kGameOnlineScene);
    world.RunFrames(3, kDt);
    EXPECT_FALSE(Hud().Ui_Selesai->ActiveSelf());
    // The new arena shows the stored total, so the payment survived the reload.
    EXPECT_EQ(Hud().TeksCoin->text, "41");
}

TEST_F(RewardTest, AnAdvertisementNotWatchedPaysNothingAndKeepsTheScreenOpen) {
    Start();
    EndGame(250);
    ClearSounds();
    // Queued before the press, so that the advertisement this press asks for ends this way.
    Ads().QueueOutcome(ads::AdOutcome::ClosedEarly);
    Press("Btn_Double");
    // The failure sound marks the moment the outcome was handled; the second that follows gives a
    // late payment or scene change time to show.
    ASSERT_TRUE(StepUntil([&] { return Played("failure"); }));
    Run(1.0f);
    EXPECT_EQ(profile::Koin(Store()), 0);
    EXPECT_TRUE(Hud().Ui_Selesai->ActiveSelf());
    EXPECT_FALSE(Played("success"));
    EXPECT_EQ(world.SceneName(), scenes::kGameOnlineScene);
    // The claim is still there to be had.
    Press("Btn_Claim");
    // The failed doubling did not use up the claim, and the claim pays the single 20.
    EXPECT_EQ(profile::Koin(Store()), 20);
}

TEST_F(RewardTest, TheBestScoreIsKeptAcrossGamesAndModes) {
    // Three games share one store: 400 stays below the 500 already held, 500 only equals it, and
    // 640 replaces it.
    profile::SetScore(Store(), 500);  // a tap-arena best
    Start();
    EndGame(400);
    EXPECT_EQ(profile::Score(Store()), 500);
    EXPECT_EQ(Label("Teks_Highscore").text, "500");
    Start();
    EndGame(500);
    EXPECT_EQ(profile::Score(Store()), 500);
    Start();
    EndGame(640);
    EXPECT_EQ(profile::Score(Store()), 640);
    EXPECT_EQ(Label("Teks_Highscore").text, "640");
}

// The old end panel's restart left the panel over the screen for good, with the display's
// action buttons drawn and pressed through it.
TEST_F(RewardTest, NoButtonUnderTheScreenTakesATouchAndRestartLeavesNoPanel) {
    Start();
    SceneObject* fire = world.Find("Btn_Tembak");
    ASSERT_NE(fire, nullptr);
    auto* ui = world.GetSystem<UiSystem>();
    // The button's middle is taken while nothing covers it. The same point is tested three times:
    // before the panel, under it, and after the restart.
    const Vector2 at = fire->GetComponent<RectTransform>()->ScreenRect().Center();
    EXPECT_EQ(ui->Raycast(world, at), fire->GetComponent<Button>());
    EndGame(120);
    Run(1.0f);  // the buttons have popped in
    PointerTarget* hit = ui->Raycast(world, at);
    ASSERT_NE(hit, nullptr);
    // Either a child of the panel or the panel itself may catch the touch.
    EXPECT_TRUE(hit->Object().IsDescendantOf(*Hud().Ui_Selesai) ||
                &hit->Object() == Hud().Ui_Selesai.Get());
    for (const char* under : {"Btn_Loncat", "Btn_Pakai_Senjata", "Btn_Jeda", "JoystickKiri",
                              "Btn_Melee", "Btn_Senjata0", "TouchField"}) {
        SceneObject* o = world.Find(under);
        ASSERT_NE(o, nullptr) << under;
        PointerTarget* h =
            ui->Raycast(world, o->GetComponent<RectTransform>()->ScreenRect().Center());
        ASSERT_NE(h, nullptr) << under;
        // Any target will do here as long as it lies outside the display's own tree.
        EXPECT_FALSE(h->Object().IsDescendantOf(*world.Find("HUD"))) << under;
    }
    // Drawn after (over) every widget of the display.
    int order = 0, fireAt = -1, screenAt = -1;
    // Objects are visited in the order they are drawn, so the running count gives each one its
    // place and a higher number lies on top.
    ui->VisitDrawOrder(world, [&](SceneObject& o, Canvas&) {
        if (&o == fire) fireAt = order;
        if (&o == Hud().Ui_Selesai.Get()) screenAt = order;
        ++order;
    });
    EXPECT_GT(screenAt, fireAt);

    Press("Btn_Restart");
    // One frame is enough: the restart closes the panel without the wait that the way to the menu
    // needs.
    world.Step(kDt);
    EXPECT_FALSE(Hud().Ui_Selesai->ActiveSelf());
    EXPECT_EQ(Player().Object().Tag(), "Player");
    // The score of 120 would have paid 10 coins if claimed.
    EXPECT_EQ(profile::Koin(Store()), 0);  // a restart pays nothing
    EXPECT_EQ(ui->Raycast(world, at), fire->GetComponent<Button>());
}

TEST_F(RewardTest, PauseStopsTheGameAndBackKeyResumesOrLeaves) {
    Start();
    auto* input = world.GetSystem<InputSystem>();
    // Down and up go in as separate feeds with a frame after each, so each call is one complete
    // press and the next one counts as new.
    auto escape = [&] {
        InputFeed feed;
        feed.KeyDown(Key::Escape);
        input->Push(feed);
        world.Step(kDt);
        InputFeed up;
        up.KeyUp(Key::Escape);
        input->Push(up);
        world.Step(kDt);
    };
    SceneObject* pause = world.Find("CanvasJeda")->FindChild("Ui_Jeda");
    ASSERT_NE(pause, nullptr);
    escape();
    EXPECT_TRUE(pause->ActiveSelf());
    EXPECT_EQ(world.TimeScale(), 0.0f);
    // This press arrives while the time scale is 0, so the back key must not depend on scaled
    // time.
    escape();
    EXPECT_FALSE(pause->ActiveSelf());
    EXPECT_EQ(world.TimeScale(), 1.0f);
    // With the reward screen up the back key changes nothing.
    EndGame(10);
    escape();
    EXPECT_FALSE(pause->ActiveSelf());
    EXPECT_TRUE(Hud().Ui_Selesai->ActiveSelf());
    Press("Btn_Restart");
    // Quit to the menu from a pause: the transition runs although game time stands still.
    Call([&] { world.FindObjectOfType<MenuJeda>()->Btn_Jeda(); });
    EXPECT_EQ(world.TimeScale(), 0.0f);
    Call([&] { world.FindObjectOfType<MenuJeda>()->Btn_KeMenu(); });
    ASSERT_TRUE(StepUntil([&] { return world.SceneName() == scenes::kMainMenuScene; }, 2.0f));
    // The time scale belongs to the world and not to the scene: left at 0, it would hold timed
    // routines in the menu too.
    EXPECT_EQ(world.TimeScale(), 1.0f);
}

// The settings' touch layout: bigger, fainter and mirrored for the left hand.
TEST_F(RewardTest, TheTouchLayoutFollowsTheSettings) {
    Start();
    auto rectOf = [&](const char* name) {
        return world.Find(name)->GetComponent<RectTransform>()->ScreenRect();
    };
    // Position, size and opacity under the default settings, the base for both later loads.
    const Rect fire = rectOf("Btn_Tembak");
    const Rect stick = rectOf("JoystickKiri");
    const float alpha = world.Find("Btn_Tembak")->GetComponent<Image>()->color.a;
    settings::SetTouchSize(Store(), 1.5f);
    settings::SetTouchOpacity(Store(), 0.5f);
    // The layout is compared after a fresh load, with the new settings already in the store.
    Start();
    EXPECT_NEAR(rectOf("Btn_Tembak").width, fire.width * 1.5f, 1.0f);
    EXPECT_NEAR(world.Find("Btn_Tembak")->GetComponent<Image>()->color.a, alpha * 0.5f, 1e-4f);
    // Size and opacity go back to 1, so the third layout differs from the first only by the
    // mirroring.
    settings::SetTouchSize(Store(), 1.0f);
    settings::SetTouchOpacity(Store(), 1.0f);
    settings::SetLeftHanded(Store(), true);
    Start();
    const Rect fire2 = rectOf("Btn_Tembak");
    const Rect stick2 = rectOf("JoystickKiri");
    // Mirroring turns a middle at x into width - x: on a screen 1000 wide, 850 becomes 150.
    const float width = world.GetSystem<InputSystem>()->ScreenWidth();
    // Mirrored: the fire button's middle where the stick side was, and the other way round.
    EXPECT_NEAR(fire2.Center().x, width - fire.Center().x, 2.0f);
    EXPECT_NEAR(stick2.Center().x, width - stick.Center().x, 2.0f);
    EXPECT_LT(fire2.Center().x, width / 2);
    EXPECT_GT(stick2.Center().x, width / 2);
    // The touch field changes sides together with the fire button.
    EXPECT_LT(rectOf("TouchField").Center().x, width / 2);
}

}  // namespace
}  // namespace arena::game::testing
