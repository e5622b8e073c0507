#pragma once

#include <cstdint>

#include "platform/math/vector.h"
#include "platform/physics/body.h"

namespace arena::physics {

enum class ContactType : std::uint8_t { TriggerBegin, TriggerEnd, CollisionBegin, CollisionEnd };

// One point of a touching pair, seen from the event's `self`.
struct ContactPoint {
    Vector3 point;     // world space, midway between the two surfaces
    Vector3 normal;    // unit, from `other` toward `self` (up for a body resting on a floor)
    float separation;  // negative while the surfaces overlap
};

// A change in the touching state of a pair, addressed to `self`. Every pair produces one event
// for each of its two bodies, so a trigger and the collider entering it both hear of it.
struct ContactEvent {
    ContactType type;
    BodyId self;
    BodyId other;
    std::uint64_t selfUserData;
    std::uint64_t otherUserData;
    // Velocity of `other` minus velocity of `self` as the step began: positive along the
    // normals when the bodies were closing in. Zero on end events.
    Vector3 relativeVelocity;
    // Slice of PhysicsWorld::Points(); only collision begin events carry points.
    std::uint32_t firstPoint;
    std::uint32_t pointCount;
};

}  // namespace arena::physics
