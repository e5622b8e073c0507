/*
 * Wraps a Bullet world behind generation-checked body ids and turns its contact manifolds into
 * begin and end events. Bodies live in reused slots, and each Bullet object carries its slot
 * index, which is how the pair filter, rays, overlaps and contacts get back to a slot. A step runs
 * Bullet once, then compares the touching pairs with those of the step before. Bullet places a
 * body at its shape's centre, so poses are shifted by the offset on the way in and out. Changes to
 * a body's kind or layer take it out of the world and insert it again.
 */
#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/math/mathf.h"

namespace arena::physics {
namespace {

// A pair starts touching once its closest points are this near; it keeps touching until the
// manifold loses its last point, which Bullet drops past its breaking threshold (0.02). The gap
// keeps a resting body from flickering between begin and end.
constexpr btScalar kTouchDistance = 0.001f;

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(Vector3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
bool Finite(Quaternion q) {
    return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w);
}

btQuaternion NormalizedOrIdentity(Quaternion q) {
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Written as a negated comparison so that NaN also ends up here. A length that overflows to
    // infinity gives the identity too, where dividing by it would give a zero quaternion.
    if (!(len2 > 1e-12f) || !Finite(len2)) return btQuaternion::getIdentity();
    float inv = 1.0f / std::sqrt(len2);
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

// Squared distance from p to the segment a-b.
btScalar SegmentDistance2(const btVector3& p, const btVector3& a, const btVector3& b) {
    btVector3 ab = b - a;
    btScalar len2 = ab.length2();
    // A capsule whose height equals two radii has a segment of no length; t = 0 then measures to
    // its single point and avoids dividing by zero.
    btScalar t = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
    return (a + ab * t - p).length2();
}

// The packed ids of both bodies, with the lower body index in `a`, so a pair has one key whichever
// way round Bullet holds it. The ordering lets the sorted lists of two steps be merged.
struct PairKey {
    std::uint64_t a;
    std::uint64_t b;
    constexpr auto operator<=>(const PairKey&) const = default;
};

// The index takes the high half, so keys sort by slot first: index 3, generation 2 packs to
// 0x0000000300000002. The generation keeps a new body in a reused slot from passing for the old
// one.
std::uint64_t Pack(BodyId id) {
    return (std::uint64_t{id.index} << 32) | id.generation;
}
BodyId Unpack(std::uint64_t v) {
    return {static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v)};
}

struct TouchingPair {
    PairKey key;
    std::uint64_t userDataA;
    std::uint64_t userDataB;
    bool trigger;
    // The smallest distance among the pair's contact points, negative when they overlap.
    btScalar closest;
    // Only valid during the step that found the pair.
    const btPersistentManifold* manifold;
    // Whether `a` is Bullet's body0. Emit needs it to turn the contact normal toward the right
    // body.
    bool aIsBody0;
};

// Bullet keeps the predictive contacts of swept bodies from the end of one step to the start of
// the next, and removing a body does not drop them: they would point at a freed body.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void ForgetPredictiveContacts(const btCollisionObject* body) {
        // Backwards, because a removed entry is replaced by the last one, which has then been
        // looked at already.
        for (int i = m_predictiveManifolds.size() - 1; i >= 0; --i) {
            btPersistentManifold* m = m_predictiveManifolds[i];
            if (m->getBody0() != body && m->getBody1() != body) continue;
            m_dispatcher1->releaseManifold(m);
            m_predictiveManifolds.swap(i, m_predictiveManifolds.size() - 1);
            m_predictiveManifolds.pop_back();
        }
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    // One slot of `bodies`. The slot outlives the body in it and is used again under a new
    // generation. `shape` stands before `rigid` so that the Bullet body, which points to the
    // shape, is destroyed first. Growing the vector moves these structs but not the Bullet objects
    // they own, so Bullet's own pointers stay good while references to a Body do not.
    struct Body {
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btRigidBody> rigid;
        btVector3 offset{0, 0, 0};  // shape centre in the body frame
        // Local inertia for `mass`, kept so that a kinematic body can turn dynamic without
        // computing it again.
        btVector3 inertia{0, 0, 0};
        btVector3 angularFactor{1, 1, 1};
        // The velocity before the solver changed it, taken by PreTick. Contact events need the
        // speed of the approach, which is gone once the step has resolved the contact. Static
        // bodies keep zero.
        btVector3 startVelocity{0, 0, 0};
        std::uint64_t userData = 0;
        std::uint32_t generation = 1;
        float mass = 0.0f;
        ShapeKind shapeKind = ShapeKind::Box;
        BodyKind kind = BodyKind::Static;
        std::uint8_t layer = 0;
        bool trigger = false;
        // Whether the body is in Bullet's world. A disabled body keeps its slot, shape and pose
        // but takes no part in steps or queries.
        bool enabled = false;
        bool alive = false;
        bool neverSleep = false;
    };

    // What an overlap query reads of a body besides its pose, by body index: a copy of the
    // body's fields, packed small so that a query over hundreds of bodies stays in cache.
    // Written by Cache() whenever one of them changes.
    struct QueryShape {
        // The sphere's radius; the capsule's radius and half height; the box's half extents
        // with Bullet's margin.
        float size[3] = {0, 0, 0};
        // Kept here so that a query can form a full BodyId without touching `bodies`.
        std::uint32_t generation = 0;
        ShapeKind kind = ShapeKind::Box;
        std::uint8_t layer = 0;
        bool trigger = false;
    };

