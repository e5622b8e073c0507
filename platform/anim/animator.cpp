/*
 * Runs a state machine whose states, transitions and default parameters live in a shared,
 * read-only controller, while the current values, state and time live here. Advance drives it:
 * pending entry events, then transitions already open, then a walk through the step that halts at
 * every exit-time crossing. Events can call back into the animator, so each jump bumps the serial.
 * A mismatch makes Fire return false, and that result travels through FireEntry, FireSpan and
 * TakeOpen until Advance returns, leaving the new state as the event set it.
 */
#include "platform/anim/animator.h"

#include <cmath>
#include <limits>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace arena {
namespace {

// Gives CurrentStateName something lasting to refer to when there is no state.
const std::string kNoState;
constexpr double kNever = std::numeric_limits<double>::infinity();

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    Reset();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    Reset();
    // System() is null until an enabling has found one; before that, OnCreate does the reporting.
    if (IsActiveAndEnabled() && System())
        System()->ReportErrors(GetWorld(), controller_, Object().Name());
}

void Animator::Reset() {
    values_.clear();
    state_ = -1;
    time_ = 0.0;
    entryPending_ = false;
    // Needed even though Enter bumps again: without a controller or default state Enter is not
    // reached, and a running pass must still end.
    BumpSerial();
    if (!controller_) return;
    // Values are stored in the controller's parameter order, so an index from FindParameter or a
    // condition fits both lists.
    for (const AnimatorParameter& p : controller_->Parameters()) {
        Value v;
        // A trigger shares the bool slot but starts unset, whatever its defaultBool says.
        v.b = p.type == ParameterType::Bool && p.defaultBool;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        values_.push_back(v);
    }
    if (controller_->DefaultState() >= 0) Enter(controller_->DefaultState());
}

void Animator::OnCreate() {
    if (AnimationSystem* s = GetWorld().GetSystem<AnimationSystem>())
        s->ReportErrors(GetWorld(), controller_, Object().Name());
}

void Animator::OnEnable() {
    // Read before the base call, which sets the flag. On the first enabling the state prepared by
    // the constructor or SetController is kept.
    bool again = HasWoken();
    AnimatedComponent::OnEnable();
    if (again && !keepStateOnDisable) Reset();
}

// --- parameters --------------------------------------------------------------------------

int Animator::Param(std::string_view name, ParameterType type) const {
    // Turns a name into an index in values_, or -1 after at most one warning per problem and name.
    // Triggers and bools share a slot, so the type check is what keeps SetBool from changing a
    // trigger.
    if (!controller_) {
        if (FirstWarning('c', "")) Warn("no animator controller");
        return -1;
    }
    int i = controller_->FindParameter(name);
    if (i < 0) {
        if (FirstWarning('p', name)) Warn("no parameter '" + std::string(name) + "'");
        return -1;
    }
    ParameterType actual = controller_->Parameters()[std::size_t(i)].type;
    if (actual != type) {
        if (FirstWarning('t', name))
            Warn("parameter '" + std::string(name) + "' is a " + ParameterTypeName(actual) +
                 ", not a " + ParameterTypeName(type));
        return -1;
    }
    return i;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Param(name, ParameterType::Bool); i >= 0) values_[std::size_t(i)].b = value;
}

bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, ParameterType::Bool);
    return i >= 0 && values_[std::size_t(i)].b;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Param(name, ParameterType::Float); i >= 0) values_[std::size_t(i)].f = value;
}

float Animator::GetFloat(std::string_view name) const {
    int i = Param(name, ParameterType::Float);
    return i >= 0 ? values_[std::size_t(i)].f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Param(name, ParameterType::Int); i >= 0) values_[std::size_t(i)].i = value;
}

int Animator::GetInteger(std::string_view name) const {
    int i = Param(name, ParameterType::Int);
    return i >= 0 ? values_[std::size_t(i)].i : 0;
}

void Animator::SetTrigger(std::string_view name) {
    if (int i = Param(name, ParameterType::Trigger); i >= 0) values_[std::size_t(i)].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (int i = Param(name, ParameterType::Trigger); i >= 0) values_[std::size_t(i)].b = false;
}

bool Animator::GetTrigger(std::string_view name) const {
    int i = Param(name, ParameterType::Trigger);
    return i >= 0 && values_[std::size_t(i)].b;
}

bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

// --- states ------------------------------------------------------------------------------

