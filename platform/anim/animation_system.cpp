/*
 * Keeps the live animated components in a list and hands each one its time step every frame.
 * Enabling a component adds it to the list if the world has a system, and disabling removes it.
 * While advancing, components call back into Fire, which runs the bindings and then compares
 * serials to tell whether the pass may go on. Repeated log lines are held back by memory kept per
 * component, per world or per system.
 */
#include "platform/anim/animation_system.h"

#include <algorithm>

#include "platform/anim/animator_controller.h"
#include "platform/core/world.h"

namespace arena {
namespace {

WorldLocal<bool> g_missingSystemReported{false};

}  // namespace

// --- AnimatedComponent -------------------------------------------------------------------

void AnimatedComponent::OnEnable() {
    woken_ = true;
    World& world = GetWorld();
    system_ = world.GetSystem<AnimationSystem>();
    if (!system_) {
        // The flag belongs to the world, so many components without a system produce one error
        // between them.
        bool& reported = g_missingSystemReported.In(world);
        if (!reported) {
            reported = true;
            world.GetLog().Error(std::string(KindName()) + " on '" + Object().Name() +
                                 "': the world has no AnimationSystem; nothing animates");
        }
        return;
    }
    system_->Register(*this);
}

void AnimatedComponent::OnDisable() {
    // Bumped so that an event which disables and re-enables its own component still ends the
    // running pass: the component is active again, but its serial differs.
    BumpSerial();
    if (system_) system_->Unregister(*this);
}

bool AnimatedComponent::Fire(const AnimationEvent& e, unsigned serial, std::string_view kind,
                             const std::string& timeline) {
    if (!events_.Invoke(e.name, e.argument) && FirstWarning('e', e.name))
        Warn("event '" + e.name + "' of " + std::string(kind) + " '" + timeline +
             "' has no receiver");
    return IsActiveAndEnabled() && serial_ == serial;
}

bool AnimatedComponent::FirstWarning(char kind, std::string_view name) const {
    // Keys are the kind character followed by the name, so kind 'p' and name "Speed" are stored as
    // "pSpeed". Comparing in two parts avoids building a string on each repeat.
    for (const std::string& k : warned_)
        if (k.size() == name.size() + 1 && k[0] == kind && std::string_view(k).substr(1) == name)
            return false;
    warned_.push_back(kind + std::string(name));
    return true;
}

void AnimatedComponent::Warn(std::string_view text) const {
    GetWorld().GetLog().Warning(std::string(KindName()) + " on '" + Object().Name() +
                                "': " + std::string(text));
}

// --- AnimationSystem ---------------------------------------------------------------------

void AnimationSystem::Register(AnimatedComponent& c) {
    list_.Add(c);
}

void AnimationSystem::Unregister(AnimatedComponent& c) {
    list_.Remove(c);
}

void AnimationSystem::OnAnimate(World& world, float dt) {
    const float unscaled = world.GetTime().unscaledDeltaTime;
    // Components that wake during the pass start moving next frame.
    list_.Walk([&](AnimatedComponent& c) {
        // A negative speed gives a step of 0, which the next check drops, so Advance only sees
        // positive steps.
        float step = (c.useUnscaledTime ? unscaled : dt) * std::max(0.0f, c.speed);
        if (step > 0.0f) c.Advance(step);
    });
}

void AnimationSystem::ReportErrors(World& world,
                                   const std::shared_ptr<const AnimatorController>& controller,
                                   std::string_view objectName) {
    if (!controller || controller->Errors().empty()) return;
    // Compared by pointer. The list shares ownership, so a reported controller's address cannot be
    // reused by a new one and hide its errors.
    for (const auto& r : reported_)
        if (r == controller) return;
    reported_.push_back(controller);
    for (const std::string& e : controller->Errors())
        world.GetLog().Error("animator controller of '" + std::string(objectName) + "': " + e);
}

}  // namespace arena