    // Decides which broadphase pairs reach the narrowphase: the layer matrix, and only pairs
    // in which something can happen (a trigger with a moving body, or a dynamic body).
    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
            const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
            // Bullet may ask this while the body is still being added, so the user index, kind,
            // layer and trigger flag must be set before Insert.
            return impl->PairWanted(impl->bodies[o0->getUserIndex()],
                                    impl->bodies[o1->getUserIndex()]);
        }
    };

    struct NearestRay : btCollisionWorld::ClosestRayResultCallback {
        const Impl* impl;
        const QueryFilter* filter;
        NearestRay(const Impl* i, const QueryFilter* f, const btVector3& from, const btVector3& to)
            : ClosestRayResultCallback(from, to), impl(i), filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // Filtered before the shape is tested, so a body that does not pass cannot hide one
            // behind it.
            return impl->Passes(o->getUserIndex(), *filter);
        }
    };

    // Tests each broadphase leaf whose box overlaps the query sphere's box, as the tree walk
    // finds it: the filter first, then the shape against the sphere.
    struct SphereCollector final : btDbvt::ICollide {
        const Impl* impl;
        const QueryFilter* filter;
        btVector3 centre;
        btScalar radius;
        std::vector<BodyId>* out;
        // Inlined into the tree walk, as in a hand-written query.
        [[gnu::always_inline]] void Process(const btDbvtNode* leaf) override {
            const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const int index = object->getUserIndex();
            // Relies on Cache having run for every body in the tree; CreateBody calls it before
            // Insert.
            const QueryShape& q = impl->queryShapes[static_cast<std::size_t>(index)];
            if (!(filter->layerMask & (1u << q.layer))) return;
            if (q.trigger && !filter->hitTriggers) return;
            const BodyId id{static_cast<std::uint32_t>(index), q.generation};
            if (id == filter->ignore) return;
            if (SphereTouches(q, object->getWorldTransform(), centre, radius)) out->push_back(id);
        }
    };

    explicit Impl(WorldSettings s)
        : settings(std::move(s)),
          dispatcher(&collisionConfig),
          world(&dispatcher, &broadphase, &solver, &collisionConfig) {
        if (!settings.log) {
            settings.log = [](std::string_view m) {
                std::fprintf(stderr, "physics: %.*s\n", static_cast<int>(m.size()), m.data());
            };
        }
        for (auto& row : layerMatrix) row = kAllLayers;
        pairFilter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
        world.setGravity(ToBt(settings.gravity));
        // The final `true` asks for the call before the tick's work instead of after it. `this`
        // becomes the world's user info, from which PreTick gets back to the Impl.
        world.setInternalTickCallback(&Impl::PreTick, this, true);
        bodies.reserve(settings.expectedBodies);
        freeSlots.reserve(settings.expectedBodies);
        previous.reserve(settings.expectedPairs);
        current.reserve(settings.expectedPairs);
        // Two events per pair, one for each side.
        events.reserve(settings.expectedPairs * 2);
        points.reserve(settings.expectedPairs * 8);
        queryShapes.reserve(settings.expectedBodies);
        queryStack.reserve(256);
    }

    // `bodies` is declared after `world` and so is destroyed before it. Taking the bodies out
    // first keeps the world from holding pointers to freed ones while it shuts down.
    ~Impl() {
        for (Body& b : bodies) {
            if (!b.alive || !b.enabled) continue;
            world.ForgetPredictiveContacts(b.rigid.get());
            world.removeRigidBody(b.rigid.get());
        }
    }

    static void PreTick(btDynamicsWorld* w, btScalar) {
        auto* self = static_cast<Impl*>(w->getWorldUserInfo());
        // Kinematic velocities are known by now, and nothing has been integrated yet.
        auto& moving = self->world.getNonStaticRigidBodies();
        for (int i = 0; i < moving.size(); ++i) {
            self->bodies[moving[i]->getUserIndex()].startVelocity = moving[i]->getLinearVelocity();
        }
    }

    void Log(const std::string& message) const { settings.log(message); }

    Body* Find(BodyId id) {
        if (id.index >= bodies.size()) return nullptr;
        Body& b = bodies[id.index];
        // A null id fails here too, since no slot ever has generation 0. Callers treat null as a
        // body that is gone and do nothing or return a default.
        return b.alive && b.generation == id.generation ? &b : nullptr;
    }
    const Body* Find(BodyId id) const { return const_cast<Impl*>(this)->Find(id); }

    BodyId IdOf(int index) const {
        return {static_cast<std::uint32_t>(index), bodies[index].generation};
    }

    bool PairWanted(const Body& a, const Body& b) const {
        // One row is enough because SetLayersCollide keeps the matrix symmetric.
        if (!(layerMatrix[a.layer] & (1u << b.layer))) return false;
        // A trigger needs just one side that can move, so a static trigger reports a kinematic
        // body. Without a trigger one side must be dynamic: a kinematic body against a static one
        // makes no pair.
        if (a.trigger || b.trigger) return a.kind != BodyKind::Static || b.kind != BodyKind::Static;
        return a.kind == BodyKind::Dynamic || b.kind == BodyKind::Dynamic;
    }

    bool Passes(int index, const QueryFilter& filter) const {
        const Body& b = bodies[index];
        if (!(filter.layerMask & (1u << b.layer))) return false;
        if (b.trigger && !filter.hitTriggers) return false;
        // A default `ignore` has generation 0 and so matches no body.
        return !(filter.ignore == IdOf(index));
    }

    // Whether the sphere reaches the shape placed at `t` (touching counts).
    static bool SphereTouches(const QueryShape& q, const btTransform& t, const btVector3& centre,
                              btScalar radius) {
        // Brings the sphere into the shape's frame, where the shape is centred at the origin and
        // aligned with the axes. The body's offset plays no part, since Bullet's transform already
        // sits at the shape's centre.
        btVector3 local = t.invXform(centre);
        switch (q.kind) {
            case ShapeKind::Sphere: {
                btScalar reach = radius + q.size[0];
                // Squares are compared to spare the root: radii 1 and 0.5 touch up to a squared
                // distance of 2.25.
                return local.length2() <= reach * reach;
            }
            case ShapeKind::Box: {
                // Clamping each axis gives the point of the box nearest to the sphere's centre.
                // With half extents of 1, a centre at (3, 0.5, 0) gives (1, 0.5, 0), a distance of
                // 2; a centre inside the box gives itself, a distance of 0.
                btVector3 nearest(btClamped(local.x(), -q.size[0], q.size[0]),
                                  btClamped(local.y(), -q.size[1], q.size[1]),
                                  btClamped(local.z(), -q.size[2], q.size[2]));
                return (nearest - local).length2() <= radius * radius;
            }
            case ShapeKind::Capsule: {
                // Half the length of the inner segment, without the caps. A capsule of radius 0.5
                // and height 2 has 0.5 here, and the radius in `reach` adds the rest.
                btScalar h = q.size[1];
                btScalar reach = radius + q.size[0];
                return SegmentDistance2(local, btVector3(0, -h, 0), btVector3(0, h, 0)) <=
                       reach * reach;
            }
        }
        return false;
    }

    // Copies what the queries read of body `index` into its QueryShape.
    void Cache(std::uint32_t index) {
        if (index >= queryShapes.size()) queryShapes.resize(index + 1);
        const Body& b = bodies[index];
        QueryShape& q = queryShapes[index];
        q.generation = b.generation;
        q.kind = b.shapeKind;
        q.layer = b.layer;
        q.trigger = b.trigger;
        q.size[0] = q.size[1] = q.size[2] = 0.0f;
        // DestroyBody calls this after freeing the shape; the entry then keeps just the new
        // generation and zero sizes.
        if (!b.shape) return;
        switch (b.shapeKind) {
            case ShapeKind::Box: {
                // btBoxShape stores its extents less the collision margin, so the margin is added
                // back to get the full size.
                btVector3 half =
                    static_cast<btBoxShape*>(b.shape.get())->getHalfExtentsWithMargin();
                q.size[0] = half.x();
                q.size[1] = half.y();
                q.size[2] = half.z();
                break;
            }
            case ShapeKind::Sphere:
                q.size[0] = static_cast<btSphereShape*>(b.shape.get())->getRadius();
                break;
            case ShapeKind::Capsule: {
                const auto* cap = static_cast<btCapsuleShape*>(b.shape.get());
                q.size[0] = cap->getRadius();
                q.size[1] = cap->getHalfHeight();
                break;
            }
        }
    }

    void Insert(Body& b) {
        // PairFilter stands in for Bullet's own group test, so these groups decide nothing. Bullet
        // picks its body lists and sets the body's gravity while adding, from the flags and mass
        // of that moment, so ApplyKind must come before this call.
        world.addRigidBody(b.rigid.get(), btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter);
    }
    // Bullet leaves sleeping bodies hanging in the air when what they rest on moves or goes.
    void WakeTouching(const Body& b) {
        const btCollisionObject* self = b.rigid.get();
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            // Bodies are found through manifolds alone, so this must run while the contacts of `b`
            // still exist.
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* other = m->getBody0() == self   ? m->getBody1()
                                             : m->getBody1() == self ? m->getBody0()
                                                                     : nullptr;
            if (other && !other->isStaticOrKinematicObject()) {
                const_cast<btCollisionObject*>(other)->activate(true);
            }
        }
    }

    void Remove(Body& b) {
        world.ForgetPredictiveContacts(b.rigid.get());
        // Before the removal, which releases the manifolds that tell who was touching.
        WakeTouching(b);
        world.removeRigidBody(b.rigid.get());
    }

    // A sleeping body would find no contacts in its rebuilt pairs and report false ends.
    void Reinsert(Body& b) {
        // A disabled body has no pairs to rebuild; the new rules apply when it is inserted again.
        if (!b.enabled) return;
        Remove(b);
        Insert(b);
        if (b.kind == BodyKind::Dynamic) b.rigid->activate(true);
    }

    // Turns a body's Bullet flags and mass into those of `kind` (dynamic or kinematic).
    void ApplyKind(Body& b, BodyKind kind) {
        btRigidBody& r = *b.rigid;
        b.kind = kind;
        // Clears just the two kind bits. The rest must survive, such as the flag that keeps a
        // trigger from pushing anything.
        int flags = r.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (kind == BodyKind::Dynamic) {
            r.setMassProps(b.mass, b.inertia);
            r.setCollisionFlags(flags);
            // The world-space inertia depends on the local inertia just set and on the current
            // rotation, so it is computed again after setMassProps.
            r.updateInertiaTensor();
            r.setAngularFactor(b.angularFactor);
            r.forceActivationState(b.neverSleep ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        } else {
            // Mass 0 makes Bullet mark the body static, which is why the flags are written after
            // it and from the value read before.
            r.setMassProps(0, btVector3(0, 0, 0));
            r.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet skips sleeping bodies when it works out kinematic velocities, so a kinematic
            // body must never fall asleep.
            r.forceActivationState(DISABLE_DEACTIVATION);
        }
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
        // Bullet gets a kinematic body's velocity from the gap between this transform and the
        // world transform. Left stale, it would show up as a sudden speed in the next step. The
        // velocities are zeroed as well, so a body that changes kind starts from rest.
        r.setInterpolationWorldTransform(r.getWorldTransform());
        r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        r.clearForces();
        b.startVelocity.setZero();
    }

    btTransform CentreTransform(const Body& b, Vector3 position, const btQuaternion& rotation) {
        btTransform t(rotation, ToBt(position));
        // The offset turns with the body. With the body at the origin, offset (0, 1, 0) and a
        // quarter turn about z, the centre lies at (-1, 0, 0). Position() undoes this.
        t.setOrigin(t.getOrigin() + t.getBasis() * b.offset);
        return t;
    }

    // Puts a body at a centre transform. `teleport` matters for kinematic bodies alone: without it
    // the move becomes a velocity that pushes what is in the way, with it the body jumps and has
    // no speed. A dynamic body jumps either way and keeps its velocity.
    void Place(Body& b, const btTransform& t, bool teleport) {
        btRigidBody& r = *b.rigid;
        r.setWorldTransform(t);
        // The interpolation transform keeps the old pose, and the next step divides the gap by its
        // length: a move of 0.1 in a step of 0.02 s gives a velocity of 5.
        if (b.kind == BodyKind::Kinematic && !teleport) return;  // swept by the next step
        r.setInterpolationWorldTransform(t);
        if (b.kind == BodyKind::Kinematic) {
            r.setLinearVelocity(btVector3(0, 0, 0));
            r.setAngularVelocity(btVector3(0, 0, 0));
        }
        // A disabled body is not in the broadphase, so it has no box to update and no contacts to
        // wake.
        if (!b.enabled) return;
        // An awake dynamic body's neighbours share its island and are awake already.
        if (b.kind != BodyKind::Dynamic || r.getActivationState() == ISLAND_SLEEPING) {
            WakeTouching(b);
        }
        if (b.kind == BodyKind::Dynamic) r.activate(true);
        // Refreshes the broadphase box now, so that queries made before the next step find the
        // body at its new place.
        world.updateSingleAabb(&r);
    }

    void GatherContacts();
    void Emit(const TouchingPair& pair, bool begin);

    WorldSettings settings;
    // The world holds pointers to the dispatcher, broadphase, solver and configuration. They are
    // declared before it so that they are built first and destroyed last.
    btDefaultCollisionConfiguration collisionConfig;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world;
    PairFilter pairFilter;
    std::uint32_t layerMatrix[kLayerCount];

    std::vector<Body> bodies;
    std::vector<std::uint32_t> freeSlots;
    std::size_t liveCount = 0;

    // The pairs touching after the last step. Their manifold pointers are stale by the next step
    // and must not be read.
    std::vector<TouchingPair> previous;  // sorted by key
    std::vector<TouchingPair> current;
    std::vector<ContactEvent> events;
    std::vector<ContactPoint> points;

    std::vector<QueryShape> queryShapes;
    // Working stack of SphereOverlap, kept to save an allocation per query. As all queries share
    // it, two overlaps on one world must not run at the same time.
    mutable btNodeStack queryStack;
};

