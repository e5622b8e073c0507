/*
 * Checks the main menu's controller and the rename screen together, first on a small hand-built
 * scene and then in the real menu scene. Tests change the stored profile or press a handler
 * through Call, step some frames, and read labels, panel, sounds and advertisements. The stored
 * name links the two classes: without one the menu opens the panel and naming is free, with one
 * the panel stays shut and a rename costs an advertisement. A profile meant to be there at start
 * has to be stored before LoadMenu, whose first frame already acts on it.
 */
#include <gtest/gtest.h>

#include "game/ui/canvas_ganti_nama.h"
#include "game/ui/system_main_menu.h"
#include "platform/app/app_services.h"
#include "platform/input/input_system.h"
#include "platform/services/game_services.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "scenes/lobby/lobby_scenes.h"
#include "scenes/menu/main_menu.h"
#include "tests/game/ui/menu_fixture.h"

namespace arena::game::testing {
namespace {

// The menu's controller with its three labels and a name panel that carries the rename screen.
struct MenuTest : MenuFixture {
    SystemMainMenu* menu = nullptr;
    CanvasGantiNama* ganti = nullptr;
    SceneObject* panel = nullptr;
    // The success list already runs once in the menu's first frame, so `berhasil` is 1 after
    // LoadMenu and a real sign-in makes it 2.
    int berhasil = 0, gagal = 0;

