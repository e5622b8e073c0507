#include "platform/sensors/range_sensor.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace arena {

const std::vector<SceneObject*>& RangeSensor::Detected() {
    Pulse();
    return detected_;
}

const std::vector<SceneObject*>& RangeSensor::DetectedByDistance() {
    Pulse();
    return byDistance_;
}

SceneObject* RangeSensor::Nearest() {
    Pulse();
    return byDistance_.empty() ? nullptr : byDistance_.front();
}

void RangeSensor::Pulse() {
    World& w = GetWorld();
    if (pulsedFrame_ == w.GetTime().frameCount) return;
    pulsedFrame_ = w.GetTime().frameCount;
    detected_.clear();
    byDistance_.clear();
    auto* physics = w.GetSystem<physics::PhysicsSystem>();
    if (!physics || !IsActiveAndEnabled()) return;

    Vector3 origin = Object().Position();
    scratch_.clear();
    physics->OverlapSphere(origin, range, scratch_, layerMask, detectTriggers);
    SceneObject* ownRoot = Object().Root();
    for (Collider* c : scratch_) {
        SceneObject* o = c->ReportTarget();
        if (!o) o = &c->Object();
        if (!o->ActiveInHierarchy() || o->Root() == ownRoot) continue;
        if (!detectTags.empty() &&
            std::find(detectTags.begin(), detectTags.end(), o->Tag()) == detectTags.end())
            continue;
        if (std::find(detected_.begin(), detected_.end(), o) != detected_.end()) continue;
        detected_.push_back(o);
    }
    byDistance_ = detected_;
    std::stable_sort(byDistance_.begin(), byDistance_.end(), [&](SceneObject* a, SceneObject* b) {
        return (a->Position() - origin).SqrMagnitude() < (b->Position() - origin).SqrMagnitude();
    });
}

}  // namespace arena