// Lists the pairs touching after this step, sorts them, and merges them with the sorted list of
// the last step to find which began and which ended. Must run right after the simulation step,
// while the manifolds are current.
void PhysicsWorld::Impl::GatherContacts() {
    current.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        // A manifold can exist while just the bounding boxes overlap; without points nothing
        // touches.
        if (n == 0) continue;
        const int i0 = m->getBody0()->getUserIndex();
        const int i1 = m->getBody1()->getUserIndex();
        // Fixes the side by slot index, as Bullet may hold the same two bodies in either order.
        // Bodies in slots 7 and 2 always give slot 2 as `a`.
        const bool aIsBody0 = i0 < i1;
        const Body& a = bodies[aIsBody0 ? i0 : i1];
        const Body& b = bodies[aIsBody0 ? i1 : i0];
        PairKey key{Pack(IdOf(aIsBody0 ? i0 : i1)), Pack(IdOf(aIsBody0 ? i1 : i0))};

        // With the limit of 0.001, a gap of 0.01 does not begin a contact, yet a pair already in
        // `previous` goes on touching at that gap.
        btScalar closest = BT_LARGE_FLOAT;
        for (int p = 0; p < n; ++p) {
            closest = std::min(closest, m->getContactPoint(p).getDistance());
        }
        // A new pair needs a point really in contact; a touching one is kept by any point.
        if (closest > kTouchDistance &&
            !std::binary_search(
                previous.begin(), previous.end(), TouchingPair{key},
                [](const TouchingPair& x, const TouchingPair& y) { return x.key < y.key; })) {
            continue;
        }
        current.push_back(
            {key, a.userData, b.userData, a.trigger || b.trigger, closest, m, aIsBody0});
    }
    // A swept body has a second, predictive manifold for the same pair during the step it is
    // swept; keep the deeper one.
    std::sort(current.begin(), current.end(), [](const TouchingPair& x, const TouchingPair& y) {
        return x.key < y.key || (x.key == y.key && x.closest < y.closest);
    });
    // Of equal keys unique keeps the first, which the sort has made the one with the smallest
    // distance.
    current.erase(
        std::unique(current.begin(), current.end(),
                    [](const TouchingPair& x, const TouchingPair& y) { return x.key == y.key; }),
        current.end());

    events.clear();
    points.clear();
    std::size_t p = 0;
    std::size_t c = 0;
    // Walks both sorted lists at once. A key found just in `previous` has ended, one found just in
    // `current` has begun, and one in both makes no event. Previous {A, B} against current {B, C}
    // gives the end of A and the begin of C.
    while (p < previous.size() || c < current.size()) {
        if (c == current.size() || (p < previous.size() && previous[p].key < current[c].key)) {
            Emit(previous[p++], false);
        } else if (p == previous.size() || current[c].key < previous[p].key) {
            Emit(current[c++], true);
        } else {
            ++p;
            ++c;
        }
    }
    // The new list becomes the old one, and the other vector's memory is used again next step.
    std::swap(previous, current);
}

