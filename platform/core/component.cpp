/*
 * Joins a component to its world: switching it on or off makes it live or not live, and its
 * routines run in the world's scheduler with the component as owner. Life tokens for pooled
 * storage are handed over through a thread-local slot, which must be filled just before the
 * construction it is meant for.
 */
#include "platform/core/component.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace arena {

namespace detail {
namespace {
thread_local std::shared_ptr<LifeToken> t_nextToken;
}

std::shared_ptr<LifeToken> ComponentToken() {
    if (!t_nextToken) return std::make_shared<LifeToken>();
    // Moving empties the slot, so a token serves one component only.
    std::shared_ptr<LifeToken> token = std::move(t_nextToken);
    token->alive = true;
    ++token->generation;
    return token;
}

void SetNextComponentToken(std::shared_ptr<LifeToken> token) {
    t_nextToken = std::move(token);
}
}  // namespace detail

Component::~Component() = default;

World& Component::GetWorld() const {
    return object_->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Here only the flag changes.
    if (!object_ || pendingCreate_ || !object_->ActiveInHierarchy()) return;
    World& w = GetWorld();
    WorldScope scope(w);
    if (enabled)
        w.MakeLive(*this);
    else
        w.MakeNotLive(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    World& w = GetWorld();
    if (!object_->ActiveInHierarchy()) {
        // The unstarted routine is destroyed with the parameter, without running a step.
        w.GetLog().Warning("routine not started: object '" + object_->Name() + "' is inactive");
        return {};
    }
    WorldScope scope(w);
    return w.Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    GetWorld().Routines().Stop(id);
}

void Component::StopAllRoutines() {
    GetWorld().Routines().StopAll(this);
}

}  // namespace arena
