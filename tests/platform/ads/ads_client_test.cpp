/*
 * Drives the advertising client through whole requests at a fixed frame step and checks what the
 * caller hears back. A rewarded request is answered through a callback on a later world step, so
 * the tests ask first, then step frames until the answer comes or a cap is reached, and then read
 * the answers, the client's state and its counters. The fixture gives each test a fresh world with
 * its own client and shortens the show and answer times, so an advertisement ends within seconds
 * of simulated time. The cases cover outcomes and report orders, refusals while one is up,
 * player-closed advertisements and answers bound to a component's lifetime.
 */
#include "platform/ads/ads_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/core/world.h"

namespace arena::ads {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct AdsTest : ::testing::Test {
    // Must stay above the client reference: members are initialized in declaration order, and that
    // reference comes from a system added to this world.
    World world;
    AdsClient& ads = world.AddSystem<AdsClient>();
    std::vector<bool> answers;
    std::vector<std::int64_t> answerFrames;

    void SetUp() override {
        ads.Initialize();
        // The timing checks below rest on this one second: 60 frames at kDt play an advertisement
        // through, and 30 frames leave it half way.
        ads.SetShowSeconds(1.0);
        ads.SetAnswerSeconds(0.1);
    }
    // The callback captures the fixture, so it can be passed to several requests and all their
    // answers collect in one list, in order of arrival.
    std::function<void(bool)> Recorder() {
        return [this](bool ok) {
            answers.push_back(ok);
            answerFrames.push_back(world.GetTime().frameCount);
        };
    }
    // Steps until `count` answers came, at most 10 s of frames.
    void RunUntilAnswers(std::size_t count) {
        // The cap of 600 frames at 1/60 s keeps a lost answer from hanging the run. The assertion
        // below leaves only this helper, so the calling test goes on after a failure.
        for (int i = 0; i < 600 && answers.size() < count; ++i) world.Step(kDt);
        ASSERT_EQ(answers.size(), count) << "the advertising client never answered";
    }
};

TEST_F(AdsTest, EachOutcomeAnswersOnceOnALaterFrame) {
    struct Case {
        AdOutcome outcome;
        ReportOrder order;
        bool completed;
        bool shows;
    };
    // Both report orders are paired with both outcomes that show, because the answer must not
    // depend on whether the reward or the dismissal is reported first.
    const Case cases[] = {
        {AdOutcome::Completed, ReportOrder::RewardThenDismiss, true, true},
        {AdOutcome::Completed, ReportOrder::DismissThenReward, true, true},
        {AdOutcome::ClosedEarly, ReportOrder::RewardThenDismiss, false, true},
        {AdOutcome::ClosedEarly, ReportOrder::DismissThenReward, false, true},
        {AdOutcome::NotLoaded, ReportOrder::RewardThenDismiss, false, false},
        {AdOutcome::FailedToShow, ReportOrder::DismissThenReward, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome) * 10 + static_cast<int>(c.order));
        answers.clear();
        ads.QueueOutcome(c.outcome);
        ads.SetReportOrder(c.order);
        // Taken before the request, so the measured span also includes the wait for the answer,
        // and the checks on it are therefore lower bounds only.
        double asked = world.GetTime().realtime;
        ads.ShowRewarded(Recorder());
        EXPECT_TRUE(answers.empty()) << "answered inside the call";
        world.Step(kDt);
        EXPECT_EQ(ads.Showing(), c.shows);
        RunUntilAnswers(1);
        EXPECT_EQ(answers[0], c.completed);
        double took = world.GetTime().realtime - asked;
        // A completed one runs its full length; a closed one at least half of it.
        if (c.outcome == AdOutcome::Completed) {
            EXPECT_GE(took, 1.0);
        }
        if (c.outcome == AdOutcome::ClosedEarly) {
            EXPECT_GE(took, 0.5);
        }
        EXPECT_FALSE(ads.Busy());
        // Another second of frames gives a late second report time to arrive; it must not produce
        // a second answer.
        world.RunFrames(60, kDt);
        EXPECT_EQ(answers.size(), 1u) << "answered twice";
    }
    // Only the four cases with shows set to true count; the not-loaded and failed requests leave
    // the counter alone.
    EXPECT_EQ(ads.RewardedShown(), 4);
}

TEST_F(AdsTest, ParsesTheRunnerOptionValues) {
    EXPECT_EQ(ParseAdOutcome("completed"), AdOutcome::Completed);
    EXPECT_EQ(ParseAdOutcome("closed"), AdOutcome::ClosedEarly);
    EXPECT_EQ(ParseAdOutcome("not-loaded"), AdOutcome::NotLoaded);
    EXPECT_EQ(ParseAdOutcome("failed"), AdOutcome::FailedToShow);
    // Matching is case-sensitive, and unknown or empty text gives no value instead of falling back
    // to a default.
    EXPECT_EQ(ParseAdOutcome("Completed"), std::nullopt);
    EXPECT_EQ(ParseAdOutcome(""), std::nullopt);
    EXPECT_EQ(ParseReportOrder("reward-first"), ReportOrder::RewardThenDismiss);
    EXPECT_EQ(ParseReportOrder("dismiss-first"), ReportOrder::DismissThenReward);
    EXPECT_EQ(ParseReportOrder("first"), std::nullopt);
}

