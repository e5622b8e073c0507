/*
 * Moves a scene object's scale, position, rotation or a custom value toward an end value over
 * time. Adding a tween fills a slot and returns a handle, whose calls look the slot up again by
 * index and generation, so they do nothing once the tween has ended. Update captures the start
 * value on a tween's first step, then turns elapsed time into eased progress that Apply writes
 * out. Slots go back through Release to a free list for reuse.
 */
#include "platform/tween/tween.h"

#include <cmath>

#include "platform/core/scene_object.h"

namespace arena::tween {
namespace {

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
Vector3 Snap(Vector3 v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z)};
}

}  // namespace

TweenHandle& TweenHandle::SetEase(int easingNumber) {
    if (auto* t = system_->Find(id_)) t->ease = easingNumber;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto* t = system_->Find(id_)) {
        // Zero becomes one pass, since a total of 0 would end the tween on its first update; a
        // negative count runs until killed or the target is gone.
        t->loops = loops == 0 ? 1 : loops;
        t->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::SetSnapping(bool snapping) {
    if (auto* t = system_->Find(id_)) t->snapping = snapping;
    return *this;
}

TweenSystem::TweenSystem() = default;

TweenHandle TweenSystem::Add(SceneObject& target, Channel channel, Vector3 to, float duration) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(tweens_.size());
        tweens_.emplace_back();
    }
    Tween& t = tweens_[index];
    // The generation survives the reset, so ids from the slot's earlier tween stay stale.
    std::uint32_t gen = t.generation;
    t = Tween{};
    t.generation = gen;
    t.target = Ref<SceneObject>(target);
    t.channel = channel;
    t.alive = true;
    t.duration = duration;
    t.to = to;
    ++count_;
    return TweenHandle(this, {index, gen});
}

TweenHandle TweenSystem::ScaleTo(SceneObject& target, Vector3 to, float duration) {
    return Add(target, Channel::LocalScale, to, duration);
}
TweenHandle TweenSystem::LocalMoveTo(SceneObject& target, Vector3 to, float duration) {
    return Add(target, Channel::LocalPosition, to, duration);
}
TweenHandle TweenSystem::MoveTo(SceneObject& target, Vector3 to, float duration) {
    return Add(target, Channel::Position, to, duration);
}
// Axis 0 is x, 1 is y and any other number is z. The value fills all three components, and Apply
// uses only the channel's own.
TweenHandle TweenSystem::MoveAxisTo(SceneObject& target, int axis, float to, float duration) {
    Channel c = axis == 0   ? Channel::PositionX
                : axis == 1 ? Channel::PositionY
                            : Channel::PositionZ;
    return Add(target, c, {to, to, to}, duration);
}
TweenHandle TweenSystem::RotateTo(SceneObject& target, Vector3 eulerTo, float duration) {
    TweenHandle h = Add(target, Channel::Rotation, eulerTo, duration);
    tweens_[h.Id().index].qTo = Quaternion::Euler(eulerTo);
    return h;
}
// The owner bounds the tween's life: once it is gone, Update releases the slot without calling
// `set`.
TweenHandle TweenSystem::ValueTo(SceneObject& owner, std::function<Vector3()> get,
                                 std::function<void(Vector3)> set, Vector3 to, float duration) {
    TweenHandle h = Add(owner, Channel::Custom, to, duration);
    Tween& t = tweens_[h.Id().index];
    t.get = std::move(get);
    t.set = std::move(set);
    return h;
}

TweenSystem::Tween* TweenSystem::Find(TweenId id) {
    if (id.index >= tweens_.size()) return nullptr;
    Tween& t = tweens_[id.index];
    return t.alive && t.generation == id.generation ? &t : nullptr;
}

const TweenSystem::Tween* TweenSystem::Find(TweenId id) const {
    return const_cast<TweenSystem*>(this)->Find(id);
}

bool TweenSystem::IsRunning(TweenId id) const {
    return Find(id) != nullptr;
}

// The target keeps the value last applied; there is no jump to the end.
void TweenSystem::Kill(TweenId id) {
    if (Find(id)) Release(id.index);
}

void TweenSystem::KillAll(const SceneObject& target) {
    for (std::uint32_t i = 0; i < tweens_.size(); ++i)
        if (tweens_[i].alive && tweens_[i].target.Get() == &target) Release(i);
}

