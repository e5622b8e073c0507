/*
 * Runs a world of scene objects: creates them, calls their components' hooks in a fixed order each
 * frame, and destroys them. Objects made in a build scope are collected and woken together when
 * the outermost scope ends. Destroy merely queues; EndOfFrameDestruction runs the hooks and flags
 * the dead, and Compact later frees them or parks them for their template's pool, so object
 * pointers outlast the pass. Live components sit in frame lists and remember their index there;
 * one that leaves puts null in its slot until Compact closes the gaps.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace arena {
namespace {
// One per thread, so worlds stepped on different threads do not disturb each other's scope.
thread_local World* g_current = nullptr;
std::atomic<int> g_nextLocal{0};
}  // namespace

World* CurrentWorld() {
    return g_current;
}
World* World::Current() {
    return g_current;
}

namespace detail {
int NextWorldLocalIndex() {
    // An index is unique in the process, so it names the same field in whichever world it is used.
    // The counter is atomic because worlds may live on different threads.
    return g_nextLocal.fetch_add(1);
}

WorldLocalSlotBase* FindWorldLocalSlot(World& world, int index) {
    auto i = static_cast<std::size_t>(index);
    // The table grows when something is stored, so an index past its end means this world has no
    // value yet and reads as null, like an empty slot.
    return i < world.locals_.size() ? world.locals_[i].get() : nullptr;
}

void StoreWorldLocalSlot(World& world, int index, std::unique_ptr<WorldLocalSlotBase> slot) {
    auto i = static_cast<std::size_t>(index);
    // Storing index 5 in a table of 2 grows it to 6 and leaves slots 2 to 4 null.
    if (world.locals_.size() <= i) world.locals_.resize(i + 1);
    world.locals_[i] = std::move(slot);
}

void NoCurrentWorld() {
    std::fprintf(stderr, "a per-world field was read with no current world (use WorldScope)\n");
    std::abort();
}
}  // namespace detail

// Scopes nest: each puts back the world it found, so they must end in the reverse of the order
// they began, as locals do.
WorldScope::WorldScope(World& world) : previous_(g_current) {
    g_current = &world;
}
WorldScope::~WorldScope() {
    g_current = previous_;
}

World::World(std::uint64_t seed) : random_(seed) {
    tagIds_.emplace("Untagged", 0);  // what every object starts with
    frameList_.reserve(256);
    afterList_.reserve(256);
    startQueue_.reserve(64);
    startScratch_.reserve(64);
}

World::~World() {
    // The scope lasts through the whole teardown and locals_ goes last, so hooks and destructors
    // can still read per-world fields. Copies marked for a pool during this pass are still in
    // objects_ and not yet in record.free, as Compact has not run, so the clear and FreePool below
    // do not overlap.
    WorldScope scope(*this);
    closing_ = true;
    for (auto& o : objects_)
        if (!o->parent_) MarkDestroy(*o);
    delayed_.clear();
    EndOfFrameDestruction();
    routines_.StopEverything();
    objects_.clear();
    for (auto& [name, record] : templates_) FreePool(record);
    systemIndex_.clear();
    systems_.clear();
    locals_.clear();
}

// --- objects ---------------------------------------------------------------------------

struct World::BuildScope {
    explicit BuildScope(World& w) : world(w), scope(w) { ++world.buildDepth_; }
    ~BuildScope() {
        // The flush runs in the destructor's body, before the `scope` member goes, so the hooks
        // still have a current world. The depth is 0 by then, so a build begun by a hook flushes
        // on its own.
        if (--world.buildDepth_ == 0) world.FlushBuilt();
    }
    World& world;
    WorldScope scope;
};

SceneObject& World::NewObject(std::string_view name, SceneObject* parent) {
    SceneObject* reused = nullptr;
    // Takes the pooled copy's objects in the order they were recorded. If the builder makes more
    // than last time, the rest are allocated.
    if (recorder_ && recorder_->source && recorder_->next < recorder_->source->size()) {
        reused = (*recorder_->source)[recorder_->next++];
        reused->Reuse(nextObjectId_++, name);
    }
    auto obj = std::unique_ptr<SceneObject>(reused ? reused
                                                   : new SceneObject(*this, nextObjectId_++, name));
    SceneObject& o = *obj;
    objects_.push_back(std::move(obj));
    if (recorder_) {
        // The first object recorded becomes the root and thus parts_[0], which MarkForPool checks
        // and FreePool relies on.
        if (!recorder_->root)
            recorder_->root = &o;
        else
            o.partOf_ = Ref<SceneObject>(recorder_->root);
        recorder_->root->parts_.push_back(&o);
    }
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    // Set directly and without hooks, because the object has no components yet.
    o.activeInHierarchy_ = o.activeSelf_ && (!parent || parent->activeInHierarchy_);
    // Inside a build the object joins the batch, and Attach holds back its components until
    // FlushBuilt.
    if (buildDepth_ > 0) {
        o.building_ = true;
        built_.push_back(&o);
    }
    return o;
}

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
    // No build scope is opened here: outside a build, components added to the result wake at once
    // if it is active, while a call from a builder joins that builder's batch.
    WorldScope scope(*this);
    return NewObject(name, parent);
}

SceneObject& World::BuildObject(std::string name, const TemplateBuilder& build,
                                SceneObject* parent) {
    BuildScope scope(*this);
    SceneObject& o = NewObject(name, parent);
    if (build) build(o);
    return o;
}

SceneObject* World::Instantiate(std::string_view templateName, Vector3 position,
                                Quaternion rotation, SceneObject* parent) {
    return Instantiate(templateName, position, rotation, parent, nullptr);
}

SceneObject* World::Instantiate(std::string_view templateName, Vector3 position,
                                Quaternion rotation, SceneObject* parent,
                                const TemplateBuilder& prepare) {
    auto it = templates_.find(templateName);
    if (it == templates_.end()) {
        log_.Error("Instantiate: no template named '" + std::string(templateName) + "'");
        return nullptr;
    }
    detail::TemplateRecord& record = it->second;
    // A pooled copy gives its objects back in the order the builder made them; the builder
    // runs as for a new copy and takes them one by one.
    PartRecorder recorder;
    // A copy nested in a build of the same template is made new, because the outer build may still
    // be taking objects from record.scratch.
    if (!record.building && !record.free.empty()) {
        SceneObject* pooled = record.free.back();
        record.free.pop_back();
        record.scratch.clear();
        // The parts are swapped out before the root is taken again, since Reuse clears parts_.
        record.scratch.swap(pooled->parts_);
        recorder.source = &record.scratch;
    }
    // Kept so that a template instantiated inside another's builder records its own parts and the
    // outer recording then goes on.
    PartRecorder* outer = recorder_;
    const bool wasBuilding = record.building;
    record.building = true;
    SceneObject* made = nullptr;
    {
        BuildScope scope(*this);
        recorder_ = &recorder;
        SceneObject& o = NewObject(templateName, parent);
        o.template_ = &record;
        record.build(o);
        // Placed and prepared before the scope ends, so OnCreate sees this position and whatever
        // `prepare` set.
        o.SetPositionAndRotation(position, rotation);
        if (prepare) prepare(o);
        // Recording stops before the flush, so objects made by hooks are not taken for parts of
        // this copy.
        recorder_ = outer;
        if (recorder.source) {
            // What this build did not take again goes now.
            for (std::size_t i = recorder.next; i < record.scratch.size(); ++i)
                delete record.scratch[i];
            record.scratch.clear();
            for (SceneObject* part : o.parts_) part->FreeSpares();
        } else {
            // Room for the storage it leaves when it dies, taken now, so that dying allocates
            // nothing: a new copy allocates anyway.
            for (SceneObject* part : o.parts_) part->spares_.reserve(part->components_.size());
        }
        made = &o;
    }
    record.building = wasBuilding;
    return made;
}

std::size_t World::PooledCount(std::string_view templateName) const {
    auto it = templates_.find(templateName);
    return it == templates_.end() ? 0 : it->second.free.size();
}

void World::FreePool(detail::TemplateRecord& record) {
    for (SceneObject* root : record.free) {
        // Parts go from the last down to index 1 and the root after them, because the list being
        // walked belongs to the root and parts_[0] is the root itself.
        for (std::size_t i = root->parts_.size(); i-- > 1;) delete root->parts_[i];
        delete root;
    }
    record.free.clear();
}

void World::FlushBuilt() {
    // Everything built in the outermost scope wakes together, in creation order, so a
    // component's OnCreate already sees its siblings and the whole template. A component's
    // OnCreate may build more, which wakes in a nested call: each depth has its own list.
    if (flushScratch_.size() <= static_cast<std::size_t>(flushDepth_)) flushScratch_.emplace_back();
    std::vector<SceneObject*>& built = flushScratch_[static_cast<std::size_t>(flushDepth_)];
    ++flushDepth_;
    built.clear();
    built.swap(built_);
    // Cleared on the whole batch before the first hook, so a component that a hook attaches is
    // handled by Attach at once and not left marked on an object the loop has passed.
    for (SceneObject* o : built) o->building_ = false;
    for (SceneObject* o : built) {
        // By index, with the size read anew, because OnCreate may add components and move the
        // array.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (!c.pendingCreate_) continue;
            // Cleared even if the object is inactive: ActivateComponents passes over pending
            // components, so one left marked would not wake later.
            c.pendingCreate_ = false;
            if (!o->activeInHierarchy_ || c.destroyPending_) continue;
            CreateIfNeeded(c);
            if (c.enabled_ && o->activeInHierarchy_) MakeLive(c);
        }
    }
    --flushDepth_;
    // The emptied list takes the place of built_, so both keep their room.
    built.clear();
    if (built_.empty()) built.swap(built_);
}

void World::CreateIfNeeded(Component& c) {
    if (c.created_ || c.destroyPending_) return;
    // Set before the call, so a hook that switches the object off and on does not create the
    // component twice.
    c.created_ = true;
    c.OnCreate();
}

void World::MakeLive(Component& c) {
    if (c.live_ || c.destroyPending_ || !c.created_) return;
    c.live_ = true;
    if (!c.skipFrame_) {
        c.frameIndex_ = static_cast<int>(frameList_.size());
        frameList_.push_back(&c);
    }
    if (!c.skipAfterFrame_) {
        c.afterIndex_ = static_cast<int>(afterList_.size());
        afterList_.push_back(&c);
    }
    // A component gets its first frame once, however often it is enabled. The queued flag keeps
    // one that is disabled and enabled again before the start pass from being queued twice.
    if (!c.started_ && !c.queuedForStart_) {
        c.queuedForStart_ = true;
        startQueue_.push_back(&c);
    }
    // Called last, so a component that disables itself here already has the list indices
    // MakeNotLive needs.
    c.OnEnable();
}

void World::MakeNotLive(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    // The slot is emptied and not erased, because Step may be walking the list and the components
    // behind it remember their indices.
    if (c.frameIndex_ >= 0) {
        frameList_[static_cast<std::size_t>(c.frameIndex_)] = nullptr;
        ++listHoles_;
    }
    if (c.afterIndex_ >= 0) {
        afterList_[static_cast<std::size_t>(c.afterIndex_)] = nullptr;
        ++listHoles_;
    }
    c.frameIndex_ = -1;
    c.afterIndex_ = -1;
    c.OnDisable();
}

void World::ActivateComponents(SceneObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // Pending components are left to FlushBuilt, which wakes them with the rest of their
        // batch.
        if (c.pendingCreate_ || c.destroyPending_) continue;
        CreateIfNeeded(c);
        if (c.enabled_ && o.activeInHierarchy_) MakeLive(c);
    }
}

void World::DeactivateComponents(SceneObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        routines_.StopAll(&c);
        MakeNotLive(c);
    }
}

void World::Destroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        // The delay runs on game time: at a time scale of 0.5, a delay of 2 takes 4 real seconds.
        // The Ref lets the entry lapse if the object goes sooner.
        delayed_.push_back({Ref<SceneObject>(object), time_.time + delaySeconds});
        return;
    }
    MarkDestroy(object);
}

void World::MarkDestroy(SceneObject& o) {
    if (o.destroyPending_) return;
    // The whole subtree goes; descendants already queued are skipped when their turn comes.
    std::vector<SceneObject*>& stack = markScratch_;
    stack.clear();
    stack.push_back(&o);
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        s->destroyPending_ = true;
        for (SceneObject* c : s->children_) stack.push_back(c);
    }
    // One entry for the top is enough, since DestroyNow gathers the children itself.
    destroyQueue_.emplace_back(o);
}

void World::Destroy(Component& c) {
    // The queue holds plain pointers, so a component must be in it once: a second entry would
    // outlive the component.
    if (c.destroyPending_) return;
    c.destroyPending_ = true;
    componentDestroyQueue_.push_back(&c);
}

void World::DestroyComponentNow(Component& c) {
    SceneObject* o = c.object_;
    routines_.StopAll(&c);
    MakeNotLive(c);
    if (c.created_) c.OnDestroy();
    // The start queue holds plain pointers too, so the entry has to go before the component does.
    if (c.queuedForStart_) {
        std::erase(startQueue_, &c);
        c.queuedForStart_ = false;
    }
    c.token_->alive = false;
    auto it = std::find_if(o->components_.begin(), o->components_.end(),
                           [&](const auto& p) { return p.get() == &c; });
    if (it == o->components_.end()) return;
    // A part of a template copy keeps the storage for its pool: the next copy built in this
    // object adds the component again (an enemy's agent removed as it dies).
    if (o->template_ || o->partOf_) {
        // release() leaves null in the slot, so the erase after it destroys nothing.
        o->KeepSpare(it->release());
        o->components_.erase(it);
        return;
    }
    o->components_.erase(it);
}

void World::MarkForPool(SceneObject& root) {
    detail::TemplateRecord* record = root.template_;
    // poolBroken_ is tested before parts_ is walked: a part that died on its own may be freed
    // already, and its pointer must not be followed.
    if (!record || root.poolBroken_ || root.parts_.empty() || root.parts_[0] != &root) return;
    // Copies marked but not yet parked by Compact count as well, or many dying in one frame would
    // overfill the pool.
    if (record->free.size() + record->parking >= kPoolLimit) return;
    // Pooled only when the subtree is exactly what the builder made: nothing added under it,
    // nothing of it moved away or destroyed before.
    ++poolMark_;
    // A fresh number for each attempt means old marks need no clearing. A child the builder's
    // recording did not include, such as the root of another template's copy, lacks the mark and
    // rules this copy out.
    for (SceneObject* part : root.parts_) part->poolMark_ = poolMark_;
    std::vector<SceneObject*>& stack = poolScratch_;
    stack.clear();
    stack.push_back(&root);
    std::size_t count = 0;
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        if (s->poolMark_ != poolMark_) return;
        ++count;
        for (SceneObject* c : s->children_) stack.push_back(c);
    }
    // The nodes met were all parts, so an equal count means none is missing. With 5 parts and one
    // moved elsewhere, the walk finds 4 at most.
    if (count != root.parts_.size()) return;
    for (SceneObject* part : root.parts_) part->pooled_ = true;
    ++record->parking;
}

void World::DestroyNow(SceneObject& root) {
    std::vector<SceneObject*>& subtree = subtreeScratch_;
    subtree.clear();
    subtree.push_back(&root);
    // The list grows while it is read by index, so parents come before their children and each
    // object found is searched in its turn.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (SceneObject* c : subtree[i]->children_) subtree.push_back(c);
    // A pass of its own, so the live components of the whole subtree have had OnDisable before the
    // first OnDestroy.
    for (SceneObject* o : subtree)
        for (auto& c : o->components_) {
            routines_.StopAll(c.get());
            MakeNotLive(*c);
        }
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.created_ && !c.destroyedCalled_) {
                c.destroyedCalled_ = true;
                c.OnDestroy();
            }
        }
    // Unlinked after the hooks, which can still reach the parent. The links inside the subtree
    // stay, because MarkForPool walks them.
    if (root.parent_) std::erase(root.parent_->children_, &root);
    root.parent_ = nullptr;
    // A template copy deeper in the subtree gets its own chance at its pool, even if what
    // surrounds it is not pooled.
    for (SceneObject* o : subtree)
        if (o->template_) MarkForPool(*o);
    // A part that dies unpooled bars its root from the pool, as the pointer in the root's parts_
    // will no longer be good.
    for (SceneObject* o : subtree)
        if (!o->pooled_)
            if (SceneObject* owner = o->partOf_.Get()) owner->poolBroken_ = true;
    for (SceneObject* o : subtree) {
        for (auto& c : o->components_) {
            if (c->queuedForStart_) {
                std::erase(startQueue_, c.get());
                c->queuedForStart_ = false;
            }
            routines_.StopAll(c.get());  // OnDestroy may have started one
            c->token_->alive = false;
        }
        o->token_->alive = false;
        // The object stays in objects_ until Compact, so queued component pointers can still be
        // checked against it.
        o->dead_ = true;
        anyDead_ = true;
    }
}

void World::EndOfFrameDestruction() {
    for (std::size_t i = 0; i < delayed_.size();) {
        // The index moves on just when the entry stays, since an erase brings the next one to the
        // same place.
        if (!delayed_[i].object) {
            delayed_.erase(delayed_.begin() + static_cast<long>(i));
        } else if (delayed_[i].at <= time_.time) {
            SceneObject* o = delayed_[i].object.Get();
            delayed_.erase(delayed_.begin() + static_cast<long>(i));
            MarkDestroy(*o);
        } else {
            ++i;
        }
    }
    // OnDestroy may destroy more; those go in the same pass.
    for (int round = 0; round < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty());
         ++round) {
        std::vector<Component*>& comps = componentScratch_;
        comps.clear();
        // Swapped out so that hooks can queue more while this list is walked; the loop condition
        // picks those up. The limit on rounds ends the pass even if hooks keep adding.
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps)
            if (c->token_->alive && !c->object_->dead_) DestroyComponentNow(*c);
        destroyScratch_.clear();
        destroyScratch_.swap(destroyQueue_);
        for (auto& ref : destroyScratch_)
            if (SceneObject* o = ref.Get()) DestroyNow(*o);
        destroyScratch_.clear();
    }
}

void World::CompactList(std::vector<Component*>& list, int Component::*index) {
    std::size_t w = 0;
    // Keeps the order and rewrites the stored indices: slots [x, null, y] become [x, y], and the
    // index of y goes from 2 to 1.
    for (std::size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        list[r]->*index = static_cast<int>(w);
        list[w++] = list[r];
    }
    list.resize(w);
}

void World::Compact() {
    if (listHoles_ > 0) {
        CompactList(frameList_, &Component::frameIndex_);
        CompactList(afterList_, &Component::afterIndex_);
        listHoles_ = 0;
    }
    if (anyDead_) {
        std::size_t w = 0;
        // Survivors slide down in order, so Find and FindWithTag keep giving the earliest created
        // match.
        for (std::size_t r = 0; r < objects_.size(); ++r) {
            std::unique_ptr<SceneObject>& o = objects_[r];
            if (!o->dead_) {
                if (w != r) objects_[w] = std::move(o);
                ++w;
            } else if (o->pooled_) {
                // The world gives up ownership here. Just the root carries the template record and
                // enters the free list; the other parts are reached through its parts_.
                SceneObject* parked = o.release();
                parked->Park();
                if (detail::TemplateRecord* record = parked->template_) {
                    record->free.push_back(parked);
                    if (record->parking > 0) --record->parking;
                }
            } else {
                o.reset();
            }
        }
        objects_.resize(w);
        anyDead_ = false;
    }
}

int World::TagId(std::string_view tag) {
    if (auto it = tagIds_.find(tag); it != tagIds_.end()) return it->second;
    // Numbers follow the size of the map: "Untagged" holds 0, so the first new tag gets 1. Entries
    // must not be removed, or a later tag would share a number in use.
    int id = static_cast<int>(tagIds_.size());
    tagIds_.emplace(std::string(tag), id);
    return id;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

void World::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
}

SceneObject* World::Find(std::string_view nameOrPath) const {
    std::size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& o : objects_)
            if (o->activeInHierarchy_ && o->name_ == nameOrPath) return o.get();
        return nullptr;
    }
    std::string_view root = nameOrPath.substr(0, slash);
    // Several roots may share the name, so the search goes on until one of them has an active
    // object at the rest of the path.
    for (const auto& o : objects_)
        if (!o->parent_ && o->activeInHierarchy_ && o->name_ == root)
            if (SceneObject* found = o->FindChild(nameOrPath.substr(slash + 1)))
                if (found->activeInHierarchy_) return found;
    return nullptr;
}

// --- templates and scenes ----------------------------------------------------------------

void World::RegisterTemplate(std::string name, TemplateBuilder builder) {
    // Copies made by the old builder are not built again by the new one.
    detail::TemplateRecord& record = templates_[std::move(name)];
    FreePool(record);
    record.build = std::move(builder);
}

bool World::HasTemplate(std::string_view name) const {
    return templates_.contains(name);
}

std::vector<std::string> World::TemplateNames() const {
    std::vector<std::string> names;
    for (const auto& [name, record] : templates_) names.push_back(name);
    return names;
}

void World::RegisterScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

bool World::HasScene(std::string_view name) const {
    return scenes_.contains(name);
}

void World::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        log_.Error("LoadScene: no scene named '" + std::string(name) + "'");
        return;
    }
    // The switch waits for the end of Step, and a later call in the same frame replaces this name.
    pendingScene_ = std::string(name);
    scenePending_ = true;
}

bool World::LoadSceneNow(std::string_view name) {
    if (!HasScene(name)) {
        log_.Error("LoadScene: no scene named '" + std::string(name) + "'");
        return false;
    }
    WorldScope scope(*this);
    DoLoadScene(std::string(name));
    Compact();
    return true;
}

void World::DoLoadScene(const std::string& name) {
    for (auto& s : systems_) s->OnSceneUnloading(*this);
    closing_ = true;
    for (auto& o : objects_)
        if (!o->parent_ && !o->keepAcrossLoads_) MarkDestroy(*o);
    // Entries for objects that stay keep counting down; those for objects being destroyed now are
    // dropped.
    std::erase_if(delayed_, [](const DelayedDestroy& d) {
        return !d.object || !d.object->KeptAcrossLoads();
    });
    EndOfFrameDestruction();
    closing_ = false;
    // Frees the old objects and parks their template copies before the builder runs, so the new
    // scene can take them from the pools.
    Compact();
    sceneName_ = name;
    auto it = scenes_.find(name);
    {
        BuildScope scope(*this);
        it->second(*this);
    }
    // The block above closes the build scope first, so with no outer build open the new components
    // have been created by now.
    for (auto& s : systems_) s->OnSceneLoaded(*this);
}

// --- frames ------------------------------------------------------------------------------

void World::Step(float realDeltaSeconds) {
    WorldScope scope(*this);
    // A negative step counts as 0, so the clocks do not run backwards.
    if (realDeltaSeconds < 0.0f) realDeltaSeconds = 0.0f;
    time_.unscaledDeltaTime = realDeltaSeconds;
    time_.deltaTime = realDeltaSeconds * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realtime += realDeltaSeconds;
    ++time_.frameCount;
    routines_.SetClock(time_.time, time_.realtime, time_.frameCount);

    for (auto& s : systems_) s->OnPollEvents(*this);

    // Leftover time carries over: with steps of 1/60, a frame of 0.04 seconds runs two and leaves
    // about 0.0067 for the next. The small tolerance in the loop lets a step run when rounding
    // left the sum a hair short.
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    while (fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime &&
           steps < time_.maxFixedStepsPerFrame) {
        for (auto& s : systems_) s->OnFixedStep(*this, time_.fixedDeltaTime);
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
    }
    // With the default settings, a frame of 1 second runs 8 steps and would still owe about 0.87
    // seconds; that is cut to one step.
    if (steps == time_.maxFixedStepsPerFrame && fixedAccumulator_ > time_.fixedDeltaTime)
        fixedAccumulator_ = time_.fixedDeltaTime;  // drop a backlog rather than spiral

    startScratch_.clear();
    // Swapped out so that a component made live by OnFirstFrame is queued for the next frame.
    startScratch_.swap(startQueue_);
    for (Component* c : startScratch_) {
        // Cleared even when the component is not live now, so MakeLive can queue it again later.
        c->queuedForStart_ = false;
        if (c->live_ && !c->started_) {
            c->started_ = true;
            c->OnFirstFrame();
        }
    }
    startScratch_.clear();

    // Components that become live during this pass start next frame.
    std::size_t n = frameList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = frameList_[i];
        // Null means it has left the list. Not started means it became live after the start queue
        // was taken, so it waits for OnFirstFrame.
        if (!c || !c->started_) continue;
        c->OnFrame();
        // The index is tested because OnFrame may have disabled the component, and then
        // MakeNotLive has emptied the slot and counted the hole already.
        if (c->skipFrame_ && c->frameIndex_ >= 0) {  // it has no OnFrame of its own
            frameList_[i] = nullptr;
            c->frameIndex_ = -1;
            ++listHoles_;
        }
    }

    routines_.ResumeDue(time_.time, time_.realtime, time_.frameCount);

    for (auto& s : systems_) s->OnAnimate(*this, time_.deltaTime);

    n = afterList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = afterList_[i];
        if (!c || !c->started_) continue;
        c->OnAfterFrame();
        if (c->skipAfterFrame_ && c->afterIndex_ >= 0) {
            afterList_[i] = nullptr;
            c->afterIndex_ = -1;
            ++listHoles_;
        }
    }

    for (auto& s : systems_) s->OnLateFrame(*this, time_.deltaTime);
    for (auto& s : systems_) s->OnRender(*this);

    // Comes before the scene change, so what was destroyed this frame gets its hooks while the old
    // scene still stands.
    EndOfFrameDestruction();
    if (scenePending_) {
        // Cleared first, so a scene asked for while the new one is being built stays pending for
        // the next frame.
        scenePending_ = false;
        DoLoadScene(pendingScene_);
    }
    // The lists close up here, once this frame's walks are done with their indices.
    Compact();
}

}  // namespace arena
