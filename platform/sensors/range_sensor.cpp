#include "platform/sensors/range_sensor.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace arena {
namespace {

struct Candidate {
    float distance2;
    int order;  // in the overlap's answer, so that ties keep that order
    SceneObject* object;
};

// Working space of a pulse, shared by all the sensors of a world: it grows once to the largest
// answer rather than once per sensor.
struct PulseScratch {
    std::vector<Collider*> colliders;
    std::vector<Candidate> candidates;
};
WorldLocal<PulseScratch> g_scratch;

}  // namespace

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
    PulseScratch& scratch = g_scratch.In(w);
    std::vector<Candidate>& candidates = scratch.candidates;
    scratch.colliders.clear();
    physics->OverlapSphere(origin, range, scratch.colliders, layerMask, detectTriggers);
    SceneObject* ownRoot = Object().Root();
    candidates.clear();
    for (Collider* c : scratch.colliders) {
        SceneObject* o = c->ReportTarget();
        if (!o) o = &c->Object();
        if (!o->ActiveInHierarchy() || o->Root() == ownRoot) continue;
        if (!detectTags.empty() &&
            std::find(detectTags.begin(), detectTags.end(), o->Tag()) == detectTags.end())
            continue;
        candidates.push_back(
            {(o->Position() - origin).SqrMagnitude(), static_cast<int>(candidates.size()), o});
        detected_.push_back(o);
    }
    // Distances are worked out once, and std::sort needs no buffer as std::stable_sort does:
    // a sensor pulse allocates nothing once its vectors have grown.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance2 < b.distance2 || (a.distance2 == b.distance2 && a.order < b.order);
    });
    // An object seen through several colliders is listed once, where it was first seen. Its
    // entries share one distance, so a duplicate sits in the run of equal distances before it.
    std::size_t runStart = 0;
    bool anyDuplicate = false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        if (c.distance2 != candidates[runStart].distance2) runStart = i;
        bool seen = false;
        for (std::size_t j = runStart; j < i && !seen; ++j) seen = candidates[j].object == c.object;
        if (seen) {
            detected_[static_cast<std::size_t>(c.order)] = nullptr;
            anyDuplicate = true;
            continue;
        }
        byDistance_.push_back(c.object);
    }
    if (anyDuplicate) std::erase(detected_, nullptr);
}

}  // namespace arena