void Animator::Play(std::string_view stateName) {
    if (!controller_) {
        if (FirstWarning('c', "")) Warn("no animator controller");
        return;
    }
    int s = controller_->FindState(stateName);
    if (s < 0) {
        if (FirstWarning('s', stateName)) Warn("no state '" + std::string(stateName) + "'");
        return;
    }
    // Checked after the lookup, so an unknown name is logged even while the animator is not live.
    if (!IsActiveAndEnabled()) return;
    Enter(s);
}

void Animator::Enter(int state) {
    state_ = state;
    time_ = 0.0;
    // Events at time 0 need this flag because FireSpan leaves out the start of its span.
    entryPending_ = true;
    BumpSerial();
}

const std::string& Animator::CurrentStateName() const {
    return state_ >= 0 ? State().name : kNoState;
}

float Animator::NormalizedTime() const {
    if (state_ < 0) return 0.0f;
    // Not wrapped: 2.5 seconds into a one-second loop gives 2.5 here, while PoseTime gives 0.5.
    return static_cast<float>(time_ / State().duration);
}

const Pose* Animator::CurrentPose() const {
    if (state_ < 0 || State().pose.Empty()) return nullptr;
    return &State().pose;
}

float Animator::PoseTime() const {
    if (state_ < 0) return 0.0f;
    return detail::TimelineFraction(time_, State().duration, State().loop);
}

// --- transitions -------------------------------------------------------------------------

