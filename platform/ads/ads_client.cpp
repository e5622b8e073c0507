#include "platform/ads/ads_client.h"

#include <utility>

namespace arena::ads {

void AdsClient::Initialize() {
    initialized_ = true;
    ++initializeCount_;
}

void AdsClient::ShowInterstitial() {
    ++interstitials_;
}

void AdsClient::ShowRewarded(std::function<void(bool watched)> done) {
    ++rewarded_;
    AdOutcome outcome = defaultOutcome_;
    if (!queued_.empty()) {
        outcome = queued_.front();
        queued_.pop_front();
    }
    pending_.push_back({std::move(done), outcome, delayFrames_});
}

void AdsClient::OnNetwork(World&) {
    // Answers arrive between frames, in request order.
    while (!pending_.empty() && pending_.front().framesLeft <= 0) {
        Pending p = std::move(pending_.front());
        pending_.pop_front();
        if (p.done) p.done(p.outcome == AdOutcome::Completed);
    }
    for (auto& p : pending_) --p.framesLeft;
}

}  // namespace arena::ads
