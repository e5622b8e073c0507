#include "platform/sensors/range_sensor.h"

#include <algorithm>
#include <bit>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"

namespace arena {
namespace {

// Working space of a pulse, shared by all the sensors of a world: it grows once to the largest
// answer rather than once per sensor.
struct PulseScratch {
    std::vector<SceneObject*> seen;
    // Squared distance (its bits, which order as the float does for values >= 0) above the
    // index in `detected_`, so that one integer compare sorts by distance and keeps ties in
    // the order they were found.
    std::vector<std::uint64_t> keys;
};
WorldLocal<PulseScratch> g_scratch;

std::uint64_t DistanceKey(float distance2, std::size_t index) {
    return (std::uint64_t{std::bit_cast<std::uint32_t>(distance2)} << 32) |
           static_cast<std::uint32_t>(index);
}

// With half as much again: a world whose body count rises by one now and then (bullets in
// flight) does not make every sensor grow its lists each time.
template <class T>
void ReserveAtLeast(std::vector<T>& v, std::size_t n) {
    if (v.capacity() < n) v.reserve(n + n / 2);
}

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

    if (detectTags != resolvedTags_) {
        resolvedTags_ = detectTags;
        tagIds_.clear();
        tagMask_ = 0;
        for (const std::string& tag : detectTags) {
            int id = w.TagId(tag);
            tagIds_.push_back(id);
            if (id < 64) tagMask_ |= std::uint64_t{1} << id;
        }
    }
    const bool anyTag = detectTags.empty();

    // No pulse sees more objects than there are bodies: with room for all of them, the lists
    // never grow again while the scene keeps its size.
    const std::size_t bound = physics->Sim().BodyCount();
    ReserveAtLeast(detected_, bound);
    ReserveAtLeast(byDistance_, bound);
    PulseScratch& scratch = g_scratch.In(w);
    ReserveAtLeast(scratch.seen, bound);
    ReserveAtLeast(scratch.keys, bound);

    Vector3 origin = Object().Position();
    scratch.seen.clear();
    physics->OverlapSphereObjects(origin, range, scratch.seen,
                                  {.layerMask = layerMask, .hitTriggers = detectTriggers});
    SceneObject* ownRoot = Object().Root();
    std::vector<std::uint64_t>& keys = scratch.keys;
    keys.clear();
    for (SceneObject* o : scratch.seen) {
        if (!o->ActiveInHierarchy() || o->Root() == ownRoot) continue;
        if (!anyTag && !TagWanted(o->TagId())) continue;
        keys.push_back(DistanceKey((o->Position() - origin).SqrMagnitude(), detected_.size()));
        detected_.push_back(o);
    }
    std::sort(keys.begin(), keys.end());
    // An object seen through several colliders is listed once, where it was first seen. Its
    // entries share one distance, so a duplicate sits in the run of equal distances before it.
    std::size_t runStart = 0;
    bool anyDuplicate = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if ((keys[i] >> 32) != (keys[runStart] >> 32)) runStart = i;
        const auto at = static_cast<std::uint32_t>(keys[i]);
        SceneObject* o = detected_[at];
        // The first entry of an object in its run is never cleared, so a cleared one compares
        // unequal here and the test stays right.
        bool seen = false;
        for (std::size_t j = runStart; j < i && !seen; ++j)
            seen = detected_[static_cast<std::uint32_t>(keys[j])] == o;
        if (seen) {
            detected_[at] = nullptr;
            anyDuplicate = true;
            continue;
        }
        byDistance_.push_back(o);
    }
    if (anyDuplicate) std::erase(detected_, nullptr);
}

}  // namespace arena
