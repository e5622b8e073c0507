#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/core/system.h"

namespace arena::ads {

// What the next advertisement does. A test, the headless runner or a player's setting
// chooses it; there is no advertising network on this platform.
enum class AdOutcome {
    Completed,  // a rewarded advertisement watched to the end
    Skipped,    // closed before the end
    Failed,     // none could be shown
};

// The advertising client behind the game: initialise once, show interstitials, show rewarded
// advertisements whose completion reports whether they were watched to the end. This local
// client answers on the engine's thread a set number of frames after the request, as a real
// one answers some time later.
class AdsClient final : public System {
public:
    void Initialize();
    bool Initialized() const { return initialized_; }
    int InitializeCount() const { return initializeCount_; }

    void ShowInterstitial();
    // `done(true)` only when the advertisement was watched to the end.
    void ShowRewarded(std::function<void(bool watched)> done);

    // The outcome of every later rewarded advertisement, unless one is queued.
    void SetDefaultOutcome(AdOutcome outcome) { defaultOutcome_ = outcome; }
    // The outcome of the next rewarded advertisement only.
    void QueueOutcome(AdOutcome outcome) { queued_.push_back(outcome); }
    void SetAnswerDelayFrames(int frames) { delayFrames_ = frames < 0 ? 0 : frames; }

    int InterstitialsShown() const { return interstitials_; }
    int RewardedShown() const { return rewarded_; }
    bool Showing() const { return !pending_.empty(); }

    void OnNetwork(World&) override;

private:
    struct Pending {
        std::function<void(bool)> done;
        AdOutcome outcome;
        int framesLeft;
    };
    bool initialized_ = false;
    int initializeCount_ = 0;
    int interstitials_ = 0;
    int rewarded_ = 0;
    int delayFrames_ = 2;
    AdOutcome defaultOutcome_ = AdOutcome::Completed;
    std::deque<AdOutcome> queued_;
    std::deque<Pending> pending_;
};

}  // namespace arena::ads
