/*
 * Keeps one node of a scene tree: its place among parents and children, its activation, its
 * transform and the components it owns. Transforms are stored local to the parent, and world
 * values are worked out from the parents when asked for. Activation runs the other way: a change
 * is pushed down the subtree, and the world wakes or disables components where the result flips.
 * For template pools a dead object is parked with its components' raw storage; Reuse then resets
 * its state, and AddComponent builds in that storage again.
 */
#include "platform/core/scene_object.h"

#include <algorithm>

#include "platform/core/world.h"

namespace arena {

SceneObject::SceneObject(World& world, std::uint64_t id, std::string_view name)
    : world_(&world), id_(id), name_(name), token_(std::make_shared<LifeToken>()) {}

SceneObject::~SceneObject() {
    FreeSpares();
}

void* SceneObject::TakeSpare(const std::type_info& type) {
    // The type must match exactly, since the block was allocated for it. The token goes to the
    // component about to be constructed, and the entry is erased so that the block has one owner.
    for (std::size_t i = 0; i < spares_.size(); ++i) {
        if (*spares_[i].type != type) continue;
        void* storage = spares_[i].storage;
        detail::SetNextComponentToken(std::move(spares_[i].token));
        spares_.erase(spares_.begin() + static_cast<long>(i));
        return storage;
    }
    return nullptr;
}

void SceneObject::KeepSpare(Component* c) {
    // Address and type are read while the object is alive, as both need it. The cast to void*
    // gives the start of the whole object, which is what operator delete expects, even if
    // Component is not its first base.
    void* storage = dynamic_cast<void*>(c);
    const std::type_info* type = &typeid(*c);
    std::shared_ptr<LifeToken> token = std::move(c->token_);
    c->~Component();
    spares_.push_back({storage, type, std::move(token)});
}

void SceneObject::Park() {
    for (auto& owned : components_) KeepSpare(owned.release());
    components_.clear();
    children_.clear();
    parent_ = nullptr;
}

void SceneObject::FreeSpares() {
    // No destructor runs here: KeepSpare has run it already, so what is left is raw memory.
    for (SpareComponent& s : spares_) ::operator delete(s.storage);
    spares_.clear();
}

void SceneObject::Reuse(std::uint64_t id, std::string_view name) {
    id_ = id;
    name_.assign(name);
    tag_.assign("Untagged");
    tagId_ = 0;
    layer_ = 0;
    parent_ = nullptr;
    children_.clear();
    localPosition_ = {};
    localRotation_ = {};
    localScale_ = {1.0f, 1.0f, 1.0f};
    ++transformVersion_;
    activeSelf_ = true;
    activeInHierarchy_ = false;
    destroyPending_ = false;
    keepAcrossLoads_ = false;
    building_ = false;
    dead_ = false;
    pooled_ = false;
    poolBroken_ = false;
    partOf_.Reset();
    parts_.clear();
    // The token comes back to life under a new generation, which tells Refs to this life from Refs
    // to the last one.
    token_->alive = true;
    ++token_->generation;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component& comp = *c;
    comp.object_ = this;
    components_.push_back(std::move(c));
    // During a build the component is just marked; FlushBuilt creates it once the whole batch
    // exists.
    if (building_) {
        comp.pendingCreate_ = true;
        return;
    }
    if (!activeInHierarchy_) return;  // wakes when the object is first activated
    WorldScope scope(*world_);
    world_->CreateIfNeeded(comp);
    // OnCreate may have disabled the component or deactivated the object, so both are looked at
    // again.
    if (comp.enabled_ && activeInHierarchy_) world_->MakeLive(comp);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    WorldScope scope(*world_);
    UpdateHierarchyActivation(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::UpdateHierarchyActivation(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Hooks run where the state flips. Under an inactive parent, SetActive(true) leaves `now`
    // false, so nothing wakes until the parent does.
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        if (now)
            world_->ActivateComponents(*this);
        else
            world_->DeactivateComponents(*this);
    }
    // A hook above may have reparented or deactivated things: walk a copy (on the stack for
    // the usual few children, so activation allocates nothing).
    constexpr std::size_t kFew = 16;
    SceneObject* few[kFew];
    std::vector<SceneObject*> many;
    SceneObject** kids = few;
    const std::size_t n = children_.size();
    if (n <= kFew) {
        std::copy(children_.begin(), children_.end(), few);
    } else {
        many = children_;
        kids = many.data();
    }
    // A child that a hook moved elsewhere is skipped, as SetParent has updated it already. The
    // flag is read afresh for each child because a hook may have changed it.
    for (std::size_t i = 0; i < n; ++i)
        if (kids[i]->parent_ == this) kids[i]->UpdateHierarchyActivation(activeInHierarchy_);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // A cycle would make the walks up the parents endless.
    if (parent && (parent == this || parent->IsDescendantOf(*this))) {
        world_->GetLog().Error("SetParent: '" + name_ + "' cannot be its own ancestor");
        return;
    }
    Vector3 p, s;
    Quaternion r;
    WorldTransform(p, r, s);
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        SetPositionAndRotation(p, r);
        // World scale 3 under a parent of scale 2 gives a local scale of 1.5. An axis where the
        // parent's scale is 0 takes the world scale undivided.
        Vector3 ps = parent_ ? parent_->LossyScale() : Vector3::One();
        localScale_ = {ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y,
                       ps.z != 0 ? s.z / ps.z : s.z};
    }
    Touch();
    WorldScope scope(*world_);
    UpdateHierarchyActivation(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    // Each part is matched against direct children and the first match is followed, without going
    // back to a later sibling of the same name. An empty path gives null, and a trailing slash
    // changes nothing.
    const SceneObject* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at == this ? nullptr : const_cast<SceneObject*>(at);
}

bool SceneObject::IsDescendantOf(const SceneObject& other) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

void SceneObject::WorldTransform(Vector3& position, Quaternion& rotation, Vector3& scale) const {
    if (!parent_) {
        position = localPosition_;
        rotation = localRotation_;
        scale = localScale_;
        return;
    }
    Vector3 pp, ps;
    Quaternion pr;
    parent_->WorldTransform(pp, pr, ps);
    // Scale, then rotate, then move: under an unrotated parent at x = 10 with scale 2, a local x
    // of 1 lands at 10 + 2 * 1 = 12.
    position = pp + pr * Scale(ps, localPosition_);
    rotation = pr * localRotation_;
    scale = Scale(ps, localScale_);
}

void SceneObject::SetTag(std::string tag) {
    tag_ = std::move(tag);
    tagId_ = world_->TagId(tag_);
}

Vector3 SceneObject::ChildPosition() const {
    Vector3 p, s;
    Quaternion r;
    WorldTransform(p, r, s);
    return p;
}

Quaternion SceneObject::Rotation() const {
    Quaternion r = localRotation_;
    for (const SceneObject* o = parent_; o; o = o->parent_) r = o->localRotation_ * r;
    return r;
}

Vector3 SceneObject::LossyScale() const {
    Vector3 s = localScale_;
    for (const SceneObject* o = parent_; o; o = o->parent_) s = Scale(o->localScale_, s);
    return s;
}

void SceneObject::SetPosition(Vector3 p) {
    if (!parent_) {
        localPosition_ = p;
    } else {
        Vector3 pp, ps;
        Quaternion pr;
        parent_->WorldTransform(pp, pr, ps);
        // Undoes WorldTransform in reverse order: position, rotation, scale. World x = 12 under an
        // unrotated parent at 10 with scale 2 gives (12 - 10) / 2 = 1.
        Vector3 local = pr.Inverse() * (p - pp);
        localPosition_ = {ps.x != 0 ? local.x / ps.x : local.x,
                          ps.y != 0 ? local.y / ps.y : local.y,
                          ps.z != 0 ? local.z / ps.z : local.z};
    }
    Touch();
}

void SceneObject::SetRotation(Quaternion q) {
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q.Normalized();
    Touch();
}

void SceneObject::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

void SceneObject::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - Position();
    // A target within a millionth of a unit gives no direction to face, so the rotation stays.
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, up));
}

Vector3 SceneObject::TransformPoint(Vector3 local) const {
    Vector3 p, s;
    Quaternion r;
    WorldTransform(p, r, s);
    return p + r * Scale(s, local);
}

Vector3 SceneObject::InverseTransformPoint(Vector3 world) const {
    Vector3 p, s;
    Quaternion r;
    WorldTransform(p, r, s);
    Vector3 l = r.Inverse() * (world - p);
    return {s.x != 0 ? l.x / s.x : l.x, s.y != 0 ? l.y / s.y : l.y, s.z != 0 ? l.z / s.z : l.z};
}

std::uint64_t SceneObject::TransformVersion() const {
    std::uint64_t v = 0;
    // Adding the ids makes the sum depend on which parents are above, too. A root with id 3 and
    // version 2 gives 3 * 1048576 + 2 = 3145730.
    for (const SceneObject* o = this; o; o = o->parent_) v += o->transformVersion_ + (o->id_ << 20);
    return v;
}

void SceneObject::KeepAcrossLoads() {
    // Stored on the root because DoLoadScene tests the roots when it picks what to destroy.
    Root()->keepAcrossLoads_ = true;
}

bool SceneObject::KeptAcrossLoads() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->keepAcrossLoads_;
}

}  // namespace arena
