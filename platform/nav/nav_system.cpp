/*
 * Turns a world's static solid colliders into a navmesh and walks the attached agents over it with
 * one crowd. Bake replaces mesh and crowd together and enters the attached agents anew. Each frame
 * OnAnimate first tells the crowd about objects that something else moved, then steps it and
 * writes the results back to the objects. An agent's writtenVersion_ is the transform version
 * after that write, which is how the next frame tells an outside move from the system's own.
 */
#include "platform/nav/nav_system.h"

#include <chrono>
#include <cmath>

#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"

namespace arena {

namespace {
// Below this the object stands where its agent put it (physics settling it on the floor).
constexpr float kStillSquared = 1e-3f * 1e-3f;
// Up to this a move is a push; farther is a new place.
constexpr float kNudgeSquared = 2.0f * 2.0f;
}  // namespace

NavSystem::NavSystem(NavBakeSettings bake, NavCrowdSettings crowd)
    : bakeSettings_(bake), crowdSettings_(crowd) {
    agents_.reserve(64);
}

NavSystem::~NavSystem() {
    for (NavAgent* a : agents_) {
        a->id_ = {};
        a->index_ = -1;
    }
}

bool NavSystem::Bake(World& world) {
    // Static solid colliders are the walkable and blocking geometry.
    NavBakeInput input;
    std::vector<Collider*> colliders;
    world.FindObjectsOfType(colliders);
    for (Collider* c : colliders) {
        // Triggers block nothing and bodies move, so neither may be frozen into the mesh; the
        // parent check below catches bodies higher up.
        if (!c->IsActiveAndEnabled() || c->isTrigger || c->AttachedRigidbody()) continue;
        SceneObject& o = c->Object();
        if (o.GetComponentInParent<Rigidbody>()) continue;
        Vector3 s = o.LossyScale();
        Vector3 half;
        Vector3 centre;
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            half = Scale(box->size * 0.5f, s);
            centre = box->center;
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
            half = Scale({sphere->radius, sphere->radius, sphere->radius}, s);
            centre = sphere->center;
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
            half = Scale({cap->radius, cap->height * 0.5f, cap->radius}, s);
            centre = cap->center;
        } else {
            continue;
        }
        // A mirrored object has a negative scale, which would otherwise give a negative half
        // extent.
        half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
        input.boxes.push_back({o.TransformPoint(centre), half, o.Rotation()});
    }
    // Agents leave the old crowd; they join the new one below.
    for (NavAgent* a : agents_) a->id_ = {};
    crowd_.reset();
    mesh_.reset();
    if (input.boxes.empty()) return false;

    auto start = std::chrono::steady_clock::now();
    NavBakeResult result = NavMesh::Bake(input, bakeSettings_);
    bakeMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!result.Ok()) {
        world.GetLog().Error("navigation: bake failed: " + result.error);
        return false;
    }
    mesh_ = std::move(result.mesh);
    crowd_ = std::make_unique<NavCrowd>(*mesh_, crowdSettings_);
    for (NavAgent* a : agents_) {
        a->id_ = crowd_->AddAgent(a->Object().Position(), a->Params());
        // The agent itself keeps its destination, so a walk under way goes on over the new mesh.
        if (a->hasDestination_ && !a->id_.IsNull()) crowd_->SetDestination(a->id_, a->destination_);
    }
    return true;
}

std::optional<Vector3> NavSystem::NearestPoint(Vector3 p) const {
    return mesh_ ? mesh_->NearestPoint(p) : std::nullopt;
}

void NavSystem::Attach(NavAgent& a) {
    a.index_ = static_cast<int>(agents_.size());
    agents_.push_back(&a);
    if (crowd_) a.id_ = crowd_->AddAgent(a.Object().Position(), a.Params());
    a.writtenVersion_ = a.Object().TransformVersion();
}

// Fills the freed slot with the last agent, which changes the order of agents_: with agents 0 to
// 3, detaching 1 moves 3 into slot 1 and updates its index_.
void NavSystem::Detach(NavAgent& a) {
    if (crowd_ && !a.id_.IsNull()) crowd_->RemoveAgent(a.id_);
    a.id_ = {};
    if (a.index_ >= 0) {
        auto i = static_cast<std::size_t>(a.index_);
        agents_[i] = agents_.back();
        agents_[i]->index_ = a.index_;
        agents_.pop_back();
    }
    // Comes after the swap, which writes this agent's own index_ when it was the last.
    a.index_ = -1;
}

void NavSystem::OnAnimate(World&, float dt) {
    if (!crowd_ || dt <= 0.0f) return;
    for (NavAgent* a : agents_) {
        // An agent whose object was moved by game code or pushed by physics follows it: a
        // short push keeps the walk going, a long move starts it again from the new place.
        if (a->id_.IsNull() || a->Object().TransformVersion() == a->writtenVersion_) continue;
        const Vector3 at = a->Object().Position();
        Vector3 off = at - crowd_->Position(a->id_);
        // Only the horizontal offset counts, so an object lifted straight up is not moved in the
        // crowd.
        off.y = 0.0f;
        if (off.SqrMagnitude() < kStillSquared) continue;
        // Squared lengths are compared: an offset of 1.5 gives 2.25, under 4, and nudges; 2.5
        // gives 6.25 and teleports.
        if (off.SqrMagnitude() < kNudgeSquared)
            crowd_->Nudge(a->id_, at);
        else
            crowd_->Teleport(a->id_, at);
    }
    crowd_->Update(dt);
    for (NavAgent* a : agents_) {
        if (a->id_.IsNull()) continue;
        SceneObject& o = a->Object();
        o.SetPosition(crowd_->Position(a->id_));
        Vector3 v = crowd_->Velocity(a->id_);
        v.y = 0.0f;
        // Below a speed of 0.01, whose square is 1e-4, there is no clear direction to face and the
        // rotation stays.
        if (a->updateRotation && v.SqrMagnitude() > 1e-4f) {
            Quaternion want = Quaternion::LookRotation(v);
            o.SetRotation(RotateTowards(o.Rotation(), want, a->angularSpeed * dt));
        }
        // Read after both writes, or the next frame would take them for an outside move.
        a->writtenVersion_ = o.TransformVersion();
    }
}

}  // namespace arena
