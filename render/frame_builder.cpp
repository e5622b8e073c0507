/*
 * Turns the active mesh renderers into a flat instance array and a list of batches that index into
 * it. Build first computes the camera matrices, then sorts each visible renderer into a bucket by
 * mesh slot and transparency, and last joins the buckets, opaque ones first. DebugCamera makes a
 * view from the bounds of the same renderers, and ProjectToScreen applies the resulting matrix to
 * a single point. The buckets, depths and order list are scratch space kept between builds.
 */
#include "render/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/world.h"
#include "render/glm_matrix.h"

namespace arena::render {
namespace {

using graphics::MeshRenderer;
using graphics::Primitive;

// Composed from local transforms so non-uniform parent scale carries to children exactly.
glm::mat4 WorldMatrix(const SceneObject& o) {
    // The parent goes on the left, so a point passes through the object's own transform first and
    // then up to the root. Nothing is cached: each call walks the whole chain.
    glm::mat4 local = Trs(o.LocalPosition(), o.LocalRotation(), o.LocalScale());
    return o.Parent() ? WorldMatrix(*o.Parent()) * local : local;
}

int BucketOf(int slot, bool transparent) {
    // Slot 3 gives bucket 6 when opaque and 7 when transparent.
    return slot * 2 + (transparent ? 1 : 0);
}

// Below this radius on the screen a round primitive's facets are not worth their vertices.
constexpr float kFarDetailPixels = 28.0f;

struct Frustum {
    glm::vec4 planes[6];

    explicit Frustum(const glm::mat4& m) {
        glm::vec4 rows[4];
        // glm stores columns, so the rows are gathered by hand. A point is inside when -w <= x, y,
        // z <= w in clip space, and each of those six tests is the last row plus or minus another
        // row.
        for (int r = 0; r < 4; ++r) rows[r] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
        for (int i = 0; i < 3; ++i) {
            planes[2 * i] = rows[3] + rows[i];
            planes[2 * i + 1] = rows[3] - rows[i];
        }
        // Unit normals make the plane test a distance in world units, comparable with a radius.
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
    // Conservative: a sphere near a corner can pass although it is out of view, but one that
    // touches the view is not rejected.
    bool Outside(glm::vec3 centre, float radius) const {
        for (const auto& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
        return false;
    }
};

}  // namespace

CameraView DebugCamera(const World& world) {
    std::vector<MeshRenderer*> renderers;
    world.FindObjectsOfType<MeshRenderer>(renderers);
    // An inside-out box, so the first renderer's bounds replace both corners.
    glm::vec3 lo(1e30f), hi(-1e30f);
    int count = 0;
    for (MeshRenderer* r : renderers) {
        if (!r->IsActiveAndEnabled()) continue;
        glm::mat4 model = WorldMatrix(r->Object()) * Trs(r->offset, r->rotation, r->size);
        Vector3 h = PrimitiveHalfExtents(r->primitive);
        // The world box around the turned and stretched primitive box.
        glm::vec3 reach = glm::abs(glm::vec3(model[0])) * h.x +
                          glm::abs(glm::vec3(model[1])) * h.y + glm::abs(glm::vec3(model[2])) * h.z;
        glm::vec3 centre(model[3]);
        lo = glm::min(lo, centre - reach);
        hi = glm::max(hi, centre + reach);
        ++count;
    }
    CameraView view;
    glm::vec3 mid = count ? (lo + hi) * 0.5f : glm::vec3(0.0f);
    // The floor of 2 keeps the camera off a tiny scene; an empty one is viewed as a radius of 5
    // around the origin.
    float radius = count ? std::max(glm::length(hi - lo) * 0.5f, 2.0f) : 5.0f;
    // From behind and above, looking down 35 degrees toward +z, near enough that the box
    // of everything about fills the picture's height.
    view.rotation = Quaternion::Euler(35.0f, 0.0f, 0.0f);
    // With the 60 degree default, a radius of 5 gives 5 / tan(30), about 8.7 units.
    float distance = radius / std::tan(glm::radians(view.fieldOfView * 0.5f));
    view.position = Vector3{mid.x, mid.y, mid.z} - view.Forward() * distance;
    view.farClip = std::max(1000.0f, distance * 4.0f);
    return view;
}

void FrameBuilder::Build(const World& world, const CameraView& camera, int width, int height) {
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    glm::mat4 cameraMatrix = Trs(camera.position, camera.rotation, Vector3::One());
    glm::mat4 view = glm::inverse(cameraMatrix);
    glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(camera.fieldOfView), aspect,
                                                 camera.nearClip, camera.farClip);
    glm::mat4 viewProjection = projection * view;
    view_ = ToArray(view);
    projection_ = ToArray(projection);
    viewProjection_ = ToArray(viewProjection);
    Frustum frustum(viewProjection);
    glm::vec3 eye(camera.position.x, camera.position.y, camera.position.z);
    Vector3 f = camera.Forward();
    glm::vec3 forward(f.x, f.y, f.z);
    // Screen pixels per unit of radius at depth 1.
    float pixelsAtUnitDepth =
        static_cast<float>(height) * 0.5f / std::tan(glm::radians(camera.fieldOfView * 0.5f));