void PhysicsWorld::Impl::Emit(const TouchingPair& pair, bool begin) {
    const BodyId ids[2] = {Unpack(pair.key.a), Unpack(pair.key.b)};
    // Taken from the pair and not from the bodies, since by the time a pair ends either body may
    // be destroyed and its slot in use by another.
    const std::uint64_t user[2] = {pair.userDataA, pair.userDataB};
    btVector3 velocity[2] = {btVector3(0, 0, 0), btVector3(0, 0, 0)};
    // An end may name a body that no longer exists, so velocities are read for begins alone and
    // stay zero otherwise.
    if (begin) {
        velocity[0] = bodies[ids[0].index].startVelocity;
        velocity[1] = bodies[ids[1].index].startVelocity;
    }
    ContactType type = pair.trigger
                           ? (begin ? ContactType::TriggerBegin : ContactType::TriggerEnd)
                           : (begin ? ContactType::CollisionBegin : ContactType::CollisionEnd);
    // One event per body. For a body falling at (0, -5, 0) onto a still floor, the falling side
    // gets (0, 5, 0), which points along its upward normal; the floor gets the reverse of both.
    for (int side = 0; side < 2; ++side) {
        const int other = 1 - side;
        ContactEvent e{type,
                       ids[side],
                       ids[other],
                       user[side],
                       user[other],
                       FromBt(velocity[other] - velocity[side]),
                       static_cast<std::uint32_t>(points.size()),
                       0};
        // Each side gets its own copy of the points, because the normals are turned for it. The
        // slice starts at `points.size()` as it was when the event was made.
        if (type == ContactType::CollisionBegin) {
            // Bullet's normal points from body1 toward body0.
            const bool selfIsBody0 = (side == 0) == pair.aIsBody0;
            const btPersistentManifold& m = *pair.manifold;
            for (int i = 0; i < m.getNumContacts(); ++i) {
                const btManifoldPoint& cp = m.getContactPoint(i);
                btVector3 normal = selfIsBody0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
                btVector3 mid = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f;
                points.push_back({FromBt(mid), FromBt(normal), cp.getDistance()});
                ++e.pointCount;
            }
        }
        events.push_back(e);
    }
}

