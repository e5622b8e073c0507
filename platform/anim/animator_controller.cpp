/*
 * Builds the data of an animation state machine: parameters, states and transitions go into three
 * vectors that only grow, and names are turned into indices into them at once. The Add calls
 * return small builders holding the controller and an index; each builder call looks its element
 * up again, and an index of -1 turns the whole chain into no-ops, so callers need no checks.
 * Mistakes become text in the error list, and building carries on.
 */
#include "platform/anim/animator_controller.h"

namespace arena {

// --- parameters and states ---------------------------------------------------------------

void AnimatorController::AddParameter(AnimatorParameter p) {
    // The first declaration wins, with its type and default. Since parameters are never removed,
    // an index stored in a condition keeps pointing at the same one.
    if (FindParameter(p.name) >= 0) {
        Error("parameter '" + p.name + "' is declared twice");
        return;
    }
    parameters_.push_back(std::move(p));
}

void AnimatorController::AddBool(std::string name, bool value) {
    // The values follow the name and type in the order bool, float, int; the two that don't belong
    // to the type are left at zero.
    AddParameter({std::move(name), ParameterType::Bool, value, 0.0f, 0});
}

void AnimatorController::AddFloat(std::string name, float value) {
    AddParameter({std::move(name), ParameterType::Float, false, value, 0});
}

void AnimatorController::AddInt(std::string name, int value) {
    AddParameter({std::move(name), ParameterType::Int, false, 0.0f, value});
}

void AnimatorController::AddTrigger(std::string name) {
    AddParameter({std::move(name), ParameterType::Trigger, false, 0.0f, 0});
}

AnimatorController::StateBuilder AnimatorController::AddState(std::string name, float duration,
                                                              bool loop) {
    // The dead builder keeps the calls chained to a duplicate from changing the first state;
    // EditState is the way to reach that one.
    if (FindState(name) >= 0) {
        Error("state '" + name + "' is declared twice");
        return {this, -1};
    }
    // Written as a negation so that NaN, which fails every comparison, is replaced too.
    if (!(duration > 0.0f)) {
        Error("state '" + name + "' has a duration of " + std::to_string(duration) +
              " s; it gets 1 s");
        duration = 1.0f;
    }
    AnimatorState s;
    s.name = std::move(name);
    s.duration = duration;
    s.loop = loop;
    states_.push_back(std::move(s));
    // Taken after the push: the third state makes the size 3 and gets index 2.
    return {this, static_cast<int>(states_.size()) - 1};
}

AnimatorController::StateBuilder AnimatorController::EditState(std::string_view name) {
    int i = FindState(name);
    if (i < 0) Error("no state named '" + std::string(name) + "' to edit");
    return {this, i};
}

void AnimatorController::SetDefaultState(std::string_view name) {
    int i = FindState(name);
    // On an unknown name the earlier default stays in force.
    if (i < 0) {
        Error("default state '" + std::string(name) + "' does not exist");
        return;
    }
    defaultState_ = i;
}

int AnimatorController::FindParameter(std::string_view name) const {
    // A linear, case-sensitive search. The -1 for no match doubles as the index of a dead builder.
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

AnimatorState* AnimatorController::StateBuilder::Get() const {
    if (index_ < 0) return nullptr;
    // Looked up on each call because adding a state can move the vector's storage. The pointer
    // must not be kept across an AddState.
    return &controller_->states_[static_cast<std::size_t>(index_)];
}

AnimatorController::StateBuilder& AnimatorController::StateBuilder::Event(float time,
                                                                          std::string name,
                                                                          int argument) {
    AnimatorState* s = Get();
    if (!s) return *this;
    // Both ends are allowed. In a 2 s state, 2.5 moves to 2 and -1 moves to 0; NaN fails the test
    // as well and ends at 0, because it is not greater than the duration either.
    if (!(time >= 0.0f && time <= s->duration)) {
        float clamped = time > s->duration ? s->duration : 0.0f;
        controller_->Error("event '" + name + "' of state '" + s->name + "' at " +
                           std::to_string(time) + " s lies outside the state; moved to " +
                           std::to_string(clamped) + " s");
        time = clamped;
    }
    // Events may be declared in any order; inserting by time keeps the list sorted for whoever
    // walks it.
    InsertEventSorted(s->events, {time, std::move(name), argument});
    return *this;
}

AnimatorController::StateBuilder& AnimatorController::StateBuilder::EventAtFraction(
    float fraction, std::string name, int argument) {
    AnimatorState* s = Get();
    if (!s) return *this;
    // The exact end, so an event at fraction 1 and an exit time of 1 meet.
    float time = fraction == 1.0f ? s->duration : fraction * s->duration;
    // Event does the range check: in a 2 s state 0.25 becomes 0.5 s, while 1.5 becomes 3 s and is
    // reported and moved back to 2 s.
    return Event(time, std::move(name), argument);
}

AnimatorController::StateBuilder& AnimatorController::StateBuilder::Speed(float speed) {
    if (AnimatorState* s = Get()) {
        // Zero is a legal speed; only values below it are reported.
        if (speed < 0.0f) {
            controller_->Error("state '" + s->name + "' has a negative speed; it gets 0");
            speed = 0.0f;
        }
        s->speed = speed;
    }
    return *this;
}

AnimatorController::StateBuilder& AnimatorController::StateBuilder::WithPose(Pose pose) {
    if (AnimatorState* s = Get()) s->pose = std::move(pose);
    return *this;
}

// --- transitions -------------------------------------------------------------------------

AnimatorController::TransitionBuilder AnimatorController::AddTransition(std::string_view from,
                                                                        std::string_view to) {
    int f = FindState(from);
    int t = FindState(to);
    // A missing source has to be refused here: FindState's -1 equals kAnyState, so storing it
    // would turn a misspelt name into a transition from any state.
    if (f < 0 || t < 0) {
        Error("transition '" + std::string(from) + "' -> '" + std::string(to) +
              "' names a missing state; left out");
        return {this, -1};
    }
    AnimatorTransition tr;
    tr.from = f;
    tr.to = t;
    transitions_.push_back(std::move(tr));
    return {this, static_cast<int>(transitions_.size()) - 1};
}

AnimatorController::TransitionBuilder AnimatorController::AddAnyStateTransition(
    std::string_view to) {
    int t = FindState(to);
    if (t < 0) {
        Error("transition from any state to '" + std::string(to) +
              "' names a missing state; left out");
        return {this, -1};
    }
    AnimatorTransition tr;
    // These share the list with ordinary transitions, and the negative source is what tells them
    // apart.
    tr.from = AnimatorTransition::kAnyState;
    tr.to = t;
    transitions_.push_back(std::move(tr));
    return {this, static_cast<int>(transitions_.size()) - 1};
}

AnimatorTransition* AnimatorController::TransitionBuilder::Get() const {
    if (index_ < 0) return nullptr;
    return &controller_->transitions_[static_cast<std::size_t>(index_)];
}

// The common end of all the When calls. They fill in only the value to compare with; this resolves
// the parameter, checks its type and adds the index and mode.
AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::Add(
    std::string_view parameter, ParameterType type, ConditionMode mode, TransitionCondition c) {
    AnimatorTransition* t = Get();
    if (!t) return *this;
    int p = controller_->FindParameter(parameter);
    const auto& states = controller_->states_;
    // Both errors below start with this text. The source must be tested before it is used as an
    // index, since any-state transitions hold -1; the target was checked when the transition was
    // added.
    std::string where = "transition " +
                        (t->from < 0 ? std::string("from any state")
                                     : "'" + states[static_cast<std::size_t>(t->from)].name + "'") +
                        " -> '" + states[static_cast<std::size_t>(t->to)].name + "'";
    if (p < 0) {
        controller_->Error(where + " tests missing parameter '" + std::string(parameter) +
                           "'; it is never taken");
        // Leaving out just the bad condition would make the transition easier to take, as all
        // conditions must hold. So the whole transition is disabled, and later valid conditions
        // don't enable it again.
        t->valid = false;
        return *this;
    }
    ParameterType actual = controller_->parameters_[static_cast<std::size_t>(p)].type;
    // Types must match exactly, with no conversion: WhenInt on a float parameter disables the
    // transition.
    if (actual != type) {
        controller_->Error(where + " tests '" + std::string(parameter) + "' as a " +
                           ParameterTypeName(type) + " but it is a " + ParameterTypeName(actual) +
                           "; it is never taken");
        t->valid = false;
        return *this;
    }
    c.parameter = p;
    c.mode = mode;
    t->conditions.push_back(c);
    return *this;
}

using TB = AnimatorController::TransitionBuilder;

// Each call adds one more condition, so repeated calls narrow the transition. WhenIntGreater 1
// followed by WhenIntLess 4 on the same parameter leaves 2 and 3.
TB& TB::WhenBool(std::string_view p, bool value) {
    TransitionCondition c;
    c.boolValue = value;
    return Add(p, ParameterType::Bool, ConditionMode::BoolEquals, c);
}

// The comparison is strict, so a value equal to the threshold meets neither this nor
// WhenFloatLess.
TB& TB::WhenFloatGreater(std::string_view p, float threshold) {
    TransitionCondition c;
    c.threshold = threshold;
    return Add(p, ParameterType::Float, ConditionMode::FloatGreater, c);
}

TB& TB::WhenFloatLess(std::string_view p, float threshold) {
    TransitionCondition c;
    c.threshold = threshold;
    return Add(p, ParameterType::Float, ConditionMode::FloatLess, c);
}

TB& TB::WhenInt(std::string_view p, int value) {
    TransitionCondition c;
    c.intValue = value;
    return Add(p, ParameterType::Int, ConditionMode::IntEquals, c);
}

TB& TB::WhenIntNot(std::string_view p, int value) {
    TransitionCondition c;
    c.intValue = value;
    return Add(p, ParameterType::Int, ConditionMode::IntNotEquals, c);
}

TB& TB::WhenIntGreater(std::string_view p, int value) {
    TransitionCondition c;
    c.intValue = value;
    return Add(p, ParameterType::Int, ConditionMode::IntGreater, c);
}

TB& TB::WhenIntLess(std::string_view p, int value) {
    TransitionCondition c;
    c.intValue = value;
    return Add(p, ParameterType::Int, ConditionMode::IntLess, c);
}

TB& TB::WhenTrigger(std::string_view p) {
    // A trigger has no value to compare with, so the condition keeps its defaults.
    return Add(p, ParameterType::Trigger, ConditionMode::TriggerSet, {});
}

TB& TB::ExitTime(float normalizedTime) {
    if (AnimatorTransition* t = Get()) {
        if (normalizedTime < 0.0f) {
            controller_->Error("a transition has a negative exit time; it gets 0");
            normalizedTime = 0.0f;
        }
        // The flag is needed because exitTime holds 1 even when no exit time was asked for. A
        // second call replaces the time, and values above 1 are kept.
        t->hasExitTime = true;
        t->exitTime = normalizedTime;
    }
    return *this;
}

TB& TB::AllowSelf(bool allow) {
    if (AnimatorTransition* t = Get()) t->canTransitionToSelf = allow;
    return *this;
}

}  // namespace arena
