/*
 * Keeps the colliders of a world and the bodies of the simulation in step. A registered collider
 * waits in a queue until a flush gives it a body, whose user data leads back to the collider's
 * slot. A fixed step then pushes poses changed by game code into the bodies, steps, writes the
 * poses of awake dynamic bodies back and delivers the contacts. Transform versions tell game moves
 * from the system's own writes, and generations on slots and bodies make ids of removed colliders
 * find nothing. Ray and sphere queries flush first, so they see colliders enabled since the last
 * step.
 */
#include "platform/physics/physics_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace arena::physics {
namespace {

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

// The collider a rigid body moves: the first solid one of the object, else the first one.
Collider* PickShape(const SceneObject& o) {
    Collider* firstAny = nullptr;
    for (const auto& comp : o.Components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (!c->isTrigger) return c;
        if (!firstAny) firstAny = c;
    }
    return firstAny;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Vector3 gravity) : gravity_(gravity) {
    WorldSettings settings;
    settings.gravity = gravity;
    sim_ = std::make_unique<PhysicsWorld>(settings);
    slots_.reserve(256);
}

PhysicsSystem::~PhysicsSystem() = default;

// Only reserves a slot and queues it. The body is made by Flush, so fields set between enabling
// and the flush still count.
void PhysicsSystem::Register(Collider& c) {
    if (c.slot_ >= 0) return;
    int slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<int>(slots_.size());
        slots_.push_back({});
    }
    slots_[static_cast<std::size_t>(slot)].collider = &c;
    c.slot_ = slot;
    pending_.push_back(slot);
}

void PhysicsSystem::Unregister(Collider& c) {
    if (c.slot_ < 0) return;
    Slot& s = slots_[static_cast<std::size_t>(c.slot_)];
    // Forget the body's entry before `body_` is cleared, as its index is needed to find it. A null
    // id, from a collider never flushed, is skipped here and ignored by DestroyBody.
    if (!c.body_.IsNull()) bodySlots_[c.body_.index] = {};
    sim_->DestroyBody(c.body_);
    c.body_ = {};
    if (Rigidbody* rb = c.rigidbody_.Get(); rb && rb->shape_.Get() == &c) rb->shape_.Reset();
    c.rigidbody_.Reset();
    c.isRigidbodyShape_ = false;
    s.collider = nullptr;
    if (++s.generation == 0) s.generation = 1;  // 0 is what stale ids read
    freeSlots_.push_back(c.slot_);
    // A collider removed before its first flush must leave the queue, or its reused slot would be
    // queued twice.
    std::erase(pending_, c.slot_);
    c.slot_ = -1;
}

void PhysicsSystem::Flush() {
    // By index: creating one body never registers another, but stay safe.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Slot& s = slots_[static_cast<std::size_t>(pending_[i])];
        if (s.collider && s.collider->body_.IsNull()) CreateBody(*s.collider);
    }
    pending_.clear();
}