TEST_F(AdsTest, PausedGameTimeDoesNotHoldAnAdvertisementUp) {
    // With game time stopped, the answer can only come if the client counts unscaled time; the
    // last check confirms that game time stayed at zero.
    world.SetTimeScale(0.0f);
    ads.ShowRewarded(Recorder());
    RunUntilAnswers(1);
    EXPECT_TRUE(answers[0]);
    EXPECT_EQ(world.GetTime().time, 0.0);
}

TEST_F(AdsTest, ASecondRequestWhileOneShowsIsRefusedAndTheFirstCompletes) {
    // Each flag starts at the opposite of its expected answer, so a callback that does not run
    // cannot pass by accident.
    bool first = false, second = true;
    int firstCalls = 0, secondCalls = 0;
    ads.ShowRewarded([&](bool ok) {
        first = ok;
        ++firstCalls;
    });
    world.Step(kDt);
    ASSERT_TRUE(ads.Showing());
    ads.ShowRewarded([&](bool ok) {
        second = ok;
        ++secondCalls;
    });
    ads.ShowInterstitial();
    for (int i = 0; i < 600 && firstCalls == 0; ++i) world.Step(kDt);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    // Two refusals: the second rewarded request, which still gets its answer of false, and the
    // interstitial, which has no callback.
    EXPECT_EQ(ads.Refused(), 2);
    EXPECT_EQ(ads.RewardedShown(), 1);
    EXPECT_EQ(ads.InterstitialsShown(), 0);
}

TEST_F(AdsTest, InterstitialPlaysOutAndClosesItself) {
    ads.ShowInterstitial();
    world.Step(kDt);
    ASSERT_TRUE(ads.OnScreen());
    EXPECT_EQ(ads.OnScreen()->kind, AdKind::Interstitial);
    for (int i = 0; i < 600 && ads.Busy(); ++i) world.Step(kDt);
    EXPECT_FALSE(ads.Busy());
    EXPECT_EQ(ads.InterstitialsShown(), 1);
    // Free again: the next request shows.
    ads.ShowRewarded(Recorder());
    world.Step(kDt);
    EXPECT_TRUE(ads.Showing());
}

TEST_F(AdsTest, InteractiveAdvertisementWaitsForThePlayersClose) {
    ads.SetInteractive(true);
    for (ReportOrder order : {ReportOrder::RewardThenDismiss, ReportOrder::DismissThenReward}) {
        ads.SetReportOrder(order);
        // Closed during the countdown: not completed.
        answers.clear();
        ads.ShowRewarded(Recorder());
        // Thirty frames are half of the one-second countdown, so about 0.5 s remain; the bound of
        // 0.4 leaves room for a few frames of delay.
        world.RunFrames(30, kDt);
        ASSERT_TRUE(ads.OnScreen());
        EXPECT_GT(ads.OnScreen()->secondsLeft, 0.4);
        EXPECT_FALSE(ads.OnScreen()->rewardEarned);
        ads.Close();
        RunUntilAnswers(1);
        EXPECT_FALSE(answers[0]);

        // Left up past its countdown, it waits; closed then, it is completed.
        answers.clear();
        ads.ShowRewarded(Recorder());
        // Five seconds is five times the show length, long enough to prove that only the player's
        // close ends it.
        world.RunFrames(300, kDt);
        ASSERT_TRUE(ads.OnScreen()) << "an interactive advertisement closed itself";
        EXPECT_EQ(ads.OnScreen()->secondsLeft, 0.0);
        EXPECT_TRUE(ads.OnScreen()->rewardEarned);
        EXPECT_TRUE(answers.empty());
        ads.Close();
        RunUntilAnswers(1);
        EXPECT_TRUE(answers[0]);
    }
}

TEST_F(AdsTest, ACompletionMayAskForTheNextAdvertisement) {
    // The queued outcome serves one request only: the first is answered false, and the one made
    // inside its callback completes. This needs the client to be free again before it calls back,
    // or the nested request would be refused.
    ads.QueueOutcome(AdOutcome::NotLoaded);
    ads.ShowRewarded([&](bool ok) {
        answers.push_back(ok);
        ads.ShowRewarded(Recorder());
    });
    RunUntilAnswers(2);
    EXPECT_FALSE(answers[0]);
    EXPECT_TRUE(answers[1]);
}

struct Listener : Component {
    std::vector<bool> heard;
    void Answer(bool ok) { heard.push_back(ok); }
};

TEST_F(AdsTest, AnAnswerToAComponentReachesItOnlyWhileItLives) {
    auto& kept = world.CreateObject("kept").AddComponent<Listener>();
    auto& gone = world.CreateObject("gone").AddComponent<Listener>();
    ads.ShowRewardedTo(kept, &Listener::Answer);
    world.Step(kDt);
    for (int i = 0; i < 600 && ads.Busy(); ++i) world.Step(kDt);
    ASSERT_EQ(kept.heard, std::vector<bool>{true});

    ads.ShowRewardedTo(gone, &Listener::Answer);
    // Destroyed while its request is pending. The client must still finish and become free, and
    // the answer must not be passed to the other listener.
    world.Destroy(gone.Object());
    world.Step(kDt);
    for (int i = 0; i < 600 && ads.Busy(); ++i) world.Step(kDt);
    EXPECT_FALSE(ads.Busy());
    EXPECT_EQ(kept.heard.size(), 1u);
}

}  // namespace
}  // namespace arena::ads
