/*
 * Exercises the sign-in flow of the game-services client by stepping a world frame by frame. The
 * fixture sets the client up and collects the callbacks' answers in one list, while the tests
 * choose the outcome a sign-in will have. Answers are expected on a later frame and not inside the
 * call that asked, so a test starts a sign-in, runs frames until the list has grown, and then
 * checks the session, the log or the number of dialogues.
 */
#include "platform/services/game_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/world.h"

namespace arena::services {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct GameServicesTest : ::testing::Test {
    World world;
    GameServices& services = world.AddSystem<GameServices>();
    std::vector<bool> answers;

    void SetUp() override {
        services.Initialize(GameServicesConfigBuilder().EnableSavedGames().Build());
        services.Activate();
        services.SetDebugLog(true);
    }
    std::function<void(bool)> Recorder() {
        return [this](bool ok) { answers.push_back(ok); };
    }
    // count is the total held in answers, not the number of new ones. The 600 steps are ten
    // seconds of game time at kDt, so a client that stays silent fails the test instead of hanging
    // it.
    void RunUntilAnswers(std::size_t count) {
        for (int i = 0; i < 600 && answers.size() < count; ++i) world.Step(kDt);
        ASSERT_EQ(answers.size(), count) << "the game-services client never answered";
    }
};

TEST_F(GameServicesTest, SetUpKeepsSavedGamesAndTheDebugLog) {
    EXPECT_TRUE(services.Config().savedGames);
    EXPECT_TRUE(services.Activated());
    EXPECT_TRUE(services.DebugLog());
    EXPECT_FALSE(services.IsSignedIn());
    EXPECT_FALSE(GameServicesConfigBuilder().Build().savedGames);
}

TEST_F(GameServicesTest, EachOutcomeAnswersOnceOnALaterFrame) {
    struct Case {
        SignInOutcome outcome;
        bool success;
        const char* line;
    };
    // Success has to come last: once signed in, a further sign-in succeeds without a dialogue, and
    // three dialogues are expected in the end.
    const Case cases[] = {
        {SignInOutcome::Cancelled, false, "Game services: sign-in cancelled"},
        {SignInOutcome::Offline, false, "Game services: sign-in failed, no connection"},
        {SignInOutcome::Success, true, "Game services: signed in as Local player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        answers.clear();
        services.QueueOutcome(c.outcome);
        services.SignIn(Recorder());
        EXPECT_TRUE(answers.empty()) << "answered inside the call";
        RunUntilAnswers(1);
        EXPECT_EQ(answers[0], c.success);
        EXPECT_EQ(services.IsSignedIn(), c.success);
        EXPECT_TRUE(world.GetLog().Has(c.line));
        // Another second of frames would expose a callback that is called twice.
        world.RunFrames(60, kDt);
        EXPECT_EQ(answers.size(), 1u);
    }
    EXPECT_EQ(services.SignInDialogues(), 3);
}

TEST_F(GameServicesTest, AlreadySignedInSucceedsWithoutAskingThePlayer) {
    services.SignIn(Recorder());
    RunUntilAnswers(1);
    ASSERT_TRUE(services.IsSignedIn());
    // With Cancelled as the default, a second success can come from the existing session alone.
    services.SetDefaultOutcome(SignInOutcome::Cancelled);
    services.SignIn(Recorder());
    RunUntilAnswers(2);
    EXPECT_TRUE(answers[1]);
    EXPECT_EQ(services.SignInDialogues(), 1);
    EXPECT_EQ(services.SignInRequests(), 2);
}

TEST_F(GameServicesTest, SignInsAskedDuringOneShareItsAnswer) {
    services.QueueOutcome(SignInOutcome::Offline);
    services.SignIn(Recorder());
    // One frame passes while the first sign-in is still pending, so the second joins it and both
    // get the single queued Offline.
    world.Step(kDt);
    services.SignIn(Recorder());
    RunUntilAnswers(2);
    EXPECT_FALSE(answers[0]);
    EXPECT_FALSE(answers[1]);
    EXPECT_EQ(services.SignInDialogues(), 1);
    // The next one asks the player again, with the default outcome.
    services.SignIn(Recorder());
    RunUntilAnswers(3);
    EXPECT_TRUE(answers[2]);
}

TEST_F(GameServicesTest, AClientNeverActivatedFailsEverySignIn) {
    World other;
    auto& fresh = other.AddSystem<GameServices>();
    fresh.Activate();  // without Initialize
    // Starts as true so that the false expected below must have come from the callback.
    bool answer = true;
    int calls = 0;
    fresh.SignIn([&](bool ok) {
        answer = ok;
        ++calls;
    });
    for (int i = 0; i < 600 && calls == 0; ++i) other.Step(kDt);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(fresh.IsSignedIn());
}

TEST_F(GameServicesTest, InteractiveSignInWaitsForThePlayersAnswer) {
    services.SetInteractive(true);
    // Refusal goes first because an accepted sign-in leaves a session, after which no dialogue
    // would open.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        answers.clear();
        services.SignIn(Recorder());
        world.RunFrames(300, kDt);
        EXPECT_TRUE(services.DialogueOpen());
        EXPECT_TRUE(answers.empty()) << "answered without the player";
        services.AnswerDialogue(accept);
        EXPECT_TRUE(answers.empty()) << "answered inside the call";
        RunUntilAnswers(1);
        EXPECT_EQ(answers[0], accept);
        EXPECT_FALSE(services.DialogueOpen());
        EXPECT_EQ(services.IsSignedIn(), accept);
    }
    // No connection: no dialogue, a failure all the same.
    services.SignOut();
    // The loop ended signed in; without the sign-out a new request would succeed from that session
    // and the Offline outcome would go untested.
    answers.clear();
    services.QueueOutcome(SignInOutcome::Offline);
    services.SignIn(Recorder());
    EXPECT_FALSE(services.DialogueOpen());
    RunUntilAnswers(1);
    EXPECT_FALSE(answers[0]);
}

TEST_F(GameServicesTest, AKeptSessionIsSignedInFromActivationWithoutADialogue) {
    World other;
    auto& kept = other.AddSystem<GameServices>();
    // Must be set before Activate: the session is expected as soon as Activate returns, with no
    // frame stepped.
    kept.SetDefaultOutcome(SignInOutcome::AlreadySignedIn);
    kept.SetInteractive(true);
    EXPECT_FALSE(kept.IsSignedIn());
    kept.Initialize(GameServicesConfigBuilder().EnableSavedGames().Build());
    kept.Activate();
    EXPECT_TRUE(kept.IsSignedIn());

    // For one sign-in only: success with no dialogue, even in the window.
    services.SetInteractive(true);
    services.QueueOutcome(SignInOutcome::AlreadySignedIn);
    services.SignIn(Recorder());
    EXPECT_FALSE(services.DialogueOpen());
    RunUntilAnswers(1);
    EXPECT_TRUE(answers[0]);
    EXPECT_EQ(services.SignInDialogues(), 0);
}

TEST_F(GameServicesTest, ParsesTheRunnerOptionValues) {
    EXPECT_EQ(ParseSignInOutcome("success"), SignInOutcome::Success);
    EXPECT_EQ(ParseSignInOutcome("cancelled"), SignInOutcome::Cancelled);
    EXPECT_EQ(ParseSignInOutcome("offline"), SignInOutcome::Offline);
    EXPECT_EQ(ParseSignInOutcome("already-signed-in"), SignInOutcome::AlreadySignedIn);
    EXPECT_EQ(ParseSignInOutcome("ok"), std::nullopt);
}

}  // namespace
}  // namespace arena::services