void PhysicsSystem::CreateBody(Collider& c) {
    SceneObject& o = c.Object();
    Rigidbody* rb = o.GetComponent<Rigidbody>();
    if (rb && !rb->IsActiveAndEnabled()) rb = nullptr;
    Rigidbody* attached = rb;
    // Without a rigid body of its own the collider goes with the nearest active one up the
    // parents, as a kinematic body that follows its object.
    if (!attached)
        for (SceneObject* p = o.Parent(); p && !attached; p = p->Parent())
            if (auto* prb = p->GetComponent<Rigidbody>(); prb && prb->IsActiveAndEnabled())
                attached = prb;

    ShapeDef shape = c.LocalShape();
    Vector3 s = o.LossyScale();
    switch (shape.kind) {
        case ShapeKind::Box:
            shape.halfExtents = {std::fabs(shape.halfExtents.x * s.x),
                                 std::fabs(shape.halfExtents.y * s.y),
                                 std::fabs(shape.halfExtents.z * s.z)};
            break;
        case ShapeKind::Sphere:
            // A sphere stays a sphere: the largest axis scale wins, so radius 0.5 under scale (1,
            // -3, 2) becomes 1.5.
            shape.radius *= std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
            break;
        case ShapeKind::Capsule:
            shape.radius *= MaxAbs(s.x, s.z);
            // Radius 0.5 and height 2 under scale (2, 0.5, 1) give radius 1 and height 1, which is
            // raised to 2 to hold both caps.
            shape.height = std::max(shape.height * std::fabs(s.y), 2.0f * shape.radius);
            break;
    }
    shape.offset = Scale(shape.offset, s);

    BodyDef def;
    def.shape = shape;
    def.position = o.Position();
    def.rotation = o.Rotation();
    def.isTrigger = c.isTrigger;
    def.layer = o.Layer();
    // Generation in the high half, slot in the low: generation 3 in slot 5 gives
    // 0x0000000300000005. FromUserData takes it apart.
    def.userData =
        (static_cast<std::uint64_t>(slots_[static_cast<std::size_t>(c.slot_)].generation) << 32) |
        static_cast<std::uint32_t>(c.slot_);
    bool isShape = rb && PickShape(o) == &c;
    if (isShape) {
        def.kind = rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
        // The world refuses a dynamic body without a positive mass, so zero, negative and NaN
        // masses become 1.
        def.mass = rb->mass > 0.0f ? rb->mass : 1.0f;
        def.linearDamping = rb->drag;
        def.angularDamping = rb->angularDrag;
        def.lockRotation = rb->freezeRotation;
        def.continuous = rb->continuous;
        def.neverSleep = rb->neverSleep || !rb->useGravity;
        rb->shape_ = Ref<Collider>(&c);
    } else {
        def.kind = attached ? BodyKind::Kinematic : BodyKind::Static;
    }
    c.body_ = sim_->CreateBody(def);
    c.isRigidbodyShape_ = isShape;
    c.rigidbody_ = Ref<Rigidbody>(attached);
    if (!c.body_.IsNull()) {
        if (c.body_.index >= bodySlots_.size()) bodySlots_.resize(c.body_.index + 1);
        SceneObject* reports = !attached || &attached->Object() == &o ? &o : nullptr;
        bodySlots_[c.body_.index] = {c.body_.generation, c.slot_, reports};
    }
    // Marks this pose as already synced, or the next step would move the new body to where it
    // already is.
    c.syncedVersion_ = o.TransformVersion();
    c.syncedLayer_ = o.Layer();
    if (c.body_.IsNull())
        c.GetWorld().GetLog().Error("physics: collider on '" + o.Name() +
                                    "' has an unusable shape");
}

Collider* PhysicsSystem::FromUserData(std::uint64_t userData) const {
    auto index = static_cast<std::size_t>(userData & 0xFFFFFFFFu);
    auto gen = static_cast<std::uint32_t>(userData >> 32);
    if (index >= slots_.size() || gen == 0) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == gen ? s.collider : nullptr;
}

Collider* PhysicsSystem::ColliderOf(BodyId id) const {
    if (id.IsNull() || id.index >= bodySlots_.size()) return nullptr;
    const BodySlot& b = bodySlots_[id.index];
    return b.generation == id.generation ? slots_[static_cast<std::size_t>(b.slot)].collider
                                         : nullptr;
}

void PhysicsSystem::SyncToBodies() {
    for (Slot& s : slots_) {
        Collider* c = s.collider;
        if (!c || c->body_.IsNull()) continue;
        SceneObject& o = c->Object();
        // The layer is noted even if the world refuses it, so a bad one is logged once and not on
        // every step.
        if (o.Layer() != c->syncedLayer_) {
            sim_->SetLayer(c->body_, o.Layer());
            c->syncedLayer_ = o.Layer();
        }
        std::uint64_t v = o.TransformVersion();
        if (v != c->syncedVersion_) {
            // Moved by game code since the last step.
            if (sim_->Kind(c->body_) == BodyKind::Kinematic)
                sim_->SetPose(c->body_, o.Position(), o.Rotation());
            else
                sim_->Teleport(c->body_, o.Position(), o.Rotation());
            c->syncedVersion_ = v;
        }
        // Gravity acts on every dynamic body, so it is cancelled by an equal force for the coming
        // step: mass 2 under -9.81 gets 19.62 upward.
        if (c->isRigidbodyShape_) {
            Rigidbody* rb = c->rigidbody_.Get();
            if (rb && !rb->useGravity && !rb->isKinematic)
                sim_->AddForce(c->body_, gravity_ * -sim_->Mass(c->body_), ForceMode::Force);
        }
    }
}