    void LoadMenu() {
        Load([this](World& w) {
            SceneObject& o = w.CreateObject("SystemMainMenu");
            menu = &o.AddComponent<SystemMainMenu>();
            menu->TeksDuit = &w.CreateObject("TeksDuit").AddComponent<Text>();
            menu->TeksGem = &w.CreateObject("TeksGem").AddComponent<Text>();
            menu->TeksNamaPlayer = &w.CreateObject("TeksNamaPlayer").AddComponent<Text>();
            // Added before the first frame, so the call made at start is counted as well.
            menu->OnLoginSuccess.Add([this] { ++berhasil; });
            menu->OnLoginFailed.Add([this] { ++gagal; });
            panel = &w.BuildObject("Gui_Nama", [this](SceneObject& p) {
                World& pw = p.GetWorld();
                ganti = &p.AddComponent<CanvasGantiNama>();
                ganti->TeksNama = &pw.CreateObject("TeksNama", &p).AddComponent<Text>();
                ganti->InputNama = &pw.CreateObject("InputNama", &p).AddComponent<InputField>();
                // The order matters: index 0 is the free button and 1 the one for an
                // advertisement, as FreeButton() and AdButton() read them.
                ganti->Tombol = {&pw.CreateObject("Btn_SimpanNama", &p),
                                 &pw.CreateObject("Btn_GantiNamaIklan", &p)};
            });
            // Hidden before the menu's first frame, so a panel found open later was opened by the
            // menu.
            panel->SetActive(false);
            menu->Gui_Nama = panel;
        });
        world.Step(kDt);
    }
    services::GameServices& Services() { return *world.GetSystem<services::GameServices>(); }
    void Type(const std::string& name) { ganti->InputNama->SetText(name); }
    bool FreeButton() { return ganti->Tombol[0]->ActiveSelf(); }
    bool AdButton() { return ganti->Tombol[1]->ActiveSelf(); }
    void SignIn() {
        Call([&] { menu->CheckLogin(); });
        world.Step(kDt);
        // The call at start already accounts for one, so a sum above 1 means that an answer has
        // come. The short run after it leaves time for what follows the sign-in.
        ASSERT_TRUE(StepUntil([&] { return berhasil + gagal > 1 || Services().IsSignedIn(); }));
        Run(0.1f);
    }
};

TEST_F(MenuTest, FreshInstallationShowsZerosAnEmptyNameAndOpensTheNamePanel) {
    LoadMenu();
    EXPECT_EQ(menu->TeksDuit->text, "0");
    EXPECT_EQ(menu->TeksGem->text, "0");
    EXPECT_EQ(menu->TeksNamaPlayer->text, "");
    EXPECT_EQ(berhasil, 1);  // signed-in state from the first frame, without a sign-in
    EXPECT_EQ(gagal, 0);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(ganti->TeksNama->text, "Nama Belum Ada");
    EXPECT_TRUE(FreeButton());
    // Without a stored name only the free button is offered.
    EXPECT_FALSE(AdButton());
    // The client was set up as the menu was created.
    EXPECT_TRUE(Services().Initialized());
    EXPECT_TRUE(Services().Config().savedGames);
    EXPECT_TRUE(Services().DebugLog());
    EXPECT_TRUE(Services().Activated());
    EXPECT_EQ(Services().SignInRequests(), 0);
}

TEST_F(MenuTest, LabelsFollowTheStoreEveryFrame) {
    LoadMenu();
    // The store is written behind the menu's back; one frame is enough for the labels to catch up.
    profile::SetKoin(Store(), 120);
    profile::SetGem(Store(), 4);
    profile::SetSavedNama(Store(), "Sari");
    world.Step(kDt);
    EXPECT_EQ(menu->TeksDuit->text, "120");
    EXPECT_EQ(menu->TeksGem->text, "4");
    EXPECT_EQ(menu->TeksNamaPlayer->text, "Sari");
}

TEST_F(MenuTest, WithAStoredNameThePanelStaysHiddenAtStartAndAfterSignIn) {
    // Stored before loading, because the decision to open the panel falls in the first frame.
    profile::SetSavedNama(Store(), "Budi");
    LoadMenu();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(menu->TeksNamaPlayer->text, "Budi");
    SignIn();
    EXPECT_TRUE(Services().IsSignedIn());
    EXPECT_EQ(berhasil, 2);
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(MenuTest, SuccessfulSignInWithoutANameOpensThePanelAgain) {
    LoadMenu();
    // The start has opened the panel already. It is closed by hand, so finding it open afterwards
    // is the work of the sign-in.
    Call([&] { panel->SetActive(false); });
    SignIn();
    EXPECT_EQ(berhasil, 2);
    EXPECT_TRUE(panel->ActiveSelf());
}

TEST_F(MenuTest, FailedSignInInvokesOnlyTheFailureList) {
    for (auto outcome : {services::SignInOutcome::Cancelled, services::SignInOutcome::Offline}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        // The counters live in the fixture and outlast a reload, so each outcome starts them from
        // zero.
        berhasil = gagal = 0;
        LoadMenu();
        Call([&] { panel->SetActive(false); });
        Services().QueueOutcome(outcome);
        Call([&] { menu->CheckLogin(); });
        EXPECT_EQ(gagal, 0);  // never inside the call
        ASSERT_TRUE(StepUntil([&] { return gagal == 1; }));
        // Half a second more shows that neither list is called a second time; the one success is
        // still that of the start.
        Run(0.5f);
        EXPECT_EQ(berhasil, 1);
        EXPECT_EQ(gagal, 1);
        EXPECT_FALSE(panel->ActiveSelf());
        EXPECT_FALSE(Services().IsSignedIn());
    }
}

TEST_F(MenuTest, SecondPressWhenSignedInOnlyClicks) {
    profile::SetSavedNama(Store(), "Budi");
    LoadMenu();
    SignIn();
    // Requests and sounds are counted before the press, so the checks below see only what this
    // press adds: one click and no new request.
    const int requests = Services().SignInRequests();
    const std::size_t sounds = Sounds().size();
    Call([&] { menu->CheckLogin(); });
    Run(1.0f);
    EXPECT_EQ(Services().SignInRequests(), requests);
    EXPECT_EQ(berhasil, 2);
    EXPECT_EQ(gagal, 0);
    ASSERT_EQ(Sounds().size(), sounds + 1);
    EXPECT_EQ(Sounds().back(), "click");
}

TEST_F(MenuTest, FirstNamingIsFreeAndTheNextOpeningIsARename) {
    LoadMenu();
    Type("  Sari Dewi ");
    Call([&] { ganti->btn_GantiNama(); });
    EXPECT_EQ(Store().GetString("SavedNama"), "  Sari Dewi ");  // stored with its blanks
    EXPECT_EQ(ganti->TeksNama->text, "  Sari Dewi ");
    EXPECT_EQ(ganti->InputNama->GetText(), "");
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(Ads().RewardedShown(), 0);
    EXPECT_EQ(Sounds().back(), "success");
    // The buttons are chosen anew when the panel is enabled, and now a name is stored.
    Call([&] { panel->SetActive(true); });
    EXPECT_FALSE(FreeButton());
    EXPECT_TRUE(AdButton());
    EXPECT_EQ(ganti->TeksNama->text, "  Sari Dewi ");
}

TEST_F(MenuTest, BlankNamesAreRefusedInBothModesWithoutAnAdvertisement) {
    LoadMenu();
    for (const char* blank : {"", " ", "   \t "}) {
        SCOPED_TRACE(std::string("'") + blank + "'");
        Type(blank);
        Call([&] { ganti->btn_GantiNama(); });
        // The key must be missing altogether: a stored blank would count as a write.
        EXPECT_FALSE(Store().HasKey("SavedNama"));
        EXPECT_TRUE(panel->ActiveSelf());
        EXPECT_EQ(Sounds().back(), "failure");
    }
    // Put in the store directly, so that the paid way has an old name to keep.
    profile::SetSavedNama(Store(), "Budi");
    for (const char* blank : {"", "    "}) {
        Type(blank);
        Call([&] { ganti->GantiNamaBayar(); });
        // An advertisement would need frames to come up, so a second passes before the count is
        // read.
        Run(1.0f);
        EXPECT_EQ(Ads().RewardedShown(), 0);
        EXPECT_EQ(profile::SavedNama(Store()), "Budi");
        EXPECT_EQ(Sounds().back(), "failure");
    }
}

TEST_F(MenuTest, PaidRenameStoresOnlyAfterAWatchedAdvertisement) {
    profile::SetSavedNama(Store(), "Budi");
    LoadMenu();
    Call([&] { panel->SetActive(true); });
    ASSERT_TRUE(AdButton());

    // Queued for the first attempt only. The second has no queued outcome and plays through to the
    // reward.
    Ads().QueueOutcome(ads::AdOutcome::ClosedEarly);
    Type("Andi");
    Call([&] { ganti->GantiNamaBayar(); });
    ASSERT_TRUE(StepUntil([&] { return !Ads().Busy(); }));
    world.Step(kDt);
    EXPECT_EQ(profile::SavedNama(Store()), "Budi");
    EXPECT_TRUE(panel->ActiveSelf());
    // The typed name stays in the field after a failed attempt, so the second press needs no new
    // typing.
    EXPECT_EQ(ganti->InputNama->GetText(), "Andi");
    EXPECT_EQ(Sounds().back(), "failure");

    Call([&] { ganti->GantiNamaBayar(); });
    ASSERT_TRUE(StepUntil([&] { return !Ads().Busy(); }));
    world.Step(kDt);
    EXPECT_EQ(profile::SavedNama(Store()), "Andi");
    EXPECT_EQ(ganti->TeksNama->text, "Andi");
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(Sounds().back(), "success");
    // Both showings count, the one closed early included.
    EXPECT_EQ(Ads().RewardedShown(), 2);
}

// A name the room service would refuse as a nickname cannot be typed: the field stops at the
// name's limit and the stored name is what every player is shown.
TEST_F(MenuTest, TheFieldStopsAtTheNameLimit) {
    LoadMenu();
    // LoadMenu adds a plain input field and sets no limit, so the limit comes from the rename
    // screen.
    EXPECT_EQ(ganti->InputNama->characterLimit, profile::kMaxNamaKarakter);
    Type(std::string(40, 'x'));
    EXPECT_EQ(ganti->InputNama->GetText(), std::string(profile::kMaxNamaKarakter, 'x'));
    Call([&] { ganti->btn_GantiNama(); });
    EXPECT_EQ(profile::SavedNama(Store()), std::string(profile::kMaxNamaKarakter, 'x'));
    // The menu's own label reads the store each frame and so needs one step to follow.
    world.Step(kDt);
    EXPECT_EQ(menu->TeksNamaPlayer->text, std::string(profile::kMaxNamaKarakter, 'x'));
}

// The menu's skin choice is stored at once, and the lobby's drop-down starts at it, so the join
// stores the same skin again.
TEST_F(MenuFixture, TheSkinChosenInTheMenuIsTheLobbysChoice) {
    ASSERT_TRUE(world.LoadSceneNow(scenes::kMainMenuScene));
    world.Step(kDt);
    SceneObject* menuDrop = world.Find("DropDownSkin");
    ASSERT_NE(menuDrop, nullptr);
    Call([&] { menuDrop->GetComponent<Dropdown>()->SetValue(2); });
    // No frame is stepped in between: the choice is stored in the call itself.
    EXPECT_EQ(profile::SavedSkin(Store()), 2);
    // Loading the scene again shows that the drop-down takes its value from the store and not from
    // its earlier state.
    ASSERT_TRUE(world.LoadSceneNow(scenes::kMainMenuScene));
    EXPECT_EQ(world.Find("DropDownSkin")->GetComponent<Dropdown>()->Value(), 2);
    ASSERT_TRUE(world.LoadSceneNow(scenes::kLobbyScene));
    EXPECT_EQ(world.Find("DropDownSkin")->GetComponent<Dropdown>()->Value(), 2);
}

TEST_F(MenuFixture, TheMenuSceneOnAFreshProfileOpensTheNamePanel) {
    ASSERT_TRUE(world.LoadSceneNow(scenes::kMainMenuScene));
    world.RunFrames(2, kDt);
    EXPECT_EQ(world.Find("TeksDuit")->GetComponent<Text>()->text, "0");
    EXPECT_EQ(world.Find("TeksGem")->GetComponent<Text>()->text, "0");
    EXPECT_EQ(world.Find("TeksNamaPlayer")->GetComponent<Text>()->text, "");
    ASSERT_NE(world.Find("Gui_Nama"), nullptr);
    EXPECT_NE(world.Find("Btn_SimpanNama"), nullptr);
    // Find giving null is this test's sign that an object is not on show: here the paid button,
    // later the closed panel.
    EXPECT_EQ(world.Find("Btn_GantiNamaIklan"), nullptr);
    // Escape closes the panel first, then quits.
    auto* input = world.GetSystem<InputSystem>();
    // Press and release are fed in separate frames, so each call is one full key press and the
    // second Escape counts as new.
    auto escape = [&] {
        InputFeed down;
        down.KeyDown(Key::Escape);
        input->Push(down);
        world.Step(kDt);
        InputFeed up;
        up.KeyUp(Key::Escape);
        input->Push(up);
        world.Step(kDt);
    };
    auto* app = world.GetSystem<app::AppServices>();
    escape();
    EXPECT_EQ(world.Find("Gui_Nama"), nullptr);
    // The open panel uses up the first Escape; only with it gone does the key ask to quit.
    EXPECT_FALSE(app->QuitRequested());
    escape();
    EXPECT_TRUE(app->QuitRequested());
}

}  // namespace
}  // namespace arena::game::testing