PhysicsWorld::PhysicsWorld(WorldSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vector3 gravity) {
    if (!Finite(gravity)) {
        impl_->Log("SetGravity: gravity must be finite");
        return;
    }
    impl_->world.setGravity(ToBt(gravity));
    for (Impl::Body& b : impl_->bodies) {
        if (b.alive && b.enabled && b.kind == BodyKind::Dynamic) b.rigid->activate(true);
    }
}

Vector3 PhysicsWorld::Gravity() const {
    return FromBt(impl_->world.getGravity());
}

void PhysicsWorld::Step(float fixedDt) {
    if (!(fixedDt > 0.0f) || !Finite(fixedDt)) {
        impl_->Log("Step: the time step must be positive and finite");
        return;
    }
    // No sub-stepping: one call, one internal step of exactly fixedDt.
    impl_->world.stepSimulation(fixedDt, 0, fixedDt);
    impl_->GatherContacts();
}

// The spans returned here and by Points() view vectors that the next Step clears and refills, so
// they must not be kept past it.
std::span<const ContactEvent> PhysicsWorld::Events() const {
    return impl_->events;
}
std::span<const ContactPoint> PhysicsWorld::Points() const {
    return impl_->points;
}

std::span<const ContactPoint> PhysicsWorld::Points(const ContactEvent& event) const {
    const auto& pts = impl_->points;
    // Subtracting after the first test cannot wrap, where adding the two fields could. With 10
    // points, a slice from 8 of length 3 fails, as 3 > 2.
    if (event.firstPoint > pts.size() || event.pointCount > pts.size() - event.firstPoint) {
        return {};
    }
    return std::span<const ContactPoint>(pts).subspan(event.firstPoint, event.pointCount);
}

