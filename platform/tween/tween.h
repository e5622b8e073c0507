#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/system.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/tween/easing.h"

namespace arena {
class SceneObject;
class World;
}  // namespace arena

namespace arena::tween {

enum class Channel : std::uint8_t {
    LocalScale,
    LocalPosition,
    Position,
    PositionX,
    PositionY,
    PositionZ,
    Rotation,  // world rotation, the shortest way
    Custom,    // a value reached through a getter and a setter (rectangle sizes and the like)
};

struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

class TweenSystem;

// A started tween, to set its easing and loops right after starting it.
class TweenHandle {
public:
    TweenHandle(TweenSystem* system, TweenId id) : system_(system), id_(id) {}
    TweenHandle& SetEase(int easingNumber);
    // loops < 0 loops forever.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& SetSnapping(bool snapping);
    TweenId Id() const { return id_; }

private:
    TweenSystem* system_;
    TweenId id_;
};

// Value tweens over game time. A tween starts from the value its target has on its first
// update, runs until done (or forever when it loops endlessly) and dies with its target.
class TweenSystem final : public System {
public:
    TweenSystem();

    TweenHandle ScaleTo(SceneObject& target, Vector3 to, float duration);
    TweenHandle LocalMoveTo(SceneObject& target, Vector3 to, float duration);
    TweenHandle MoveTo(SceneObject& target, Vector3 to, float duration);
    // One world axis only (0 x, 1 y, 2 z).
    TweenHandle MoveAxisTo(SceneObject& target, int axis, float to, float duration);
    TweenHandle RotateTo(SceneObject& target, Vector3 eulerTo, float duration);
    // A value of up to three components through accessors; `owner` bounds its life.
    TweenHandle ValueTo(SceneObject& owner, std::function<Vector3()> get,
                        std::function<void(Vector3)> set, Vector3 to, float duration);

    bool IsRunning(TweenId id) const;
    void Kill(TweenId id);
    // Kills every tween of an object (not of its children).
    void KillAll(const SceneObject& target);
    std::size_t Count() const { return count_; }

    // Advances every tween by `dt` seconds. Called by the world after OnAfterFrame.
    void Update(float dt);
    void OnLateFrame(World&, float dt) override { Update(dt); }

private:
    friend class TweenHandle;
    struct Tween {
        Ref<SceneObject> target;
        std::function<Vector3()> get;
        std::function<void(Vector3)> set;
        Channel channel = Channel::LocalScale;
        bool alive = false;
        bool started = false;
        bool snapping = false;
        int ease = 0;
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        std::uint32_t generation = 1;
        float duration = 0.0f;
        float elapsed = 0.0f;
        Vector3 from, to;
        Quaternion qFrom, qTo, qBase;
        std::int64_t baseLoop = 0;
    };

    TweenHandle Add(SceneObject& target, Channel channel, Vector3 to, float duration);
    Tween* Find(TweenId id);
    const Tween* Find(TweenId id) const;
    void Start(Tween& t);
    void Apply(Tween& t, float eased, std::int64_t loop);
    void Release(std::uint32_t index);

    // A deque: a getter or setter may start tweens while its own is being run, and growing
    // the table must not move the running one.
    std::deque<Tween> tweens_;
    std::vector<std::uint32_t> free_;
    std::size_t count_ = 0;
};

}  // namespace arena::tween
