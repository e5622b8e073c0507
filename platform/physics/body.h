#pragma once

#include <cstdint>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace arena::physics {

// A handle to a body. The generation makes an id of a destroyed body read as invalid even
// after its slot is reused; a default id is never valid.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const BodyId&) const = default;
};

enum class BodyKind : std::uint8_t {
    Static,     // never moves under simulation; may still be placed by hand
    Dynamic,    // moved by gravity, forces and contacts
    Kinematic,  // moved only by setting its pose; pushes dynamic bodies, is not pushed
};

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

// One primitive per body, centred at `offset` in the body's frame. The centre of mass sits at
// the shape's centre, so a body turns about its shape, not about its origin.
struct ShapeDef {
    ShapeKind kind = ShapeKind::Box;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                    // sphere, capsule
    float height = 2.0f;                    // capsule, tip to tip along local y (>= 2 radius)
    Vector3 offset;

    static ShapeDef Box(Vector3 halfExtents, Vector3 offset = {}) {
        ShapeDef s;
        s.kind = ShapeKind::Box;
        s.halfExtents = halfExtents;
        s.offset = offset;
        return s;
    }
    static ShapeDef Sphere(float radius, Vector3 offset = {}) {
        ShapeDef s;
        s.kind = ShapeKind::Sphere;
        s.radius = radius;
        s.offset = offset;
        return s;
    }
    static ShapeDef Capsule(float radius, float height, Vector3 offset = {}) {
        ShapeDef s;
        s.kind = ShapeKind::Capsule;
        s.radius = radius;
        s.height = height;
        s.offset = offset;
        return s;
    }
};

// World axes about which a body may not turn (a standing character locks x and z).
struct RotationLock {
    bool x = false;
    bool y = false;
    bool z = false;
};

inline constexpr int kLayerCount = 32;
// Ray casts and overlap queries skip this layer unless their mask names it.
inline constexpr int kIgnoreQueriesLayer = 2;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr std::uint32_t kDefaultQueryLayers = kAllLayers & ~(1u << kIgnoreQueriesLayer);

// Which bodies a ray or overlap query may report.
struct QueryFilter {
    std::uint32_t layerMask = kDefaultQueryLayers;
    // Triggers are hit by default, so a body whose only collider is a trigger can still be
    // picked by a ray; put trigger volumes that must not block rays on layer 2.
    bool hitTriggers = true;
    BodyId ignore;  // e.g. the querying body itself
};

struct BodyDef {
    BodyKind kind = BodyKind::Dynamic;
    ShapeDef shape;
    Vector3 position;
    Quaternion rotation;
    float mass = 1.0f;  // dynamic bodies; kept for when a kinematic body turns dynamic
    bool isTrigger = false;
    int layer = 0;             // 0..31
    float friction = 0.5f;     // the pair's friction is the product of both
    float restitution = 0.0f;  // the pair's restitution is the product of both
    // Fraction of velocity lost per second, 0..1: v(t) = v0 * (1 - damping)^t.
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    RotationLock lockRotation;
    bool neverSleep = false;
    // Sweeps the body between steps so that a fast one cannot pass through solid bodies.
    // Triggers are not swept.
    bool continuous = false;
    std::uint64_t userData = 0;
};

enum class ForceMode : std::uint8_t {
    Force,    // newtons, acting over the next step only: dv = F * dt / m
    Impulse,  // newton-seconds, an instant change of momentum: dv = J / m
};

}  // namespace arena::physics