// Every check comes before a slot is taken, so a refused definition leaves the world unchanged and
// returns the null id. Most range tests are negated comparisons, which makes NaN fail them.
BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    Impl& w = *impl_;
    const ShapeDef& s = def.shape;
    auto reject = [&](const char* why) {
        w.Log(std::string("CreateBody: ") + why);
        return BodyId{};
    };
    if (!Finite(def.position) || !Finite(def.rotation) || !Finite(s.offset)) {
        return reject("pose and shape offset must be finite");
    }
    if (def.layer < 0 || def.layer >= kLayerCount) return reject("layer must be 0..31");
    if (def.kind == BodyKind::Dynamic && !(def.mass > 0.0f && Finite(def.mass))) {
        return reject("a dynamic body needs a positive mass");
    }
    // Zero is allowed here, but such a body can never be turned dynamic: SetKinematic needs a
    // mass.
    if (def.kind == BodyKind::Kinematic && !(def.mass >= 0.0f && Finite(def.mass))) {
        return reject("mass must not be negative");
    }
    if (!(def.friction >= 0.0f && Finite(def.friction)) ||
        !(def.restitution >= 0.0f && Finite(def.restitution))) {
        return reject("friction and restitution must be finite and not negative");
    }
    if (!(def.linearDamping >= 0.0f && def.linearDamping <= 1.0f) ||
        !(def.angularDamping >= 0.0f && def.angularDamping <= 1.0f)) {
        return reject("damping must be within 0..1");
    }

    std::unique_ptr<btCollisionShape> shape;
    float innerRadius = 0.0f;  // of the largest sphere inside the shape, for sweeping
    switch (s.kind) {
        case ShapeKind::Box:
            if (!(s.halfExtents.x > 0.0f && s.halfExtents.y > 0.0f && s.halfExtents.z > 0.0f) ||
                !Finite(s.halfExtents)) {
                return reject("box half extents must be positive");
            }
            shape = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
            innerRadius = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
            break;
        case ShapeKind::Sphere:
            if (!(s.radius > 0.0f) || !Finite(s.radius)) {
                return reject("sphere radius must be positive");
            }
            shape = std::make_unique<btSphereShape>(s.radius);
            innerRadius = s.radius;
            break;
        case ShapeKind::Capsule:
            if (!(s.radius > 0.0f) || !Finite(s.radius) || !(s.height >= 2.0f * s.radius) ||
                !Finite(s.height)) {
                return reject("capsule needs a positive radius and a height of at least 2 radii");
            }
            // Bullet measures a capsule between the centres of its caps: height 2 with radius 0.5
            // is passed as 1.
            shape = std::make_unique<btCapsuleShape>(s.radius, s.height - 2.0f * s.radius);
            innerRadius = s.radius;
            break;
        default:
            return reject("unknown shape kind");
    }

    std::uint32_t index;
    // A reused slot keeps the generation that DestroyBody raised, so ids of its former body stay
    // invalid. Fields left from that body are overwritten below.
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(w.bodies.size());
        w.bodies.emplace_back();
    }
    Impl::Body& b = w.bodies[index];
    b.shape = std::move(shape);
    b.offset = ToBt(s.offset);
    b.shapeKind = s.kind;
    b.mass = def.kind == BodyKind::Static ? 0.0f : def.mass;
    b.inertia.setZero();
    if (b.mass > 0.0f) b.shape->calculateLocalInertia(b.mass, b.inertia);
    b.angularFactor = btVector3(def.lockRotation.x ? 0 : 1, def.lockRotation.y ? 0 : 1,
                                def.lockRotation.z ? 0 : 1);
    b.startVelocity.setZero();
    b.userData = def.userData;
    b.layer = static_cast<std::uint8_t>(def.layer);
    b.trigger = def.isTrigger;
    b.neverSleep = def.neverSleep;
    b.kind = def.kind;
    b.alive = true;
    b.enabled = true;

    btTransform start = w.CentreTransform(b, def.position, NormalizedOrIdentity(def.rotation));
    // Built with mass 0, which is a static body to Bullet. ApplyKind then sets mass, inertia and
    // flags for the other kinds.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.shape.get(), btVector3(0, 0, 0));
    info.m_startWorldTransform = start;
    info.m_friction = def.friction;
    info.m_restitution = def.restitution;
    info.m_linearDamping = def.linearDamping;
    info.m_angularDamping = def.angularDamping;
    b.rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& r = *b.rigid;
    // The way back from a Bullet object to its slot, used by every callback and query. Must be set
    // before Insert.
    r.setUserIndex(static_cast<int>(index));
    if (def.isTrigger) {
        // Bullet still finds the contacts of a trigger, which the events need, but does not solve
        // them.
        r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    if (def.kind != BodyKind::Static) w.ApplyKind(b, def.kind);
    if (def.continuous && def.kind != BodyKind::Static) {
        // Bullet sweeps the body in steps where it moves farther than the threshold, using a
        // sphere slightly smaller than fits inside. A box with half extents (0.5, 0.1, 0.5) is
        // swept once it moves more than 0.1 in a step, with a sphere of radius 0.09.
        r.setCcdMotionThreshold(innerRadius);
        r.setCcdSweptSphereRadius(innerRadius * 0.9f);
    }
    w.Cache(index);
    w.Insert(b);
    ++w.liveCount;
    return {index, b.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl::Body* b = impl_->Find(id);
    if (!b) return;
    // Out of the world first, while Bullet can still read the body and its shape; then the body
    // goes before the shape it points to.
    if (b->enabled) impl_->Remove(*b);
    b->rigid.reset();
    b->shape.reset();
    b->alive = false;
    b->enabled = false;
    // Generation 0 is reserved for null ids.
    if (++b->generation == 0) b->generation = 1;
    // After the generation has changed, so the cached copy matches the slot. The pair this body
    // was in ends at the next step, under its old id.
    impl_->Cache(id.index);
    impl_->freeSlots.push_back(id.index);
    --impl_->liveCount;
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return impl_->Find(id) != nullptr;
}
std::size_t PhysicsWorld::BodyCount() const {
    return impl_->liveCount;
}

BodyKind PhysicsWorld::Kind(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    return b ? b->kind : BodyKind::Static;
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    return b && b->trigger;
}

float PhysicsWorld::Mass(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    // A kinematic body reads 0 here although its mass is stored for when it turns dynamic.
    return b && b->kind == BodyKind::Dynamic ? b->mass : 0.0f;
}

std::uint64_t PhysicsWorld::UserData(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    return b ? b->userData : 0;
}

void PhysicsWorld::SetUserData(BodyId id, std::uint64_t userData) {
    // An end event still carries the value that was set when the pair was last seen touching.
    if (Impl::Body* b = impl_->Find(id)) b->userData = userData;
}

Vector3 PhysicsWorld::Position(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    if (!b) return {};
    const btTransform& t = b->rigid->getWorldTransform();
    // Takes the rotated offset off again, from the shape's centre back to the body's origin.
    return FromBt(t.getOrigin() - t.getBasis() * b->offset);
}

Quaternion PhysicsWorld::Rotation(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    return b ? FromBt(b->rigid->getWorldTransform().getRotation()) : Quaternion{};
}

void PhysicsWorld::SetPosition(BodyId id, Vector3 position) {
    SetPose(id, position, Rotation(id));
}

void PhysicsWorld::SetRotation(BodyId id, Quaternion rotation) {
    SetPose(id, Position(id), rotation);
}

void PhysicsWorld::SetPose(BodyId id, Vector3 position, Quaternion rotation) {
    Impl::Body* b = impl_->Find(id);
    if (!b) return;
    if (!Finite(position) || !Finite(rotation)) {
        impl_->Log("SetPose: pose must be finite");
        return;
    }
    impl_->Place(*b, impl_->CentreTransform(*b, position, NormalizedOrIdentity(rotation)), false);
}

void PhysicsWorld::Teleport(BodyId id, Vector3 position, Quaternion rotation) {
    Impl::Body* b = impl_->Find(id);
    if (!b) return;
    if (!Finite(position) || !Finite(rotation)) {
        impl_->Log("Teleport: pose must be finite");
        return;
    }
    impl_->Place(*b, impl_->CentreTransform(*b, position, NormalizedOrIdentity(rotation)), true);
}

Vector3 PhysicsWorld::LinearVelocity(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    return b ? FromBt(b->rigid->getLinearVelocity()) : Vector3{};
}

void PhysicsWorld::SetLinearVelocity(BodyId id, Vector3 velocity) {
    Impl::Body* b = impl_->Find(id);
    // The velocity of a kinematic body comes from its poses, so setting one is ignored without a
    // message.
    if (!b || b->kind != BodyKind::Dynamic) return;
    if (!Finite(velocity)) {
        impl_->Log("SetLinearVelocity: velocity must be finite");
        return;
    }
    b->rigid->setLinearVelocity(ToBt(velocity));
    // A sleeping body is not integrated, so the new velocity would have no effect until something
    // else woke it.
    if (b->enabled) b->rigid->activate(true);
}

Vector3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    return b ? FromBt(b->rigid->getAngularVelocity()) * mathf::kRad2Deg : Vector3{};
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vector3 degreesPerSecond) {
    Impl::Body* b = impl_->Find(id);
    if (!b || b->kind != BodyKind::Dynamic) return;
    if (!Finite(degreesPerSecond)) {
        impl_->Log("SetAngularVelocity: velocity must be finite");
        return;
    }
    // Bullet does not apply the rotation lock to a velocity set directly, so it is done here. With
    // x locked, (90, 90, 0) degrees per second becomes about (0, 1.57, 0) radians.
    b->rigid->setAngularVelocity(ToBt(degreesPerSecond * mathf::kDeg2Rad) * b->angularFactor);
    if (b->enabled) b->rigid->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, Vector3 force, ForceMode mode) {
    Impl::Body* b = impl_->Find(id);
    if (!b || b->kind != BodyKind::Dynamic || !b->enabled) return;
    if (!Finite(force)) {
        impl_->Log("AddForce: force must be finite");
        return;
    }
    // An impulse of 10 on mass 2 changes the velocity by 5 at once. A force of 10 on the same mass
    // over a step of 0.02 s changes it by 0.1.
    if (mode == ForceMode::Impulse) {
        b->rigid->applyCentralImpulse(ToBt(force));
    } else {
        // Bullet clears accumulated forces after every step, so this acts on the next one only.
        b->rigid->applyCentralForce(ToBt(force));
    }
    b->rigid->activate(true);
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Impl::Body* b = impl_->Find(id);
    if (!b) return;
    if (b->kind == BodyKind::Static) {
        impl_->Log("SetKinematic: a static body cannot become kinematic or dynamic");
        return;
    }
    // Leaving early matters: ApplyKind would zero the velocities of a body that is already of this
    // kind.
    if (kinematic == (b->kind == BodyKind::Kinematic)) return;
    if (!kinematic && !(b->mass > 0.0f)) {
        impl_->Log("SetKinematic: the body was created without a mass to become dynamic with");
        return;
    }
    // Bullet chose its lists and gravity for the old kind, so the body leaves the world before its
    // flags change and comes back after.
    if (b->enabled) impl_->Remove(*b);
    impl_->ApplyKind(*b, kinematic ? BodyKind::Kinematic : BodyKind::Dynamic);
    if (b->enabled) impl_->Insert(*b);
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
    Impl::Body* b = impl_->Find(id);
    if (!b) return;
    if (layer < 0 || layer >= kLayerCount) {
        impl_->Log("SetLayer: layer must be 0..31");
        return;
    }
    if (b->layer == layer) return;
    b->layer = static_cast<std::uint8_t>(layer);
    impl_->Cache(id.index);
    // Pairs are filtered when they form, so the body's existing pairs must be rebuilt.
    impl_->Reinsert(*b);
}

