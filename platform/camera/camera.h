#pragma once

#include <vector>

#include "platform/camera/ray.h"
#include "platform/core/component.h"
#include "platform/math/vector.h"

namespace arena {

class World;

// A perspective view from its object: it looks along the object's forward axis (+z) with
// the object's up (+y) at the top of the screen and its right (+x) to the right. Screen
// points are pixels with the origin at the bottom left; viewport points run 0 to 1 the same
// way. The screen size is the world's InputSystem's (1280x720 without one), or given.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // Cameras draw in order of depth, lowest first; the main camera is the deepest one.
    float depth = 0.0f;

    // The live camera on an object tagged "MainCamera", the highest depth winning and then
    // the first created; null when there is none.
    static Camera* Main(World& world);
    // Every live camera, in drawing order.
    static void AllActive(World& world, std::vector<Camera*>& out);

    Vector2 ScreenSize() const;
    float Aspect(Vector2 screen) const;

    Ray ViewportPointToRay(Vector2 viewport) const;
    Ray ScreenPointToRay(Vector2 pixels) const { return ScreenPointToRay(pixels, ScreenSize()); }
    Ray ScreenPointToRay(Vector2 pixels, Vector2 screen) const;
    // x, y on the viewport or screen; z the distance in front of the camera along its
    // forward axis (negative behind it).
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const {
        return WorldToScreenPoint(world, ScreenSize());
    }
    Vector3 WorldToScreenPoint(Vector3 world, Vector2 screen) const;
    // The inverse: a viewport or screen point at depth z in front of the camera.
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 pixels) const {
        return ScreenToWorldPoint(pixels, ScreenSize());
    }
    Vector3 ScreenToWorldPoint(Vector3 pixels, Vector2 screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Half the view's extent at one unit of depth, horizontally and vertically.
    Vector2 TanHalf(Vector2 screen) const;
    Vector3 ViewToWorld(Vector3 view) const;
    Vector3 WorldToView(Vector3 world) const;
    Vector3 ViewportToWorld(Vector3 viewport, Vector2 screen) const;
    Vector3 WorldToViewport(Vector3 world, Vector2 screen) const;
    Ray ViewportRay(Vector2 viewport, Vector2 screen) const;
};

}  // namespace arena
