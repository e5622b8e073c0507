#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator_controller.h"

namespace arena {

// Runs an animation controller on a scene object: parameter values, the current state and its
// time, transitions and events. Transitions switch at once (any blending is the window's look).
//
// In each animation pass: time-0 events of a newly entered state fire; open transitions are
// taken (from any state first, then from the current state, in the order they were added);
// then the state's time advances, firing each event once per pass at its time and taking an
// exit-time transition at the moment it is reached, with the rest of the frame spent in the
// next state. A trigger that lets a transition through is reset; one that nothing consumes
// stays set until ResetTrigger.
//
// Disabled (or on an inactive object) it does not advance, fire events or take transitions.
// Enabling it again starts over from the default state with default parameters, unless
// keepStateOnDisable is set.
class Animator : public AnimatedComponent {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    // Replaces the controller: default parameters, default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }

    // Parameters by name. An unknown name, or one of another type, is logged once and ignored
    // (reads give false or 0).
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at time 0; its time-0 events fire in the next animation pass. Ignored
    // while the animator is not live (disabled, not yet awake, or on an inactive object), and
    // for an unknown name (logged once).
    void Play(std::string_view stateName);

    int CurrentState() const { return state_; }
    // Empty without a controller.
    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view name) const { return CurrentStateName() == name; }
    // Seconds of state time since the state was entered (speeds applied); keeps growing past the
    // end of the state and across loops.
    float CurrentStateTime() const { return static_cast<float>(time_); }
    // CurrentStateTime over the state's duration: its whole part counts completed loops.
    float NormalizedTime() const;

    // For the window: the current state's pose (null if it has none) and where in it the state
    // stands (0..1, wrapped for a looping state, held at 1 past the end of one that does not).
    const Pose* CurrentPose() const;
    float PoseTime() const;

    bool keepStateOnDisable = false;

    static constexpr int kMaxTransitionsPerPass = 16;

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    struct Value {
        bool b = false;
        float f = 0.0f;
        int i = 0;
    };

    void Advance(float dt) override;
    const char* KindName() const override { return "Animator"; }

    void Reset();
    void Enter(int state);
    const AnimatorState& State() const { return controller_->States()[std::size_t(state_)]; }
    int Param(std::string_view name, ParameterType type) const;
    bool Holds(const AnimatorTransition& t) const;
    bool Applies(const AnimatorTransition& t) const;
    // State time at which an exit-time transition is next reached after `from`, or +infinity.
    double ExitCrossingAfter(const AnimatorTransition& t, double from) const;
    void Take(const AnimatorTransition& t);
    bool FireEntry(unsigned serial);
    bool FireSpan(double from, double to, unsigned serial);
    // Takes open transitions until none is; false when an event interrupted the pass.
    bool TakeOpen(int& budget, unsigned& serial);
    bool OutOfBudget(int& budget);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    int state_ = -1;
    double time_ = 0.0;
    bool entryPending_ = false;
};

}  // namespace arena
