#pragma once

namespace arena {

class World;
class SceneObject;

// A facility that takes part in the world's frame (physics, navigation, animation, tweens,
// networking, rendering). Systems are called in the order they were added.
class System {
public:
    virtual ~System() = default;
    // Takes in what arrived from outside the world since the last frame (network reports and
    // messages, input events, ad results), before anything else in the frame.
    virtual void OnPollEvents(World&) {}
    // One fixed step of game time; contact calls are delivered from here.
    virtual void OnFixedStep(World&, float /*dt*/) {}
    // After the routines: animation with its events.
    virtual void OnAnimate(World&, float /*dt*/) {}
    // After OnAfterFrame: tweens and effects.
    virtual void OnLateFrame(World&, float /*dt*/) {}
    virtual void OnRender(World&) {}
    // Before the objects of the old scene are destroyed, and after the new one is built.
    virtual void OnSceneUnloading(World&) {}
    virtual void OnSceneLoaded(World&) {}
};

}  // namespace arena
