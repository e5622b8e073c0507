/*
 * Keeps a list of live cameras for each world and converts points between world, viewport and
 * screen space. OnEnable and OnDisable maintain the list; Main and AllActive read it. Conversions
 * go through view space, where the camera sits at the origin looking along +z: the object's pose
 * links world to view, and TanHalf links view to viewport. Screen points are viewport points
 * scaled by the size in pixels.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/math/mathf.h"

namespace arena {

namespace {

// Live cameras of each world, in the order they became live.
WorldLocal<std::vector<Ref<Camera>>> g_cameras;

}  // namespace

void Camera::OnEnable() {
    g_cameras.In(GetWorld()).push_back(Ref<Camera>(this));
}

void Camera::OnDisable() {
    // Refs that already read empty are swept out along with this camera.
    std::erase_if(g_cameras.In(GetWorld()),
                  [this](const Ref<Camera>& r) { return !r || r.Get() == this; });
}

Camera* Camera::Main(World& world) {
    Camera* best = nullptr;
    for (const Ref<Camera>& r : g_cameras.In(world)) {
        Camera* c = r.Get();
        if (!c || !c->IsActiveAndEnabled() || !c->Object().CompareTag("MainCamera")) continue;
        // On equal depth the lower object id wins, whatever the list order: ids 7 and 12 at depth
        // 0 give 7.
        if (!best || c->depth > best->depth ||
            (c->depth == best->depth && c->Object().Id() < best->Object().Id()))
            best = c;
    }
    return best;
}

void Camera::AllActive(World& world, std::vector<Camera*>& out) {
    // Cameras already in `out` stay where they are; only those appended from here on are sorted.
    std::size_t first = out.size();
    for (const Ref<Camera>& r : g_cameras.In(world))
        if (Camera* c = r.Get(); c && c->IsActiveAndEnabled()) out.push_back(c);
    // An insertion sort: a few cameras, and no buffer to allocate every frame.
    auto before = [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->Object().Id() < b->Object().Id();
    };
    for (std::size_t i = first + 1; i < out.size(); ++i)
        for (std::size_t j = i; j > first && before(out[j], out[j - 1]); --j)
            std::swap(out[j], out[j - 1]);
}

Vector2 Camera::ScreenSize() const {
    return CurrentScreenSize(GetWorld());
}

float Camera::Aspect(Vector2 screen) const {
    return screen.x > 0.0f && screen.y > 0.0f ? screen.x / screen.y : 1.0f;
}

Vector2 Camera::TanHalf(Vector2 screen) const {
    // The clamp keeps the tangent positive and finite. NaN would pass through a clamp, hence the
    // separate test.
    float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
    float t = std::tan(fov * 0.5f * mathf::kDeg2Rad);
    // For 60 degrees at 1280x720, t is about 0.577 and the horizontal value about 1.026.
    return {t * Aspect(screen), t};
}

Vector3 Camera::ViewToWorld(Vector3 view) const {
    return Object().Position() + Object().Rotation() * view;
}

Vector3 Camera::WorldToView(Vector3 world) const {
    return Object().Rotation().Inverse() * (world - Object().Position());
}

Vector3 Camera::ViewportToWorld(Vector3 v, Vector2 screen) const {
    Vector2 t = TanHalf(screen);
    // Maps 0..1 to -1..1, then scales by the half extent at that depth: x 0.75 at z 10 with t.x
    // 1.026 gives 0.5 * 1.026 * 10 = 5.13.
    return ViewToWorld({(v.x * 2.0f - 1.0f) * t.x * v.z, (v.y * 2.0f - 1.0f) * t.y * v.z, v.z});
}

Vector3 Camera::WorldToViewport(Vector3 world, Vector2 screen) const {
    Vector3 p = WorldToView(world);
    Vector2 t = TanHalf(screen);
    // A point in the camera's own plane has no place on the screen; keep the numbers finite.
    float z = std::fabs(p.z) < 1e-6f ? (p.z < 0.0f ? -1e-6f : 1e-6f) : p.z;
    // The depth returned is the true p.z, not the adjusted divisor.
    return {(p.x / (z * t.x) + 1.0f) * 0.5f, (p.y / (z * t.y) + 1.0f) * 0.5f, p.z};
}

Ray Camera::ViewportRay(Vector2 v, Vector2 screen) const {
    Vector2 t = TanHalf(screen);
    Vector3 view{(v.x * 2.0f - 1.0f) * t.x, (v.y * 2.0f - 1.0f) * t.y, 1.0f};
    // The direction in view space has z 1, so scaling it by nearZ starts the ray on the near
    // plane. With 0 it starts at the camera itself.
    float nearZ = std::isfinite(nearClip) && nearClip > 0.0f ? nearClip : 0.0f;
    return {ViewToWorld(view * nearZ), (Object().Rotation() * view).Normalized()};
}

Ray Camera::ViewportPointToRay(Vector2 viewport) const {
    return ViewportRay(viewport, ScreenSize());
}

Ray Camera::ScreenPointToRay(Vector2 pixels, Vector2 screen) const {
    // Written as negated comparisons so that a NaN size also falls back to the world's screen
    // size.
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) screen = ScreenSize();
    return ViewportRay({pixels.x / screen.x, pixels.y / screen.y}, screen);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    return WorldToViewport(world, ScreenSize());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, Vector2 screen) const {
    Vector3 v = WorldToViewport(world, screen);
    return {v.x * screen.x, v.y * screen.y, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    return ViewportToWorld(viewport, ScreenSize());
}

Vector3 Camera::ScreenToWorldPoint(Vector3 pixels, Vector2 screen) const {
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) screen = ScreenSize();
    return ViewportToWorld({pixels.x / screen.x, pixels.y / screen.y, pixels.z}, screen);
}

}  // namespace arena
