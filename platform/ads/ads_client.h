#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/core/ref.h"
#include "platform/core/system.h"

namespace arena::ads {

// What the next advertisement does. A test, the headless runner or the window's player
// chooses it; there is no advertising network on this platform.
enum class AdOutcome {
    Completed,     // shown to the end (a rewarded one earns its reward)
    ClosedEarly,   // shown, then closed before the end: no reward
    NotLoaded,     // none was loaded: nothing shows
    FailedToShow,  // one was loaded but could not be shown
};

// Parses "completed", "closed", "not-loaded" or "failed" (the runners' option values).
std::optional<AdOutcome> ParseAdOutcome(std::string_view text);

enum class AdKind { Interstitial, Rewarded };

// A completed rewarded advertisement reports "reward earned" and "dismissed" separately,
// and advertising networks send them in either order.
enum class ReportOrder { RewardThenDismiss, DismissThenReward };

// Parses "reward-first" or "dismiss-first" (the runners' option values).
std::optional<ReportOrder> ParseReportOrder(std::string_view text);

// The advertisement on screen, for the window's overlay.
struct AdOnScreen {
    AdKind kind = AdKind::Interstitial;
    double secondsLeft = 0.0;  // countdown to the end; 0 once it has played out
    bool rewardEarned = false;
};

// The advertising client behind the game: initialise once, show interstitials, show rewarded
// advertisements whose completion reports whether they were watched to the end.
//
// Every answer arrives on the engine's thread between frames, some real time after the
// request and never inside the call that asked; game time (and its time scale) does not
// hold an advertisement up, and the world keeps running while one shows. One advertisement
// shows at a time: a request while one is up (or still being answered) is refused, and a
// refused rewarded request completes with false.
//
// Scripted (the default: tests, headless): a shown advertisement plays out and closes by
// itself as its outcome says. Interactive (the window): a shown advertisement stays up until
// the player closes it; closing a rewarded one before its countdown ends is not completed.
class AdsClient final : public System {
public:
    void Initialize();
    bool Initialized() const { return initialized_; }
    int InitializeCount() const { return initializeCount_; }

    void ShowInterstitial();
    // `done(true)` only when the advertisement was watched to the end.
    void ShowRewarded(std::function<void(bool completed)> done);
    // The same, answered to `target` while it lives: a component destroyed before the answer
    // (by a scene load) hears nothing.
    template <class T>
    void ShowRewardedTo(T& target, void (T::*done)(bool)) {
        ShowRewarded([ref = Ref<T>(target), done](bool completed) {
            if (T* t = ref.Get()) (t->*done)(completed);
        });
    }

    // The outcome of every later advertisement, unless one is queued.
    void SetDefaultOutcome(AdOutcome outcome) { defaultOutcome_ = outcome; }
    // The outcome of the next advertisement only (queued outcomes are used in order).
    void QueueOutcome(AdOutcome outcome) { queued_.push_back(outcome); }
    void SetReportOrder(ReportOrder order) { order_ = order; }
    void SetInteractive(bool interactive) { interactive_ = interactive; }
    bool Interactive() const { return interactive_; }
    // How long a shown advertisement runs (real seconds), and how long a refusal, a failure
    // to load or to show takes to be reported.
    void SetShowSeconds(double seconds) { showSeconds_ = seconds < 0.0 ? 0.0 : seconds; }
    double ShowSeconds() const { return showSeconds_; }
    void SetAnswerSeconds(double seconds) { answerSeconds_ = seconds < 0.0 ? 0.0 : seconds; }

    // The advertisement on screen, if any.
    std::optional<AdOnScreen> OnScreen() const;
    bool Showing() const { return screen_.active; }
    // True while an advertisement shows or a request waits for its answer.
    bool Busy() const { return screen_.active || !answers_.empty(); }
    // The player's close button. Before the countdown ends a rewarded one is not completed.
    void Close();

    int InterstitialsShown() const { return interstitials_; }
    int RewardedShown() const { return rewarded_; }
    int Refused() const { return refused_; }

    void OnPollEvents(World&) override;

private:
    struct Answer {  // a request answered without showing anything
        std::function<void(bool)> done;
        double at = 0.0;
    };
    struct Screen {
        bool active = false;
        AdKind kind = AdKind::Interstitial;
        AdOutcome outcome = AdOutcome::Completed;
        std::function<void(bool)> done;
        double startedAt = -1.0;  // set on the first frame it is up
        bool rewardEarned = false;
        bool rewardSent = false;
        bool closeRequested = false;
        bool dismissed = false;
        double dismissedAt = 0.0;
    };
    AdOutcome NextOutcome();
    void Request(AdKind kind, std::function<void(bool)> done);
    void Finish(bool completed);

    bool initialized_ = false;
    int initializeCount_ = 0;
    int interstitials_ = 0;
    int rewarded_ = 0;
    int refused_ = 0;
    bool interactive_ = false;
    double showSeconds_ = 0.5;
    double answerSeconds_ = 0.1;
    double now_ = 0.0;
    AdOutcome defaultOutcome_ = AdOutcome::Completed;
    ReportOrder order_ = ReportOrder::RewardThenDismiss;
    std::deque<AdOutcome> queued_;
    std::deque<Answer> answers_;
    Screen screen_;
};

}  // namespace arena::ads
