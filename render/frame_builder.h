#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/mesh_renderer.h"
#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "render/primitive_mesh.h"

namespace arena {
class World;
}

namespace arena::render {

// Column-major 4 x 4, as OpenGL takes it.
using Matrix4 = std::array<float, 16>;

// Where the picture is taken from. The camera looks along its forward axis (+z).
struct CameraView {
    Vector3 position{0.0f, 1.0f, -10.0f};
    Quaternion rotation{};
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    Vector3 Forward() const { return rotation * Vector3::Forward(); }
};

// A camera that frames every visible mesh of the world from above and behind, for scenes
// that have no camera of their own yet.
CameraView DebugCamera(const World& world);

// One mesh copy as the vertex shader reads it: the model matrix's three rows, the normal
// matrix's three columns with emission and unlit in their fourth slots, and the colour.
struct Instance {
    float modelRows[3][4];
    float normalColumns[3][4];
    float color[4];
};
static_assert(sizeof(Instance) == 112);

// A run of instances of one primitive, drawn with one call.
struct Batch {
    graphics::Primitive primitive = graphics::Primitive::Cube;
    int detail = 0;  // see kDetailLevels
    bool transparent = false;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

struct FrameStats {
    int renderers = 0;  // active mesh renderers seen
    int culled = 0;     // outside the view
    int instances = 0;  // drawn
    int farDetail = 0;  // of which with the far detail
};

// The CPU half of drawing a world: finds the active mesh renderers, culls them against the
// view, and groups them by primitive into instance runs, opaque runs first, then transparent
// runs sorted far to near. Round primitives small on the screen take the far detail. Knows no GL,
// so it runs and is measured headless. After warm-up a build allocates nothing.
class FrameBuilder {
public:
    void Build(const World& world, const CameraView& camera, int width, int height);

    const std::vector<Instance>& Instances() const { return instances_; }
    const std::vector<Batch>& Batches() const { return batches_; }
    const Matrix4& View() const { return view_; }
    const Matrix4& Projection() const { return projection_; }
    const Matrix4& ViewProjection() const { return viewProjection_; }
    const FrameStats& Stats() const { return stats_; }

private:
    struct Sorted {
        float depth;
        std::uint32_t index;
    };

    std::vector<graphics::MeshRenderer*> renderers_;
    std::array<std::vector<Instance>, kMeshSlots * 2> buckets_;  // by slot, then pass
    std::vector<float> depths_[kMeshSlots];
    std::vector<Sorted> order_;
    std::vector<Instance> instances_;
    std::vector<Batch> batches_;
    Matrix4 view_{};
    Matrix4 projection_{};
    Matrix4 viewProjection_{};
    FrameStats stats_;
};

// A point of the world to window pixels (origin top-left); false when behind the camera.
bool ProjectToScreen(const Matrix4& viewProjection, Vector3 point, int width, int height, float& x,
                     float& y);

}  // namespace arena::render
