/*
 * Relays an object's navigation calls to the crowd reached through the world's NavSystem, which is
 * looked up afresh for each call. The destination is also kept here, so one set before the agent
 * has a crowd id is remembered although nothing is sent. Without a system, crowd or id the queries
 * return zero or false.
 */
#include "platform/nav/nav_agent.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/nav/nav_system.h"

namespace arena {

NavSystem* NavAgent::System() const {
    return GetWorld().GetSystem<NavSystem>();
}

NavAgentParams NavAgent::Params() const {
    NavAgentParams p;
    p.radius = radius;
    p.height = height;
    p.maxSpeed = speed;
    p.maxAcceleration = acceleration;
    p.stoppingDistance = stoppingDistance;
    p.avoidance = avoidance;
    return p;
}

void NavAgent::OnEnable() {
    if (auto* s = System()) s->Attach(*this);
}

void NavAgent::OnDisable() {
    if (auto* s = System()) s->Detach(*this);
    hasDestination_ = false;
}

void NavAgent::SetDestination(Vector3 destination) {
    destination_ = destination;
    hasDestination_ = true;
    auto* s = System();
    if (s && s->Crowd() && !id_.IsNull()) s->Crowd()->SetDestination(id_, destination);
}

void NavAgent::Stop() {
    hasDestination_ = false;
    auto* s = System();
    if (s && s->Crowd() && !id_.IsNull()) s->Crowd()->ClearDestination(id_);
}

// The object moves even without a crowd agent, but the result is then false. Otherwise the crowd's
// position is written back: the snapped point, or the old spot when no mesh was near enough.
bool NavAgent::Warp(Vector3 position) {
    auto* s = System();
    Object().SetPosition(position);
    if (!s || !s->Crowd() || id_.IsNull()) return false;
    bool ok = s->Crowd()->Teleport(id_, position);
    Object().SetPosition(s->Crowd()->Position(id_));
    writtenVersion_ = Object().TransformVersion();
    return ok;
}

Vector3 NavAgent::Velocity() const {
    auto* s = System();
    return s && s->Crowd() && !id_.IsNull() ? s->Crowd()->Velocity(id_) : Vector3{};
}

float NavAgent::RemainingDistance() const {
    auto* s = System();
    return s && s->Crowd() && !id_.IsNull() ? s->Crowd()->RemainingDistance(id_) : 0.0f;
}

bool NavAgent::HasArrived() const {
    auto* s = System();
    return s && s->Crowd() && !id_.IsNull() && s->Crowd()->HasArrived(id_);
}

}  // namespace arena