int PhysicsWorld::Layer(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    return b ? b->layer : 0;
}

// A disabled body keeps its id and settings. Its contacts vanish with its pairs, so the next step
// reports them as ended.
void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    Impl::Body* b = impl_->Find(id);
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    if (enabled) {
        impl_->Insert(*b);
        if (b->kind == BodyKind::Dynamic) b->rigid->activate(true);
    } else {
        impl_->Remove(*b);
        // Forces added before the body was disabled must not act when it comes back.
        b->rigid->clearForces();
    }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    return b && b->enabled;
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const Impl::Body* b = impl_->Find(id);
    return b && b->kind == BodyKind::Dynamic && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetLayersCollide(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
        impl_->Log("SetLayersCollide: layers must be 0..31");
        return;
    }
    // Without a change there is no need to rebuild the pairs of every body.
    if (LayersCollide(layerA, layerB) == collide) return;
    auto& m = impl_->layerMatrix;
    if (collide) {
        // Both rows are written to keep the matrix symmetric. For layers 3 and 5, row 3 gets bit 5
        // and row 5 gets bit 3; with equal layers both lines touch the same bit.
        m[layerA] |= 1u << layerB;
        m[layerB] |= 1u << layerA;
    } else {
        m[layerA] &= ~(1u << layerB);
        m[layerB] &= ~(1u << layerA);
    }
    for (Impl::Body& b : impl_->bodies) {
        if (b.alive) impl_->Reinsert(b);
    }
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
    return (impl_->layerMatrix[layerA] >> layerB) & 1u;
}

