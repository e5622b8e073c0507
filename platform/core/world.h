#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/system.h"
#include "platform/core/time.h"
#include "platform/core/world_local.h"
#include "platform/random/random.h"

namespace arena {

using TemplateBuilder = std::function<void(SceneObject& root)>;
using SceneBuilder = std::function<void(World& world)>;

namespace detail {
// A registered template and its pool: roots of destroyed copies whose objects and component
// storage wait to be built again.
struct TemplateRecord {
    TemplateBuilder build;
    std::vector<SceneObject*> free;
    std::vector<SceneObject*> scratch;
    std::size_t parking = 0;  // roots marked for the pool in this frame's destruction
    bool building = false;
};
}  // namespace detail

// One running game: its objects, scenes, clocks, random source, log and facilities.
class World {
public:
    explicit World(std::uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects ---
    // A new, active, empty object at the origin (under `parent` when given).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Builds an object with `build` before any of its components wake; they then wake
    // together (OnCreate, OnEnable) when the object is active.
    SceneObject& BuildObject(std::string name, const TemplateBuilder& build,
                             SceneObject* parent = nullptr);
    // A copy of a registered template, or null (with a log line) for an unknown name. A copy
    // whose objects all die together goes to its template's pool, and the next copy is built in
    // its objects and component storage: the builder runs again and every hook runs as for a
    // new copy, but nothing is allocated for what the last copy already had.
    SceneObject* Instantiate(std::string_view templateName, Vector3 position = {},
                             Quaternion rotation = {}, SceneObject* parent = nullptr);
    // As Instantiate; `prepare` runs on the copy after its builder, before its components wake.
    SceneObject* Instantiate(std::string_view templateName, Vector3 position, Quaternion rotation,
                             SceneObject* parent, const TemplateBuilder& prepare);
    // Takes effect at the end of the frame (or after `delaySeconds` of game time).
    void Destroy(SceneObject& object, float delaySeconds = 0.0f);
    void Destroy(SceneObject* object, float delaySeconds = 0.0f) {
        if (object) Destroy(*object, delaySeconds);
    }
    void Destroy(Component& component);

    // --- scene-wide search: active objects only, in creation order ---
    template <class T>
    T* FindObjectOfType() const {
        for (const auto& o : objects_)
            if (o->activeInHierarchy_)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const {
        for (const auto& o : objects_)
            if (o->activeInHierarchy_) o->GetComponents<T>(out);
    }
    SceneObject* FindWithTag(std::string_view tag) const;
    // A number for a tag, equal for equal tags within this world ("Untagged" is 0), so hot
    // filters compare tags as numbers (SceneObject::TagId).
    int TagId(std::string_view tag);
    void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    // By name, or by a path "root/child/grandchild" from a root object.
    SceneObject* Find(std::string_view nameOrPath) const;
    std::size_t ObjectCount() const { return objects_.size(); }
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }

    // --- templates and scenes ---
    void RegisterTemplate(std::string name, TemplateBuilder builder);
    bool HasTemplate(std::string_view name) const;
    // Every registered template's name, in name order.
    std::vector<std::string> TemplateNames() const;
    // Destroyed copies of the template waiting for reuse.
    std::size_t PooledCount(std::string_view templateName) const;
    // At most this many destroyed copies are kept per template.
    static constexpr std::size_t kPoolLimit = 256;
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Loads at the end of the current frame; objects kept across loads survive.
    void LoadScene(std::string_view name);
    // Loads now (outside a frame: tests, the first scene of a run).
    bool LoadSceneNow(std::string_view name);
    const std::string& SceneName() const { return sceneName_; }
    // True between LoadScene and the end of the frame that loads it.
    bool ScenePending() const { return scenePending_; }
    const std::string& PendingSceneName() const { return pendingScene_; }
    // True while a scene load (or the world's end) destroys the objects of the scene being
    // closed: hooks that run then (OnDisable, OnDestroy) can tell a closing from a removal.
    bool SceneClosing() const { return closing_; }

    // --- frames ---
    // Runs one frame of `realDeltaSeconds` of real time.
    void Step(float realDeltaSeconds);
    void RunFrames(int frames, float realDeltaSeconds) {
        for (int i = 0; i < frames; ++i) Step(realDeltaSeconds);
    }
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    float DeltaTime() const { return time_.deltaTime; }
    void SetTimeScale(float scale) { time_.timeScale = scale < 0.0f ? 0.0f : scale; }
    float TimeScale() const { return time_.timeScale; }

    RoutineScheduler& Routines() { return routines_; }
    Random& GetRandom() { return random_; }
    Log& GetLog() { return log_; }

    // --- facilities ---
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        systemIndex_[std::type_index(typeid(T))] = s.get();
        systems_.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // The world running game code on this thread, for WorldLocal fields.
    static World* Current();

private:
    friend class SceneObject;
    friend class Component;
    friend detail::WorldLocalSlotBase* detail::FindWorldLocalSlot(World&, int);
    friend void detail::StoreWorldLocalSlot(World&, int,
                                            std::unique_ptr<detail::WorldLocalSlotBase>);

    struct BuildScope;
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double at;
    };

