/*
 * Turns advertisement requests into a small state machine driven by OnPollEvents, which reads real
 * time from the world. Request either puts an advertisement on the single screen or queues a false
 * answer for later. Each poll first delivers the answers that are due, then moves the screen
 * through start, countdown, dismissal and final report. Callbacks run only from a poll, through
 * the answer queue or Finish.
 */
#include "platform/ads/ads_client.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/world.h"

namespace arena::ads {

namespace {
// After a dismissal without a reward, how long a late "reward earned" report may still come.
constexpr double kLateRewardSeconds = 0.25;
}  // namespace

std::optional<AdOutcome> ParseAdOutcome(std::string_view text) {
    if (text == "completed") return AdOutcome::Completed;
    if (text == "closed") return AdOutcome::ClosedEarly;
    if (text == "not-loaded") return AdOutcome::NotLoaded;
    if (text == "failed") return AdOutcome::FailedToShow;
    return std::nullopt;
}

std::optional<ReportOrder> ParseReportOrder(std::string_view text) {
    if (text == "reward-first") return ReportOrder::RewardThenDismiss;
    if (text == "dismiss-first") return ReportOrder::DismissThenReward;
    return std::nullopt;
}

void AdsClient::Initialize() {
    initialized_ = true;
    ++initializeCount_;
}

void AdsClient::ShowInterstitial() {
    Request(AdKind::Interstitial, {});
}

void AdsClient::ShowRewarded(std::function<void(bool completed)> done) {
    Request(AdKind::Rewarded, std::move(done));
}

AdOutcome AdsClient::NextOutcome() {
    if (queued_.empty()) return defaultOutcome_;
    AdOutcome o = queued_.front();
    queued_.pop_front();
    return o;
}

void AdsClient::Request(AdKind kind, std::function<void(bool)> done) {
    if (Busy()) {
        ++refused_;
        answers_.push_back({std::move(done), now_ + answerSeconds_});
        return;
    }
    // Taken only after the busy check, so a refused request leaves the queued outcomes for the
    // next one that is accepted.
    AdOutcome outcome = NextOutcome();
    if (outcome == AdOutcome::NotLoaded || outcome == AdOutcome::FailedToShow) {
        answers_.push_back({std::move(done), now_ + answerSeconds_});
        return;
    }
    screen_ = Screen{};
    screen_.active = true;
    screen_.kind = kind;
    screen_.outcome = outcome;
    screen_.done = std::move(done);
    if (kind == AdKind::Rewarded)
        ++rewarded_;
    else
        ++interstitials_;
}

std::optional<AdOnScreen> AdsClient::OnScreen() const {
    if (!screen_.active || screen_.dismissed) return std::nullopt;
    // Until the first poll sets the start time, the full countdown is reported.
    double elapsed = screen_.startedAt < 0.0 ? 0.0 : now_ - screen_.startedAt;
    return AdOnScreen{screen_.kind, std::max(0.0, showSeconds_ - elapsed), screen_.rewardEarned};
}

void AdsClient::Close() {
    if (screen_.active && !screen_.dismissed) screen_.closeRequested = true;
}

void AdsClient::Finish(bool completed) {
    // The screen is cleared before the callback runs, so the callback can ask for another
    // advertisement without this one counting as busy.
    std::function<void(bool)> done = std::move(screen_.done);
    screen_ = Screen{};
    if (done) done(completed);
}

void AdsClient::OnPollEvents(World& world) {
    now_ = world.GetTime().realtime;

    // Refusals and failures, oldest first; a callback may ask again.
    if (!answers_.empty()) {
        // Due answers leave the queue before any callback runs. With a zero delay, a request
        // refused inside a callback is due at once, and it waits for the next poll instead of
        // extending this loop.
        std::vector<std::function<void(bool)>> due;
        while (!answers_.empty() && answers_.front().at <= now_) {
            due.push_back(std::move(answers_.front().done));
            answers_.pop_front();
        }
        for (auto& done : due)
            if (done) done(false);
    }

    Screen& s = screen_;
    if (!s.active) return;
    if (s.startedAt < 0.0) s.startedAt = now_;
    double elapsed = now_ - s.startedAt;

    if (!s.dismissed) {
        bool earnedBefore = s.rewardEarned;
        // Checked before the reward below: with a 0.5 second show, a first poll past the halfway
        // point at 0.25 or even 0.6 requests the close first, so no reward is earned.
        if (!interactive_ && s.outcome == AdOutcome::ClosedEarly && elapsed >= showSeconds_ * 0.5)
            s.closeRequested = true;
        if (!s.closeRequested && elapsed >= showSeconds_) {
            s.rewardEarned = true;
            if (order_ == ReportOrder::RewardThenDismiss) s.rewardSent = true;
        }
        // A scripted one closes itself once played out; with the reward reported first, the
        // dismissal comes a frame later.
        bool autoClose = !interactive_ && s.outcome == AdOutcome::Completed && s.rewardEarned &&
                         (order_ == ReportOrder::DismissThenReward || earnedBefore);
        if (s.closeRequested || autoClose) {
            s.dismissed = true;
            s.dismissedAt = now_;
            if (s.kind == AdKind::Interstitial) Finish(false);
            return;  // reports come on later frames
        }
        return;
    }

    if (s.rewardEarned && !s.rewardSent) {
        s.rewardSent = true;  // the reward reported after the dismissal
    }
    // A dismissal at 10.0 without a reward is answered false on the first poll at 10.25 or later,
    // and new requests are refused until then.
    if (s.rewardSent)
        Finish(true);
    else if (!s.rewardEarned && now_ - s.dismissedAt >= kLateRewardSeconds)
        Finish(false);
}

}  // namespace arena::ads
