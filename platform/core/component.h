#pragma once

#include <memory>
#include <string_view>

#include "platform/core/contact.h"
#include "platform/core/field_writer.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace arena {

class SceneObject;
class World;

namespace detail {
// A new life token, or the one of the pooled storage this component is being built in.
std::shared_ptr<LifeToken> ComponentToken();
// Hands `token` to the next component constructed on this thread.
void SetNextComponentToken(std::shared_ptr<LifeToken> token);
}  // namespace detail

// A piece of behaviour owned by a scene object. The world calls the hooks below; their exact
// order is written down in docs/architecture.md.
class Component {
public:
    Component() : token_(detail::ComponentToken()) {}
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Object() const { return *object_; }
    World& GetWorld() const;

    // The component's own switch; it is live only while this is on and its object is active.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return live_; }
    bool IsDestroyPending() const { return destroyPending_; }

    // Shortcuts to the owning object's components.
    template <class T>
    T* GetComponent() const;

    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    const std::shared_ptr<LifeToken>& Token() const { return token_; }

    // Tells the fields worth showing in a snapshot of the running game.
    virtual void WriteFields(FieldWriter& /*out*/) const {}

protected:
    friend class SceneObject;
    friend class World;

    // Once, when the object is first active with this component on it.
    virtual void OnCreate() {}
    // Each time the component becomes live (enabled and its object active).
    virtual void OnEnable() {}
    // Once, before the first OnFrame.
    virtual void OnFirstFrame() {}
    // The base versions mark the component as not needing the call, so the world skips it
    // from then on; an override must not call them.
    virtual void OnFrame() { skipFrame_ = true; }
    virtual void OnAfterFrame() { skipAfterFrame_ = true; }
    virtual void OnDisable() {}
    // Once, when the component or its object is destroyed (only if OnCreate ran).
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

public:
    // Called by the physics facility on the engine's thread.
    void DeliverTriggerEnter(Collider& other) {
        if (live_) OnTriggerEnter(other);
    }
    void DeliverTriggerExit(Collider& other) {
        if (live_) OnTriggerExit(other);
    }
    void DeliverCollisionEnter(const Collision& c) {
        if (live_) OnCollisionEnter(c);
    }

private:
    // Read by the per-frame dispatch: kept beside the vtable pointer.
    bool started_ = false;
    bool skipFrame_ = false;
    bool skipAfterFrame_ = false;
    SceneObject* object_ = nullptr;
    std::shared_ptr<LifeToken> token_;
    int frameIndex_ = -1;
    int afterIndex_ = -1;
    bool enabled_ = true;
    bool pendingCreate_ = false;  // added while its object was being built
    bool created_ = false;
    bool live_ = false;
    bool queuedForStart_ = false;
    bool destroyPending_ = false;
    bool destroyedCalled_ = false;
};

}  // namespace arena
