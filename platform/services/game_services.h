#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/system.h"

namespace arena::services {

// How the client is set up. Every option but saved games stays at its default.
struct GameServicesConfig {
    bool savedGames = false;
};

class GameServicesConfigBuilder {
public:
    GameServicesConfigBuilder& EnableSavedGames() {
        config_.savedGames = true;
        return *this;
    }
    GameServicesConfig Build() const { return config_; }

private:
    GameServicesConfig config_;
};

// What the next sign-in does. A test, the runners or a player's option chooses it; the
// account is a local one, kept for the run.
enum class SignInOutcome {
    Success,
    Cancelled,  // the player closed the sign-in dialogue
    Offline,    // the service could not be reached
    // A session kept from an earlier run: as the default outcome, the player is signed in as
    // soon as the client is activated; for one sign-in, it succeeds without a dialogue.
    AlreadySignedIn,
};

// Parses "success", "cancelled", "offline" or "already-signed-in" (the runners' values).
std::optional<SignInOutcome> ParseSignInOutcome(std::string_view text);

// The game-services client (the player's account on the platform). Set it up with
// Initialize and Activate; sign in with a completion that reports success.
//
// Completions arrive on the engine's thread between frames, some real time after the
// request, never inside the call that asked. A sign-in while already signed in succeeds
// without asking the player; sign-ins asked while one is under way share its answer. A
// client that was never activated fails every sign-in.
//
// Interactive (the window), a sign-in that reaches the player waits for the dialogue's
// answer (AnswerDialogue) instead of the chosen outcome; Offline still fails without one.
class GameServices final : public System {
public:
    void Initialize(const GameServicesConfig& config);
    void Activate();
    void SetDebugLog(bool on) { debugLog_ = on; }

    bool IsSignedIn() const { return signedIn_; }
    void SignIn(std::function<void(bool success)> done);
    // The same, answered to `target` while it lives.
    template <class T>
    void SignInTo(T& target, void (T::*done)(bool)) {
        SignIn([ref = Ref<T>(target), done](bool success) {
            if (T* t = ref.Get()) (t->*done)(success);
        });
    }
    void SignOut() { signedIn_ = false; }

    // The outcome of every later sign-in, unless one is queued.
    void SetDefaultOutcome(SignInOutcome outcome) { defaultOutcome_ = outcome; }
    // The outcome of the next sign-in only.
    void QueueOutcome(SignInOutcome outcome) { queued_.push_back(outcome); }
    void SetAnswerSeconds(double seconds) { answerSeconds_ = seconds < 0.0 ? 0.0 : seconds; }
    void SetInteractive(bool interactive) { interactive_ = interactive; }
    // True while a sign-in waits for the player's answer (interactive only).
    bool DialogueOpen() const { return pending_ && pending_->waitsForPlayer; }
    // The player signs in (true) or closes the dialogue (false).
    void AnswerDialogue(bool signIn);
    // The local account's name, shown by the debug log.
    void SetAccountName(std::string name) { accountName_ = std::move(name); }
    const std::string& AccountName() const { return accountName_; }

    bool Initialized() const { return initialized_; }
    bool Activated() const { return activated_; }
    bool DebugLog() const { return debugLog_; }
    const GameServicesConfig& Config() const { return config_; }
    int SignInRequests() const { return requests_; }
    // Sign-ins that reached the player (not answered from an existing session).
    int SignInDialogues() const { return dialogues_; }

    void OnPollEvents(World&) override;

private:
    struct Pending {
        std::vector<std::function<void(bool)>> done;
        bool success = false;
        bool dialogue = false;
        bool waitsForPlayer = false;
        SignInOutcome outcome = SignInOutcome::Success;
        double at = 0.0;
    };
    SignInOutcome NextOutcome();

    GameServicesConfig config_;
    bool initialized_ = false;
    bool activated_ = false;
    bool debugLog_ = false;
    bool signedIn_ = false;
    bool interactive_ = false;
    int requests_ = 0;
    int dialogues_ = 0;
    double now_ = 0.0;
    double answerSeconds_ = 0.2;
    std::string accountName_ = "Local player";
    SignInOutcome defaultOutcome_ = SignInOutcome::Success;
    std::deque<SignInOutcome> queued_;
    std::optional<Pending> pending_;
};

}  // namespace arena::services