    // Where a template build takes its objects from (a pooled copy) and records them.
    struct PartRecorder {
        SceneObject* root = nullptr;
        std::vector<SceneObject*>* source = nullptr;
        std::size_t next = 0;
    };

    SceneObject& NewObject(std::string_view name, SceneObject* parent);
    void FlushBuilt();
    void MarkForPool(SceneObject& root);
    static void FreePool(detail::TemplateRecord& record);
    void MakeLive(Component& c);
    void MakeNotLive(Component& c);
    void CreateIfNeeded(Component& c);
    void ActivateComponents(SceneObject& o);
    void DeactivateComponents(SceneObject& o);
    void MarkDestroy(SceneObject& o);
    void DestroyNow(SceneObject& o);
    void DestroyComponentNow(Component& c);
    void EndOfFrameDestruction();
    void Compact();
    static void CompactList(std::vector<Component*>& list, int Component::*index);
    void DoLoadScene(const std::string& name);

    Time time_;
    Random random_;
    Log log_;
    RoutineScheduler routines_;
    std::uint64_t nextObjectId_ = 1;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    // Live components that take OnFrame / OnAfterFrame, in the order they became live.
    // Holes are null until the end-of-frame compaction.
    std::vector<Component*> frameList_;
    std::vector<Component*> afterList_;
    std::size_t listHoles_ = 0;
    bool anyDead_ = false;
    std::vector<Component*> startQueue_;
    std::vector<Component*> startScratch_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<SceneObject>> destroyScratch_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayed_;
    int buildDepth_ = 0;
    std::vector<SceneObject*> built_;
    // Scratch lists kept for their capacity, so a frame that creates and destroys allocates
    // nothing: one per nested wake-up, the destroyed subtree, the marking walk.
    std::vector<std::vector<SceneObject*>> flushScratch_;
    int flushDepth_ = 0;
    std::vector<SceneObject*> subtreeScratch_;
    std::vector<SceneObject*> markScratch_;
    std::vector<SceneObject*> poolScratch_;
    std::vector<Component*> componentScratch_;
    std::uint64_t poolMark_ = 0;
    PartRecorder* recorder_ = nullptr;
    std::map<std::string, detail::TemplateRecord, std::less<>> templates_;
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::map<std::string, int, std::less<>> tagIds_;
    std::string sceneName_;
    std::string pendingScene_;
    bool scenePending_ = false;
    bool closing_ = false;
    std::vector<std::unique_ptr<System>> systems_;
    std::map<std::type_index, System*> systemIndex_;
    std::vector<std::unique_ptr<detail::WorldLocalSlotBase>> locals_;
    double fixedAccumulator_ = 0.0;
};

// Makes `world` the current world for the lifetime of the scope (and restores the last).
class WorldScope {
public:
    explicit WorldScope(World& world);
    ~WorldScope();
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;

private:
    World* previous_;
};

}  // namespace arena