void PhysicsSystem::SyncFromBodies() {
    for (Slot& s : slots_) {
        Collider* c = s.collider;
        if (!c || !c->isRigidbodyShape_ || c->body_.IsNull()) continue;
        // Kinematic bodies follow their objects, not the other way round, and a sleeping body is
        // not being moved by the simulation.
        if (sim_->Kind(c->body_) != BodyKind::Dynamic || sim_->IsSleeping(c->body_)) continue;
        SceneObject& o = c->Object();
        o.SetPositionAndRotation(sim_->Position(c->body_), sim_->Rotation(c->body_));
        // Takes the system's own write as synced. Otherwise the next SyncToBodies would take it
        // for a move by game code and teleport the body.
        c->syncedVersion_ = o.TransformVersion();
    }
}

namespace {
template <class F>
void ForEachListener(Collider& self, F&& f) {
    auto deliver = [&](SceneObject& o) {
        const auto& comps = o.Components();
        // By index with the size read anew, so a handler that adds a component to this object does
        // not upset the walk.
        for (std::size_t i = 0; i < comps.size(); ++i) f(*comps[i]);
    };
    deliver(self.Object());
    // Asked after the own object has heard: if a handler unregistered the collider, its rigid body
    // reference is cleared by now and nobody else is told.
    if (SceneObject* t = self.ReportTarget()) deliver(*t);
}
}  // namespace

void PhysicsSystem::Dispatch() {
    // The events live in storage that only Step refills, so handlers that create or destroy bodies
    // leave this list alone.
    const auto events = sim_->Events();
    for (const ContactEvent& e : events) {
        Collider* self = FromUserData(e.selfUserData);
        Collider* other = FromUserData(e.otherUserData);
        if (!self || !other) continue;
        switch (e.type) {
            case ContactType::TriggerBegin:
                ForEachListener(*self, [&](Component& c) { c.DeliverTriggerEnter(*other); });
                break;
            case ContactType::TriggerEnd:
                ForEachListener(*self, [&](Component& c) { c.DeliverTriggerExit(*other); });
                break;
            case ContactType::CollisionBegin: {
                Collision col;
                col.collider = other;
                col.gameObject = &other->Object();
                col.rigidbody = other->AttachedRigidbody();
                col.contacts = sim_->Points(e);
                col.relativeVelocity = e.relativeVelocity;
                ForEachListener(*self, [&](Component& c) { c.DeliverCollisionEnter(col); });
                break;
            }
            case ContactType::CollisionEnd:
                break;
        }
        // A handler may have disabled colliders: their slots read empty from here on.
    }
}

// The order matters: new bodies join this step, game moves go in before the simulation, and
// handlers run last, when objects already stand at their new poses.
void PhysicsSystem::OnFixedStep(World&, float dt) {
    Flush();
    SyncToBodies();
    sim_->Step(dt);
    SyncFromBodies();
    Dispatch();
}

std::optional<RaycastHit> PhysicsSystem::Raycast(Vector3 origin, Vector3 direction,
                                                 float maxDistance, const QueryFilter& filter) {
    Flush();
    auto hit = sim_->Raycast(origin, direction, maxDistance, filter);
    if (!hit) return std::nullopt;
    Collider* c = FromUserData(hit->userData);
    if (!c) return std::nullopt;
    return RaycastHit{c, &c->Object(), hit->point, hit->normal, hit->distance};
}

// The result lives in the shared overlapScratch_, so each call overwrites the ids of the one
// before.
void PhysicsSystem::OverlapSphereIds(Vector3 center, float radius, const QueryFilter& filter) {
    Flush();
    // Room for every body, so that the query never grows it in steady play.
    if (overlapScratch_.capacity() < sim_->BodyCount()) overlapScratch_.reserve(sim_->BodyCount());
    sim_->SphereOverlap(center, radius, overlapScratch_, filter);
}

void PhysicsSystem::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                                  const QueryFilter& filter) {
    OverlapSphereIds(center, radius, filter);
    for (BodyId id : overlapScratch_)
        if (Collider* c = ColliderOf(id)) out.push_back(c);
}

void PhysicsSystem::OverlapSphereObjects(Vector3 center, float radius,
                                         std::vector<SceneObject*>& out,
                                         const QueryFilter& filter) {
    OverlapSphereIds(center, radius, filter);
    for (BodyId id : overlapScratch_) {
        if (id.index >= bodySlots_.size()) continue;
        const BodySlot& b = bodySlots_[id.index];
        if (b.generation != id.generation) continue;
        if (b.reports) {
            out.push_back(b.reports);
        } else if (Collider* c = slots_[static_cast<std::size_t>(b.slot)].collider) {
            SceneObject* target = c->ReportTarget();
            out.push_back(target ? target : &c->Object());
        }
    }
}

}  // namespace arena::physics