    stats_ = {};
    // Clearing keeps each vector's capacity, so later builds reuse the memory.
    for (auto& b : buckets_) b.clear();
    for (auto& d : depths_) d.clear();
    renderers_.clear();
    world.FindObjectsOfType<MeshRenderer>(renderers_);

    for (MeshRenderer* r : renderers_) {
        if (!r->IsActiveAndEnabled()) continue;
        ++stats_.renderers;
        glm::mat4 model = WorldMatrix(r->Object()) * Trs(r->offset, r->rotation, r->size);
        glm::mat3 linear(model);
        float det = glm::determinant(linear);
        // A flattened matrix has no inverse, and the normal matrix below needs one.
        if (std::fabs(det) < 1e-12f) {  // scaled to nothing
            ++stats_.culled;
            continue;
        }
        // The longest of the three transformed axes: a scale of (1, 3, 2) gives 3.
        float stretch =
            std::sqrt(std::max({glm::dot(linear[0], linear[0]), glm::dot(linear[1], linear[1]),
                                glm::dot(linear[2], linear[2])}));
        glm::vec3 centre(model[3]);
        float radius = PrimitiveBoundingRadius(r->primitive) * stretch;
        if (frustum.Outside(centre, radius)) {
            ++stats_.culled;
            continue;
        }
        float depth = glm::dot(centre - eye, forward);
        int detail = 0;
        // Both sides are multiplied by depth to avoid a division. At 1080 pixels high and 60
        // degrees, a radius of 0.5 is about 468 pixels at depth 1, so far detail starts past depth
        // 16.7.
        if (HasFarDetail(r->primitive) && depth > 0.0f &&
            radius * pixelsAtUnitDepth < kFarDetailPixels * depth) {
            detail = 1;
            ++stats_.farDetail;
        }
        int slot = MeshSlot(r->primitive, detail);
        const graphics::Material& m = r->material;
        bool transparent = m.color.a < 0.999f;
        Instance& inst = buckets_[BucketOf(slot, transparent)].emplace_back();
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) inst.modelRows[row][col] = model[col][row];
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale;
        // they do not come out unit length.
        glm::mat3 normal = glm::transpose(glm::inverse(linear));
        for (int col = 0; col < 3; ++col) {
            for (int row = 0; row < 3; ++row) inst.normalColumns[col][row] = normal[col][row];
        }
        inst.normalColumns[0][3] = std::clamp(m.emission, 0.0f, 1.0f);
        inst.normalColumns[1][3] = m.unlit ? 1.0f : 0.0f;
        inst.normalColumns[2][3] = 0.0f;
        inst.color[0] = m.color.r;
        inst.color[1] = m.color.g;
        inst.color[2] = m.color.b;
        inst.color[3] = std::clamp(m.color.a, 0.0f, 1.0f);
        // Pushed in step with the bucket, so entry i of both belongs to the same instance.
        if (transparent) depths_[slot].push_back(depth);
    }

    instances_.clear();
    batches_.clear();
    for (int pass = 0; pass < 2; ++pass) {
        for (int slot = 0; slot < kMeshSlots; ++slot) {
            auto& bucket = buckets_[BucketOf(slot, pass == 1)];
            if (bucket.empty()) continue;
            // Division and remainder take the slot apart into primitive and detail. The first
            // index is read before the bucket is appended, so it points at this batch's start.
            Batch batch{static_cast<Primitive>(slot / kDetailLevels), slot % kDetailLevels,
                        pass == 1, static_cast<std::uint32_t>(instances_.size()),
                        static_cast<std::uint32_t>(bucket.size())};
            if (pass == 0) {
                instances_.insert(instances_.end(), bucket.begin(), bucket.end());
            } else {
                // Indices are sorted instead of the 112-byte instances. Depth order holds within
                // one batch; the batches themselves follow slot order.
                order_.clear();
                const auto& depth = depths_[slot];
                for (std::uint32_t i = 0; i < bucket.size(); ++i) order_.push_back({depth[i], i});
                std::sort(order_.begin(), order_.end(),
                          [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
                for (const Sorted& s : order_) instances_.push_back(bucket[s.index]);
            }
            batches_.push_back(batch);
        }
    }
    stats_.instances = static_cast<int>(instances_.size());
}

bool ProjectToScreen(const Matrix4& viewProjection, Vector3 point, int width, int height, float& x,
                     float& y) {
    glm::mat4 m = glm::make_mat4(viewProjection.data());
    glm::vec4 clip = m * glm::vec4(point.x, point.y, point.z, 1.0f);
    // For a perspective matrix w is the depth along the view. At or below zero the division would
    // mirror the point or blow up.
    if (clip.w <= 1e-6f) return false;
    x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
    // Clip space runs y up and the window y down, hence the minus: a clip y equal to w lands on 0,
    // the top row.
    y = (0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(height);
    return true;
}

}  // namespace arena::render