// Call only for a live slot: a second release would list the index twice and hand one slot to two
// tweens.
void TweenSystem::Release(std::uint32_t index) {
    Tween& t = tweens_[index];
    t.alive = false;
    // With generation 4, ids holding 4 stop matching once this makes it 5.
    ++t.generation;
    t.target.Reset();
    t.get = nullptr;
    t.set = nullptr;
    free_.push_back(index);
    --count_;
}

// Runs at the first update rather than in Add, so changes made to the target in between count
// toward the start value.
void TweenSystem::Start(Tween& t) {
    SceneObject& o = *t.target;
    t.started = true;
    switch (t.channel) {
        case Channel::LocalScale:
            t.from = o.LocalScale();
            break;
        case Channel::LocalPosition:
            t.from = o.LocalPosition();
            break;
        case Channel::Position:
        case Channel::PositionX:
        case Channel::PositionY:
        case Channel::PositionZ:
            t.from = o.Position();
            break;
        case Channel::Rotation:
            t.qFrom = o.Rotation();
            t.qBase = t.qFrom;
            break;
        case Channel::Custom:
            t.from = t.get ? t.get() : Vector3{};
            break;
    }
}

void TweenSystem::Apply(Tween& t, float eased, std::int64_t loop) {
    SceneObject& o = *t.target;
    if (t.channel == Channel::Rotation) {
        // The turn that takes qFrom to qTo when multiplied on the left.
        Quaternion delta = t.qTo * t.qFrom.Inverse();
        if (t.loopType == LoopType::Incremental) {
            // Each pass starts where the last ended: step the base once per new pass.
            for (; t.baseLoop < loop; ++t.baseLoop) t.qBase = (delta * t.qBase).Normalized();
        } else {
            t.qBase = t.qFrom;
        }
        // Unclamped, so back and elastic curves can swing past the end.
        o.SetRotation(LerpUnclamped(t.qBase, delta * t.qBase, eased));
        return;
    }
    Vector3 span = t.to - t.from;
    // From 10 to 14, incremental loop 2 at eased 0.5 gives k = 2.5 and a value of 20.
    float k = static_cast<float>(t.loopType == LoopType::Incremental ? loop : 0) + eased;
    Vector3 v = t.from + span * k;
    if (t.snapping) v = Snap(v);
    switch (t.channel) {
        case Channel::LocalScale:
            o.SetLocalScale(v);
            break;
        case Channel::LocalPosition:
            o.SetLocalPosition(v);
            break;
        case Channel::Position:
            o.SetPosition(v);
            break;
        case Channel::PositionX: {
            // The position is read afresh so that the other two axes keep whatever else has moved
            // them.
            Vector3 p = o.Position();
            p.x = v.x;
            o.SetPosition(p);
            break;
        }
        case Channel::PositionY: {
            Vector3 p = o.Position();
            p.y = v.y;
            o.SetPosition(p);
            break;
        }
        case Channel::PositionZ: {
            Vector3 p = o.Position();
            p.z = v.z;
            o.SetPosition(p);
            break;
        }
        case Channel::Custom:
            if (t.set) t.set(v);
            break;
        case Channel::Rotation:
            break;
    }
}

void TweenSystem::Update(float dt) {
    // Tweens started during this pass (by a setter's side effect) wait for the next frame.
    std::size_t n = tweens_.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        Tween& t = tweens_[i];
        if (!t.alive) continue;
        // Must come before Start and Apply, which both dereference the target.
        if (!t.target) {
            Release(i);
            continue;
        }
        if (!t.started) Start(t);
        t.elapsed += dt;
        bool endless = t.loops < 0;
        float total = endless ? 0.0f : t.duration * static_cast<float>(t.loops);
        if (!endless && (t.duration <= 0.0f || t.elapsed >= total)) {
            // Finished: land exactly on the end of the last pass.
            std::int64_t last = t.loops - 1;
            // Two yoyo passes make `last` 1, an odd pass, so the tween rests on its start value.
            bool backwards = t.loopType == LoopType::Yoyo && (last % 2 == 1);
            Apply(t, backwards ? 0.0f : 1.0f, last);
            Release(i);
            continue;
        }
        // An endless tween with a zero duration also gets here; PhaseAt reports progress 1, so it
        // holds the end value.
        LoopPhase phase = PhaseAt(t.elapsed, t.duration, t.loopType);
        Apply(t, Ease(t.ease, phase.progress), phase.loop);
    }
}

}  // namespace arena::tween
