/*
 * Tests UI_Control: scene moves behind a transition overlay, coins for a watched advertisement,
 * the time scale, the online switch, links and quitting. Each test loads a scene with two such
 * controls, the overlay with its animator and a plain holder, calls methods on them inside Call,
 * and steps the world where the effect needs frames. `overlay` and `buttons` are set anew whenever
 * that scene is built and must not be used once another scene has replaced it. Many checks compare
 * the whole list of sounds, so an extra sound fails them as a missing one does.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game/common/room_path.h"
#include "game/ui/ui_control.h"
#include "platform/anim/animator.h"
#include "platform/app/app_services.h"
#include "platform/net/engine/network_system.h"
#include "scenes/ui/transition.h"
#include "tests/game/ui/menu_fixture.h"

namespace arena::game::testing {
namespace {

struct UiControlTest : MenuFixture {
    UI_Control* overlay = nullptr;
    UI_Control* buttons = nullptr;
    std::vector<std::string> enables;

    void SetUp() override {
        // The base goes first: it sets up the world's facilities, which the second scene's sound
        // bank is built on. That scene has no overlay of its own.
        MenuFixture::SetUp();
        world.RegisterScene("Tujuan", [](World& w) { scenes::BuildSoundBank(w); });
    }
    // The scene with an inactive transition overlay and a plain button holder.
    void LoadWithOverlay(bool aktif = false) {
        // The builder is kept and runs again when the scene reloads, which points both members at
        // the new objects. `aktif` is captured by value because it is read long after this
        // function has returned.
        Load([this, aktif](World& w) {
            overlay = &scenes::BuildTransisi(w, aktif);
            buttons = &w.CreateObject("Tombol").AddComponent<UI_Control>();
        });
    }
    Animator* Anim() { return overlay->GetComponent<Animator>(); }
};

TEST_F(UiControlTest, MoveActivatesTheOverlayRunsItsEnableListThenCoversAndLoads) {
    LoadWithOverlay();
    ASSERT_FALSE(overlay->Object().ActiveSelf());
    std::string stateAtEnable = "?";
    overlay->OnEnables.Add([&] { stateAtEnable = Anim()->CurrentStateName(); });
    Call([&] { overlay->Btn_Pindah("Tujuan"); });
    EXPECT_TRUE(overlay->Object().ActiveSelf());
    EXPECT_EQ(stateAtEnable, "idle");  // the list ran before "end" started
    EXPECT_EQ(Anim()->CurrentStateName(), "end");
    EXPECT_EQ(UI_Control::Scene_Name.In(world), "Tujuan");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"click"});
    // The call only starts the cover; the old scene stays until the animation has run.
    EXPECT_EQ(world.SceneName(), "Uji");
    ASSERT_TRUE(StepUntil([&] { return world.SceneName() == "Tujuan"; }, 2.0f));
    EXPECT_EQ(UI_Control::Scene_Name.In(world), "Tujuan");  // kept across the load
}

TEST_F(UiControlTest, RestartOnAnInactiveOverlayPlaysNoAnimationAndLoadsNothing) {
    LoadWithOverlay();
    Call([&] { overlay->Btn_Restart(); });
    // The target name is written and the click is heard although the overlay is inactive; only the
    // animation and the load that follows it are missing.
    EXPECT_EQ(UI_Control::Scene_Name.In(world), "Uji");
    Run(2.0f);
    EXPECT_FALSE(overlay->Object().ActiveSelf());
    EXPECT_FALSE(world.ScenePending());
    EXPECT_EQ(Sounds(), std::vector<std::string>{"click"});

    // On an active overlay it reloads the scene it is in.
    LoadWithOverlay(true);
    // A reload keeps the scene name, so a different overlay object is the sign that it happened.
    // The old pointer is only compared, never followed.
    SceneObject* before = &overlay->Object();
    Call([&] { overlay->Btn_Restart(); });
    ASSERT_TRUE(StepUntil([&] { return world.Find("Transisi") != before; }, 2.0f));
    EXPECT_EQ(world.SceneName(), "Uji");
}

TEST_F(UiControlTest, SavedSceneIsLoadedAgainFromAnotherScene) {
    LoadWithOverlay();
    Call([&] { buttons->SaveSceneName(); });
    EXPECT_EQ(UI_Control::SaveScene.In(world), "Uji");
    ASSERT_TRUE(world.LoadSceneNow("Tujuan"));
    // A later scene's overlay goes back.
    UI_Control* back = nullptr;
    // The first overlay went away with its scene, so this one is built in the scene now loaded.
    Call([&] { back = &scenes::BuildTransisi(world, false); });
    Call([&] { back->Btn_Pindah_SaveScene(); });
    ASSERT_TRUE(StepUntil([&] { return world.SceneName() == "Uji"; }, 2.0f));
}

// With nothing remembered the overlay used to cover the screen and load "": it stays now.
TEST_F(UiControlTest, SavedSceneMoveWithNothingSavedStaysAndPlaysTheFailure) {
    LoadWithOverlay();
    Call([&] { overlay->Btn_Pindah_SaveScene(); });
    EXPECT_FALSE(overlay->Object().ActiveSelf());
    Run(2.0f);
    EXPECT_EQ(world.SceneName(), "Uji");
    EXPECT_FALSE(world.ScenePending());
    // The failure sound comes alone, without the click that the other moves make.
    EXPECT_EQ(Sounds(), std::vector<std::string>{"failure"});
}

TEST_F(UiControlTest, TheLastOfTwoFreeCoinRequestsIsPaidOnce) {
    LoadWithOverlay();
    profile::SetKoin(Store(), 7);
    Call([&] {
        // The first request gets the advertisement and the second is refused while it is busy, yet
        // the second has already replaced the amount to pay: 7 + 10 = 17, not 7 + 5.
        buttons->IklanGratisDuit(5);
        buttons->IklanGratisDuit(10);
    });
    // Nothing arrives inside the calls.
    EXPECT_EQ(profile::Koin(Store()), 7);
    ASSERT_TRUE(StepUntil([&] { return !Ads().Busy(); }));
    // One more frame once the client is free, before the coins and sounds are read.
    world.Step(kDt);
    EXPECT_EQ(profile::Koin(Store()), 17);
    EXPECT_EQ(Ads().RewardedShown(), 1);
    EXPECT_EQ(Ads().Refused(), 1);
    // The refused second request is a failure; the shown one pays.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"click", "click", "failure", "success"}));
}

TEST_F(UiControlTest, FreeCoinsAreNotPaidForAnAdvertisementThatWasNotWatched) {
    for (ads::AdOutcome outcome :
         {ads::AdOutcome::ClosedEarly, ads::AdOutcome::NotLoaded, ads::AdOutcome::FailedToShow}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        LoadWithOverlay();
        profile::SetKoin(Store(), 3);
        Ads().QueueOutcome(outcome);
        // The sound record keeps growing from row to row in the same world, so each row counts
        // from here: one click and one failure.
        const std::size_t before = Sounds().size();
        Call([&] { buttons->IklanGratisDuit(50); });
        ASSERT_TRUE(StepUntil([&] { return !Ads().Busy(); }));
        world.Step(kDt);
        EXPECT_EQ(profile::Koin(Store()), 3);
        std::vector<std::string> s = Sounds();
        ASSERT_EQ(s.size(), before + 2);
        EXPECT_EQ(s.back(), "failure");
    }
}

TEST_F(UiControlTest, FreeCoinsStopAtTheIntegerRange) {
    LoadWithOverlay();
    // Only 10 coins fit below the limit; adding 50 would overflow the int, so the sum stops at
    // INT_MAX.
    profile::SetKoin(Store(), INT_MAX - 10);
    Call([&] { buttons->IklanGratisDuit(50); });
    ASSERT_TRUE(StepUntil([&] { return !Ads().Busy(); }));
    world.Step(kDt);
    EXPECT_EQ(profile::Koin(Store()), INT_MAX);
}

TEST_F(UiControlTest, TimeScaleZeroHoldsTimedRoutinesAndOneLetsThemGo) {
    LoadWithOverlay();
    int steps = 0;
    Call([&] {
        // The counter comes in as a parameter and not as a capture: a coroutine keeps its
        // parameters in its own frame, while captures would die with the temporary lambda before
        // the wait is over.
        buttons->StartRoutine([](int& n) -> Routine {
            co_await Seconds(0.5);
            ++n;
        }(steps));
        // Set in the same call that starts the routine, so none of the half second has passed when
        // time stops.
        buttons->SetTime(0.0f);
    });
    Run(2.0f);
    EXPECT_EQ(steps, 0);
    Call([&] { buttons->SetTime(1.0f); });
    // A little more than the half second the routine waits for.
    Run(0.6f);
    EXPECT_EQ(steps, 1);
}

TEST_F(UiControlTest, OnlineSwitchSetsBothTheLayerAndTheArenaMode) {
    LoadWithOverlay();
    auto* net = world.GetSystem<net::NetworkSystem>();
    // The argument means online and both flags mean offline, so false has to turn both on. If only
    // one changed, the arena and the network layer would disagree.
    Call([&] { buttons->SetOnlineSystem(false); });
    EXPECT_TRUE(net->OfflineMode());
    EXPECT_TRUE(RoomPath::Offline.In(world));
    Call([&] { buttons->SetOnlineSystem(true); });
    EXPECT_FALSE(net->OfflineMode());
    EXPECT_FALSE(RoomPath::Offline.In(world));
}

TEST_F(UiControlTest, RateOpensTheStorePageAndQuitOnlyQuitsOnAPhone) {
    LoadWithOverlay();
    auto* app = world.GetSystem<app::AppServices>();
    Call([&] {
        buttons->Btn_Rate();
        buttons->Btn_Url("https://example.org/berita");
        buttons->Btn_Url("file:///etc/passwd");
    });
    // Three presses open two pages: the file address is dropped, though its click is still heard.
    ASSERT_EQ(app->OpenedUrls().size(), 2u);
    EXPECT_EQ(app->OpenedUrls()[0], buttons->Url());
    EXPECT_NE(buttons->Url().find("?id="), std::string::npos);
    EXPECT_EQ(app->OpenedUrls()[1], "https://example.org/berita");

    // The platform is set by hand, so one test can take both branches: Linux clicks and stays,
    // Android asks to quit.
    app->SetPlatform(app::Platform::Linux);
    Call([&] { buttons->Btn_ExitGame(); });
    EXPECT_FALSE(app->QuitRequested());
    app->SetPlatform(app::Platform::Android);
    Call([&] { buttons->Btn_ExitGame(); });
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"click", "click", "click", "click", "click"}));
}

TEST_F(UiControlTest, CloseHidesAndEnableListsFollowTheObject) {
    LoadWithOverlay();
    int on = 0, off = 0;
    // The holder is already active when the listeners are added, so both counts start at 0 and see
    // only the later changes.
    buttons->OnEnables.Add([&] { ++on; });
    buttons->OnDisables.Add([&] { ++off; });
    Call([&] { buttons->close(); });
    EXPECT_FALSE(buttons->Object().ActiveSelf());
    EXPECT_EQ(off, 1);
    Call([&] { buttons->Object().SetActive(true); });
    EXPECT_EQ(on, 1);
    Call([&] {
        buttons->CustomSuara(4);
        buttons->Destroyed();
    });
    // The object is looked for after a full frame, which gives the removal time to take effect.
    world.Step(kDt);
    EXPECT_EQ(world.Find("Tombol"), nullptr);
    // Closing gives the click, CustomSuara(4) gives the jump with no click beside it, and
    // Destroyed is silent.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"click", "jump"}));
}

}  // namespace
}  // namespace arena::game::testing
