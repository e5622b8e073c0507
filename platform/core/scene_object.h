#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace arena {

class World;
namespace detail {
struct TemplateRecord;
}

// A node of the scene: name, tag, layer, activation, parent and children, a transform, and
// the components it owns. Created and owned by the world.
class SceneObject {
public:
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& GetWorld() const { return *world_; }
    std::uint64_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // The tag as its world numbers it (World::TagId).
    int TagId() const { return tagId_; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // Activation. An object is active in the hierarchy when it and all its parents are.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyPending() const { return destroyPending_; }

    // Hierarchy.
    SceneObject* Parent() const { return parent_; }
    const std::vector<SceneObject*>& Children() const { return children_; }
    std::size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(std::size_t i) const {
        return i < children_.size() ? children_[i] : nullptr;
    }
    // Keeps the world position, rotation and scale unless `keepWorld` is false.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    // A descendant by name, or by a path of names "a/b/c".
    SceneObject* FindChild(std::string_view path) const;
    SceneObject* Root() { return parent_ ? parent_->Root() : this; }
    bool IsDescendantOf(const SceneObject& other) const;

    // Transform, local to the parent.
    Vector3 LocalPosition() const { return localPosition_; }
    Quaternion LocalRotation() const { return localRotation_; }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.Normalized();
        Touch();
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        Touch();
    }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    // Transform in the world.
    Vector3 Position() const { return parent_ ? ChildPosition() : localPosition_; }
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void LookAt(Vector3 target, Vector3 up = Vector3::Up());
    void Translate(Vector3 worldDelta) { SetPosition(Position() + worldDelta); }
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }
    // Grows whenever this object's transform or one of its parents' is set.
    std::uint64_t TransformVersion() const;

    // Components.
    // On an object taken from its template's pool, the component is built in the storage of
    // the pooled one of its type (a fresh object all the same: its constructor runs).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        void* storage = spares_.empty() ? nullptr : TakeSpare(typeid(T));
        T* c = storage ? new (storage) T(std::forward<Args>(args)...)
                       : new T(std::forward<Args>(args)...);
        Attach(std::unique_ptr<Component>(c));
        return *c;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // Depth first, this object first; inactive children are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (SceneObject* child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents<T>(out);
        for (SceneObject* child : children_)
            child->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Survives scene loads (applies to the root of this object's hierarchy).
    void KeepAcrossLoads();
    bool KeptAcrossLoads() const;

    const std::shared_ptr<LifeToken>& Token() const { return token_; }

private:
    friend class World;
    friend class Component;
    SceneObject(World& world, std::uint64_t id, std::string_view name);

    // The storage of a component destroyed with this object, kept for its template's pool.
    struct SpareComponent {
        void* storage;
        const std::type_info* type;
        std::shared_ptr<LifeToken> token;
    };

    void Attach(std::unique_ptr<Component> c);
    // Destructs `c` (owned by no one now) and keeps its storage and token for a rebuild.
    void KeepSpare(Component* c);
    void* TakeSpare(const std::type_info& type);
    // Pool: the components go (destructed, their storage kept); the object waits for reuse.
    void Park();
    // Pool: the object as CreateObject makes it, with a new id; Refs to its last life stay empty.
    void Reuse(std::uint64_t id, std::string_view name);
    void FreeSpares();
    void Touch() { ++transformVersion_; }
    void UpdateHierarchyActivation(bool parentActive);
    void WorldTransform(Vector3& position, Quaternion& rotation, Vector3& scale) const;
    Vector3 ChildPosition() const;

    World* world_;
    std::uint64_t id_;
    // What sensors read of every object they see sits together, up front.
    SceneObject* parent_ = nullptr;
    Vector3 localPosition_{};
    int tagId_ = 0;  // "Untagged"
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool keepAcrossLoads_ = false;
    bool building_ = false;
    bool dead_ = false;
    Quaternion localRotation_{};
    Vector3 localScale_{1.0f, 1.0f, 1.0f};
    std::uint64_t transformVersion_ = 0;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<LifeToken> token_;
    // Template pools: the record of the template that made this root and the objects its
    // builder made (this one first); a parked object's component storage.
    detail::TemplateRecord* template_ = nullptr;
    std::vector<SceneObject*> parts_;
    std::vector<SpareComponent> spares_;
    Ref<SceneObject> partOf_;  // the root whose builder made this object (not set on a root)
    std::uint64_t poolMark_ = 0;
    bool pooled_ = false;
    bool poolBroken_ = false;  // a part died apart from the rest: this copy is not pooled
};

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

}  // namespace arena
