#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_event.h"
#include "platform/anim/pose.h"

namespace arena {

enum class ParameterType : unsigned char { Bool, Float, Int, Trigger };

// For warnings about a parameter used as the wrong type.
inline const char* ParameterTypeName(ParameterType t) {
    switch (t) {
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Float:
            return "float";
        case ParameterType::Int:
            return "int";
        case ParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    bool defaultBool = false;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
};

enum class ConditionMode : unsigned char {
    BoolEquals,    // bool parameter == boolValue
    FloatGreater,  // float parameter > threshold
    FloatLess,     // float parameter < threshold
    IntEquals,     // int parameter == intValue
    IntNotEquals,
    IntGreater,
    IntLess,
    TriggerSet,  // trigger parameter is set; consumed when the transition is taken
};

struct TransitionCondition {
    int parameter = -1;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::TriggerSet;
    bool boolValue = true;
    float threshold = 0.0f;
    int intValue = 0;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // a state index, or kAnyState
    int to = 0;
    std::vector<TransitionCondition> conditions;  // all must hold
    // With an exit time the transition is taken when the state's normalised time reaches it
    // (and the conditions hold then). Below 1 on a looping state it is tried once per loop,
    // at that fraction of each loop; otherwise it stays open from that time on.
    bool hasExitTime = false;
    float exitTime = 1.0f;
    // Lets a transition from any state restart the state it is already in.
    bool canTransitionToSelf = false;
    // False when a condition named a missing parameter or one of another type: never taken.
    bool valid = true;
};

struct AnimatorState {
    std::string name;
    float duration = 1.0f;  // seconds at speed 1
    bool loop = false;
    float speed = 1.0f;
    std::vector<AnimationEvent> events;  // in time order
    Pose pose;
};

// The data of an animation controller, built in C++ by scene data and shared by every animator
// that uses it (hold it in a shared_ptr<const AnimatorController>). Names are resolved as the
// controller is built: declare parameters and states before the transitions that name them.
// Mistakes are kept in Errors() and reported by the animation system when an animator using
// the controller wakes; the faulty piece is left out.
class AnimatorController {
public:
    class StateBuilder {
    public:
        // An event at `time` seconds of the state.
        StateBuilder& Event(float time, std::string name, int argument = 0);
        // An event at a fraction of the state's duration (1 = its end).
        StateBuilder& EventAtFraction(float fraction, std::string name, int argument = 0);
        StateBuilder& Speed(float speed);
        StateBuilder& WithPose(Pose pose);
        int Index() const { return index_; }

    private:
        friend class AnimatorController;
        StateBuilder(AnimatorController* c, int index) : controller_(c), index_(index) {}
        AnimatorState* Get() const;
        AnimatorController* controller_;
        int index_;
    };

    class TransitionBuilder {
    public:
        TransitionBuilder& WhenBool(std::string_view parameter, bool value);
        TransitionBuilder& WhenFloatGreater(std::string_view parameter, float threshold);
        TransitionBuilder& WhenFloatLess(std::string_view parameter, float threshold);
        TransitionBuilder& WhenInt(std::string_view parameter, int value);
        TransitionBuilder& WhenIntNot(std::string_view parameter, int value);
        TransitionBuilder& WhenIntGreater(std::string_view parameter, int value);
        TransitionBuilder& WhenIntLess(std::string_view parameter, int value);
        TransitionBuilder& WhenTrigger(std::string_view parameter);
        // Normalised time of the source state (1 = its end).
        TransitionBuilder& ExitTime(float normalizedTime);
        TransitionBuilder& AllowSelf(bool allow = true);

    private:
        friend class AnimatorController;
        TransitionBuilder(AnimatorController* c, int index) : controller_(c), index_(index) {}
        AnimatorTransition* Get() const;
        TransitionBuilder& Add(std::string_view parameter, ParameterType type, ConditionMode mode,
                               TransitionCondition c);
        AnimatorController* controller_;
        int index_;  // -1 for a transition left out
    };

    void AddBool(std::string name, bool defaultValue = false);
    void AddFloat(std::string name, float defaultValue = 0.0f);
    void AddInt(std::string name, int defaultValue = 0);
    void AddTrigger(std::string name);

    // The first state added is the default state unless SetDefaultState names another.
    // A duration of 0 or less is an error; the state gets 1 s.
    StateBuilder AddState(std::string name, float durationSeconds, bool loop = false);
    // A builder for a state added before (an invalid one, with an error, for an unknown name).
    StateBuilder EditState(std::string_view name);
    void SetDefaultState(std::string_view name);

    TransitionBuilder AddTransition(std::string_view from, std::string_view to);
    TransitionBuilder AddAnyStateTransition(std::string_view to);

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorState>& States() const { return states_; }
    const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
    int DefaultState() const { return states_.empty() ? -1 : defaultState_; }
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    void AddParameter(AnimatorParameter p);
    void Error(std::string text) { errors_.push_back(std::move(text)); }

    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    int defaultState_ = 0;
    std::vector<std::string> errors_;
};

}  // namespace arena
