/*
 * Builds each primitive's mesh and checks its geometry instead of comparing stored vertices. The
 * parameterised test feeds one shape and its expected half size at a time to Check, once per
 * detail level the shape has. Check measures bounds and normals over the vertices, then the
 * winding over the triangles. Separate tests cover the triangle saving of the far detail and the
 * facing of the two flat shapes.
 */
#include "render/primitive_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace arena::render {
namespace {

using graphics::Primitive;

struct Extent {
    Primitive primitive;
    Vector3 half;  // half size of the bounding box at size 1
};

const char* NameOf(Primitive p) {
    switch (p) {
        case Primitive::Cube:
            return "cube";
        case Primitive::Sphere:
            return "sphere";
        case Primitive::Capsule:
            return "capsule";
        case Primitive::Cylinder:
            return "cylinder";
        case Primitive::Plane:
            return "plane";
        case Primitive::Quad:
            return "quad";
    }
    // Reached only for a value outside the listed ones. With no default in the switch, a compiler
    // can warn when a new primitive has no name here.
    return "unknown";
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Extent.
// Without it, a failure would print the parameter as raw bytes.
void PrintTo(const Extent& e, std::ostream* os) {
    *os << NameOf(e.primitive);
}

class PrimitiveMeshes : public ::testing::TestWithParam<Extent> {};

void Check(const Extent& e, const MeshData& mesh);

TEST_P(PrimitiveMeshes, HaveTheirUnitSizeAndWindOutward) {
    const Extent e = GetParam();
    // Shapes without a far detail are built at level 0 only.
    for (int detail = 0; detail < (HasFarDetail(e.primitive) ? kDetailLevels : 1); ++detail) {
        SCOPED_TRACE(detail);
        Check(e, BuildPrimitiveMesh(e.primitive, detail));
    }
}

void Check(const Extent& e, const MeshData& mesh) {
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    // The bounds start inside out, so the first vertex replaces both corners.
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    float radius = PrimitiveBoundingRadius(e.primitive);
    for (const MeshVertex& v : mesh.vertices) {
        Vector3 p{v.position[0], v.position[1], v.position[2]};
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        EXPECT_LE(p.Magnitude(), radius + 1e-4f);
        EXPECT_NEAR(Vector3(v.normal[0], v.normal[1], v.normal[2]).Magnitude(), 1.0f, 1e-4f);
    }
    Vector3 declared = PrimitiveHalfExtents(e.primitive);
    // Walks the three axes through member pointers. The mesh must be centred on the origin: a
    // capsule spans -1 to 1 in y.
    for (float Vector3::*axis : {&Vector3::x, &Vector3::y, &Vector3::z}) {
        EXPECT_NEAR(hi.*axis, e.half.*axis, 1e-4f);
        EXPECT_NEAR(lo.*axis, -(e.half.*axis), 1e-4f);
        EXPECT_FLOAT_EQ(declared.*axis, e.half.*axis);
    }
    // Outward: each triangle's face normal agrees with its vertex normals, and for closed
    // bodies it points away from the centre.
    bool closed = e.primitive != Primitive::Plane && e.primitive != Primitive::Quad;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const MeshVertex* t[3] = {&mesh.vertices[mesh.indices[i]],
                                  &mesh.vertices[mesh.indices[i + 1]],
                                  &mesh.vertices[mesh.indices[i + 2]]};
        auto P = [&](int k) {
            return Vector3(t[k]->position[0], t[k]->position[1], t[k]->position[2]);
        };
        // The edge order gives the face its direction, so swapping two indices flips the sign. A
        // triangle without area gives a zero vector and fails the strict comparison below.
        Vector3 face = Cross(P(1) - P(0), P(2) - P(0));
        Vector3 n{t[0]->normal[0], t[0]->normal[1], t[0]->normal[2]};
        ASSERT_GT(Dot(face, n), 0.0f) << "triangle " << i / 3;
        if (closed) {
            // The triangle's middle serves as the outward direction, which works because the
            // bodies surround the origin. The plane lies at y = 0 with its normal along y, so this
            // product would be 0 there.
            ASSERT_GT(Dot(face, (P(0) + P(1) + P(2)) / 3.0f), 0.0f) << "triangle " << i / 3;
        }
    }
}

TEST(PrimitiveMeshDetail, FarDetailHasAtMostHalfTheTriangles) {
    for (Primitive p : {Primitive::Sphere, Primitive::Capsule, Primitive::Cylinder}) {
        // Doubling the far count avoids the rounding of halving the near one.
        EXPECT_LE(BuildPrimitiveMesh(p, 1).indices.size() * 2,
                  BuildPrimitiveMesh(p, 0).indices.size());
    }
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveMeshes,
                         ::testing::Values(Extent{Primitive::Cube, {0.5f, 0.5f, 0.5f}},
                                           Extent{Primitive::Sphere, {0.5f, 0.5f, 0.5f}},
                                           Extent{Primitive::Capsule, {0.5f, 1.0f, 0.5f}},
                                           Extent{Primitive::Cylinder, {0.5f, 1.0f, 0.5f}},
                                           Extent{Primitive::Plane, {5.0f, 0.0f, 5.0f}},
                                           Extent{Primitive::Quad, {0.5f, 0.5f, 0.0f}}),
                         [](const auto& info) {
                             // GoogleTest needs these names unique and free of spaces or
                             // punctuation.
                             return std::string(NameOf(info.param.primitive));
                         });

TEST(PrimitiveMeshFacing, PlaneFacesUpAndQuadFacesACameraLookingForward) {
    MeshData plane = BuildPrimitiveMesh(Primitive::Plane);
    MeshData quad = BuildPrimitiveMesh(Primitive::Quad);
    EXPECT_FLOAT_EQ(plane.vertices[0].normal[1], 1.0f);
    EXPECT_FLOAT_EQ(quad.vertices[0].normal[2], -1.0f);
}

}  // namespace
}  // namespace arena::render
