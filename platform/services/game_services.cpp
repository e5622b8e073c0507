/*
 * Answers sign-in requests on a later poll, not inside the call. SignIn settles a provisional
 * result and parks it with its callbacks in a single pending slot. OnPollEvents delivers it once
 * its time has come, while an interactive request stays parked until AnswerDialogue replaces the
 * result.
 */
#include "platform/services/game_services.h"

#include <utility>

#include "platform/core/world.h"

namespace arena::services {

std::optional<SignInOutcome> ParseSignInOutcome(std::string_view text) {
    if (text == "success") return SignInOutcome::Success;
    if (text == "cancelled") return SignInOutcome::Cancelled;
    if (text == "offline") return SignInOutcome::Offline;
    if (text == "already-signed-in") return SignInOutcome::AlreadySignedIn;
    return std::nullopt;
}

void GameServices::Initialize(const GameServicesConfig& config) {
    config_ = config;
    initialized_ = true;
}

void GameServices::Activate() {
    // A platform instance that was never initialised has nothing to activate.
    activated_ = initialized_;
    // Looks at the default outcome only; a queued AlreadySignedIn stays for the sign-in that takes
    // it.
    if (activated_ && defaultOutcome_ == SignInOutcome::AlreadySignedIn) signedIn_ = true;
}

SignInOutcome GameServices::NextOutcome() {
    if (queued_.empty()) return defaultOutcome_;
    SignInOutcome o = queued_.front();
    queued_.pop_front();
    return o;
}

void GameServices::SignIn(std::function<void(bool success)> done) {
    ++requests_;
    // Joins the request under way without using up a queued outcome or moving the answer time.
    if (pending_) {
        pending_->done.push_back(std::move(done));
        return;
    }
    Pending p;
    p.done.push_back(std::move(done));
    // Counted from the last poll: polled at 10.0 with a 0.2 second delay, the answer is due from
    // 10.2.
    p.at = now_ + answerSeconds_;
    if (!activated_) {
        p.success = false;
    } else if (signedIn_) {
        // This case and the one above come before NextOutcome, so neither uses up a queued
        // outcome.
        p.success = true;
    } else if (SignInOutcome next = NextOutcome(); next == SignInOutcome::AlreadySignedIn) {
        p.outcome = next;
        p.success = true;
    } else {
        p.dialogue = true;
        ++dialogues_;
        p.outcome = next;
        p.success = next == SignInOutcome::Success;
        // The outcome has left the queue by now, even if the player's answer then overrides it.
        p.waitsForPlayer = interactive_ && next != SignInOutcome::Offline;
    }
    pending_ = std::move(p);
}

void GameServices::AnswerDialogue(bool signIn) {
    if (!DialogueOpen()) return;
    pending_->waitsForPlayer = false;
    pending_->outcome = signIn ? SignInOutcome::Success : SignInOutcome::Cancelled;
    pending_->success = signIn;
    pending_->at = now_;  // answered on the next frame
}

void GameServices::OnPollEvents(World& world) {
    now_ = world.GetTime().realtime;
    if (!pending_ || pending_->waitsForPlayer || pending_->at > now_) return;
    // The slot is emptied before the callbacks run, so one that calls SignIn starts a new request
    // instead of growing the list being walked.
    Pending p = std::move(*pending_);
    pending_.reset();
    if (p.success) signedIn_ = true;
    if (debugLog_) {
        if (!activated_)
            world.GetLog().Debug("Game services: sign-in refused, the client is not activated");
        else if (p.success)
            world.GetLog().Debug("Game services: signed in as " + accountName_);
        else
            world.GetLog().Debug(p.outcome == SignInOutcome::Offline
                                     ? "Game services: sign-in failed, no connection"
                                     : "Game services: sign-in cancelled");
    }
    for (auto& done : p.done)
        if (done) done(p.success);
}

}  // namespace arena::services
