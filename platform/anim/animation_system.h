#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_event.h"
#include "platform/core/component.h"
#include "platform/core/slot_list.h"
#include "platform/core/system.h"

namespace arena {

class AnimationSystem;
class AnimatorController;

// What Animator and ClipPlayer share: registration with the animation system while live, the
// speed and clock they run on, and the operations their events call.
class AnimatedComponent : public Component {
public:
    // Multiplies the time the component advances by; 0 holds it still. Below 0 counts as 0.
    float speed = 1.0f;
    // Runs on real time, so it keeps moving while the game is paused by the time scale.
    bool useUnscaledTime = false;

    // Binds an event name to a component operation taking nothing or one value made from the
    // event's integer; a destroyed target is skipped. Several bindings of one name all run.
    template <class T, class... Params>
    void BindEvent(std::string eventName, T* target, void (T::*op)(Params...)) {
        events_.Bind(std::move(eventName), target, op);
    }
    void BindEvent(std::string eventName, std::function<void(int)> call) {
        events_.Bind(std::move(eventName), std::move(call));
    }
    const AnimationEventBindings& EventBindings() const { return events_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

    // Advances by `dt` seconds of the component's clock (already chosen, above 0).
    virtual void Advance(float dt) = 0;
    // What the component is, for log lines ("Animator", "ClipPlayer").
    virtual const char* KindName() const = 0;

    // Marks a jump (a new state or clip, or a stop): an event pass running across it ends.
    void BumpSerial() { ++serial_; }
    unsigned Serial() const { return serial_; }
    // Calls the bindings of `e`; false when the call disabled the component or made it jump,
    // so the rest of the pass must not fire.
    // `timeline` names the state or clip for the log ("state 'Attack'").
    bool Fire(const AnimationEvent& e, unsigned serial, std::string_view kind,
              const std::string& timeline);
    // True once the component has been live.
    bool HasWoken() const { return woken_; }
    // True the first time a warning of `kind` about `name` comes up (nothing is allocated after).
    bool FirstWarning(char kind, std::string_view name) const;
    void Warn(std::string_view text) const;
    AnimationSystem* System() const { return system_; }

private:
    friend class AnimationSystem;
    AnimationSystem* system_ = nullptr;
    int slot_ = -1;
    unsigned serial_ = 0;
    bool woken_ = false;
    AnimationEventBindings events_;
    mutable std::vector<std::string> warned_;
};

// Advances every live animator and clip player in its animation phase, after the routines, with
// the frame's game time (a time scale of 0 freezes them: no time, events or transitions).
class AnimationSystem : public System {
public:
    void OnAnimate(World& world, float dt) override;

    std::size_t Count() const { return list_.Count(); }

    // Called by the components.
    void Register(AnimatedComponent& c);
    void Unregister(AnimatedComponent& c);
    // Logs a controller's build errors once per world, when the first animator using it wakes.
    void ReportErrors(World& world, const std::shared_ptr<const AnimatorController>& controller,
                      std::string_view objectName);

private:
    SlotList<AnimatedComponent, &AnimatedComponent::slot_> list_;
    std::vector<std::shared_ptr<const AnimatorController>> reported_;
};

}  // namespace arena