std::optional<RayHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                            const QueryFilter& filter) const {
    Vector3 dir = direction.Normalized();
    // A direction with no length cannot be aimed, so it finds nothing, as do NaN input and a
    // distance of zero or less.
    if (!Finite(origin) || !Finite(dir) || dir.SqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) {
        return std::nullopt;
    }
    // An infinite distance passes the check above and is cut here, before it is used to compute
    // the end point.
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * maxDistance);
    Impl::NearestRay ray(impl_.get(), &filter, from, to);
    impl_->world.rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    int index = ray.m_collisionObject->getUserIndex();
    RayHit hit;
    hit.body = impl_->IdOf(index);
    hit.userData = impl_->bodies[index].userData;
    hit.point = FromBt(ray.m_hitPointWorld);
    hit.normal = FromBt(ray.m_hitNormalWorld.normalized());
    // The fraction runs from 0 at the origin to 1 at the end: 0.25 of a ray of 40 is a distance of
    // 10.
    hit.distance = ray.m_closestHitFraction * maxDistance;
    return hit;
}

std::size_t PhysicsWorld::SphereOverlap(Vector3 center, float radius, std::vector<BodyId>& out,
                                        const QueryFilter& filter) const {
    // Cleared before the checks, so bad arguments leave an empty list and not the last result. The
    // capacity stays for reuse.
    out.clear();
    // Radius 0 is allowed and asks which shapes contain or touch the point.
    if (!Finite(center) || !(radius >= 0.0f) || !Finite(radius)) return 0;
    const Impl& w = *impl_;
    btVector3 c = ToBt(center);
    btVector3 extent(radius, radius, radius);
    btDbvtVolume box = btDbvtVolume::FromMM(c - extent, c + extent);
    Impl::SphereCollector collect;
    collect.impl = &w;
    collect.filter = &filter;
    collect.centre = c;
    collect.radius = radius;
    collect.out = &out;
    // Bullet keeps proxies that moved lately in one tree and settled ones in another, and a body
    // sits in one of the two, so both are searched and none is found twice.
    for (const btDbvt& tree : w.broadphase.m_sets) {
        tree.collideTVNoStackAlloc(tree.m_root, box, w.queryStack, collect);
    }
    return out.size();
}

}  // namespace arena::physics
