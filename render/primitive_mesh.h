#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/mesh_renderer.h"

namespace arena::render {

inline constexpr int kPrimitiveCount = 6;
// Round primitives come in two levels of detail: 0 near, 1 far (fewer vertices, which
// matters most on a software rasteriser and on small phone GPUs alike).
inline constexpr int kDetailLevels = 2;
inline constexpr int kMeshSlots = kPrimitiveCount * kDetailLevels;

constexpr int MeshSlot(graphics::Primitive p, int detail) {
    return static_cast<int>(p) * kDetailLevels + detail;
}
constexpr bool HasFarDetail(graphics::Primitive p) {
    return p == graphics::Primitive::Sphere || p == graphics::Primitive::Capsule ||
           p == graphics::Primitive::Cylinder;
}

struct MeshVertex {
    float position[3];
    float normal[3];
};

// Triangles wind so that cross(b - a, c - a) points out of the surface.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// The primitives at size (1, 1, 1), centred on the origin: a cube of side 1; a sphere of
// diameter 1; a capsule and a cylinder of diameter 1 and height 2 along y; a plane of 10 x 10
// in x and z facing up; a quad of 1 x 1 in x and y facing -z (toward a camera looking +z).
MeshData BuildPrimitiveMesh(graphics::Primitive primitive, int detail = 0);

// Half the size of the box about the origin that holds the primitive at size (1, 1, 1).
Vector3 PrimitiveHalfExtents(graphics::Primitive primitive);

// Radius of the sphere about the origin that holds the primitive at size (1, 1, 1).
float PrimitiveBoundingRadius(graphics::Primitive primitive);

}  // namespace arena::render