bool Animator::Holds(const AnimatorTransition& t) const {
    // All conditions must hold; a transition without conditions passes.
    for (const TransitionCondition& c : t.conditions) {
        const Value& v = values_[std::size_t(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::BoolEquals:
                ok = v.b == c.boolValue;
                break;
            case ConditionMode::FloatGreater:
                ok = v.f > c.threshold;
                break;
            case ConditionMode::FloatLess:
                ok = v.f < c.threshold;
                break;
            case ConditionMode::IntEquals:
                ok = v.i == c.intValue;
                break;
            case ConditionMode::IntNotEquals:
                ok = v.i != c.intValue;
                break;
            case ConditionMode::IntGreater:
                ok = v.i > c.intValue;
                break;
            case ConditionMode::IntLess:
                ok = v.i < c.intValue;
                break;
            case ConditionMode::TriggerSet:
                ok = v.b;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Whether `t` leaves the current state at all.
bool Animator::Applies(const AnimatorTransition& t) const {
    if (!t.valid) return false;
    if (t.from == AnimatorTransition::kAnyState) return t.to != state_ || t.canTransitionToSelf;
    return t.from == state_;
}

double Animator::ExitCrossingAfter(const AnimatorTransition& t, double from) const {
    const AnimatorState& s = State();
    const double d = s.duration;
    const double at = static_cast<double>(t.exitTime) * d;
    // With a duration of 2 and an exit time of 0.25, crossings fall at 0.5, 2.5, 4.5. From 3,
    // floor(2.5 / 2) + 1 is pass 2, giving 4.5.
    if (s.loop && t.exitTime < 1.0f) {
        // Once per loop, at the same fraction of each.
        double pass = std::floor((from - at) / d) + 1.0;
        if (pass < 0.0) pass = 0.0;
        double c = pass * d + at;
        // Rounding can land on `from` itself. The result must be strictly later, or Advance would
        // halt at the same moment again without using up any time.
        if (c <= from) c += d;
        return c;
    }
    // Crossed once, in total state time: an exit time of 1.5 on a looping two-second state is
    // reached at 3 seconds.
    return at > from ? at : kNever;
}

void Animator::Take(const AnimatorTransition& t) {
    // Only the transition being taken uses up its triggers; others that were tested leave theirs
    // set.
    for (const TransitionCondition& c : t.conditions)
        if (c.mode == ConditionMode::TriggerSet) values_[std::size_t(c.parameter)].b = false;
    Enter(t.to);
}

bool Animator::OutOfBudget(int& budget) {
    // The budget is shared by the whole Advance call, so transitions that keep leading into each
    // other cannot hold up the frame.
    if (budget-- > 0) return false;
    if (FirstWarning('b', ""))
        Warn("more than " + std::to_string(kMaxTransitionsPerPass) +
             " transitions in one pass; the rest waits for the next frame");
    return true;
}

bool Animator::FireEntry(unsigned serial) {
    // Cleared before firing, so a Play called by one of these events can set it again for the next
    // pass.
    entryPending_ = false;
    const AnimatorState& s = State();
    for (const AnimationEvent& e : s.events) {
        // Stopping here relies on the events being in time order.
        if (e.time > 0.0f) break;
        if (!Fire(e, serial, "state", s.name)) return false;
    }
    return true;
}

bool Animator::FireSpan(double from, double to, unsigned serial) {
    const AnimatorState& s = State();
    if (s.events.empty()) return true;
    // The span excludes `from` and includes `to`, so an event exactly where one step stops fires
    // in that step and not again in the next.
    return detail::FireEventsInSpan(
        s.events, s.duration, s.loop, from, to,
        [&](const AnimationEvent& e) { return Fire(e, serial, "state", s.name); });
}

bool Animator::TakeOpen(int& budget, unsigned& serial) {
    const auto& transitions = controller_->Transitions();
    for (;;) {
        const AnimatorTransition* open = nullptr;
        // From any state first, then from the current state.
        for (int pass = 0; pass < 2 && !open; ++pass) {
            for (const AnimatorTransition& t : transitions) {
                // Pass 0 looks at any-state transitions only, pass 1 at the rest.
                if ((t.from == AnimatorTransition::kAnyState) != (pass == 0)) continue;
                if (!Applies(t)) continue;
                if (t.hasExitTime) {
                    // A per-loop exit counts only at the moment it is crossed, which Advance
                    // handles. Other exit times stay open once passed, so a condition that becomes
                    // true later still lets them through.
                    bool perLoop = State().loop && t.exitTime < 1.0f;
                    if (perLoop || NormalizedTime() < t.exitTime) continue;
                }
                if (!Holds(t)) continue;
                open = &t;
                break;
            }
        }
        if (!open) return true;
        // Returns true because running out of budget is no interruption: the caller may still
        // advance time in the current state.
        if (OutOfBudget(budget)) return true;
        Take(*open);
        // Take has bumped the serial; with the old one, the first entry event would look like an
        // interruption.
        serial = Serial();
        if (!FireEntry(serial)) return false;
    }
}

void Animator::Advance(float dt) {
    if (!controller_ || state_ < 0) return;
    unsigned serial = Serial();
    if (entryPending_ && !FireEntry(serial)) return;
    int budget = kMaxTransitionsPerPass;
    if (!TakeOpen(budget, serial)) return;

    const auto& transitions = controller_->Transitions();
    double remaining = dt;  // seconds of this animator's clock
    while (remaining > 0.0) {
        const double rate = State().speed;
        // A state at speed 0 stays put, though TakeOpen above has already given it the chance to
        // leave.
        if (!(rate > 0.0)) break;
        const double from = time_;
        const double to = from + remaining * rate;
        double crossing = kNever;
        // Conditions are ignored here. They are tested on reaching the crossing, after the events
        // before it have fired and perhaps changed parameters.
        for (const AnimatorTransition& t : transitions)
            if (t.hasExitTime && Applies(t))
                crossing = std::min(crossing, ExitCrossingAfter(t, from));
        const bool reached = crossing <= to;
        const double until = reached ? crossing : to;
        if (!FireSpan(from, until, serial)) return;
        // Set only after the events have fired uninterrupted; after a jump, time_ already belongs
        // to the new state.
        time_ = until;
        if (!reached) break;
        // Converts state time back to clock time. At rate 2 with 0.1 left, a crossing 0.1 into the
        // span costs 0.05 and leaves 0.05.
        remaining -= (until - from) / rate;

        const AnimatorTransition* taken = nullptr;
        for (int pass = 0; pass < 2 && !taken; ++pass)
            for (const AnimatorTransition& t : transitions) {
                if ((t.from == AnimatorTransition::kAnyState) != (pass == 0)) continue;
                if (!t.hasExitTime || !Applies(t)) continue;
                // Exact comparison works because `crossing` is the smallest result of this same
                // calculation with the same inputs.
                if (ExitCrossingAfter(t, from) != crossing || !Holds(t)) continue;
                taken = &t;
                break;
            }
        // Conditions failed, so the same state carries on from the crossing with the time left.
        if (!taken) continue;
        if (OutOfBudget(budget)) break;
        Take(*taken);
        serial = Serial();
        if (!FireEntry(serial)) return;
        // The new state may have transitions already open; they are taken before it receives any
        // of the remaining time.
        if (!TakeOpen(budget, serial)) return;
    }
}

}  // namespace arena
