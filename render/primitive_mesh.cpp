/*
 * Turns a primitive kind into a vertex and index list, and gives the matching box and bounding
 * sphere. Every shape adds its points through one helper that returns their index, then joins them
 * through a triangle helper that fixes the winding from the normals, so shape code need not care
 * which way round it lists corners. The extents and radii at the end are written by hand from the
 * same sizes, so a change to a shape's size must be made in all three functions.
 */
#include "render/primitive_mesh.h"

#include <cmath>
#include <numbers>

namespace arena::render {
namespace {

using graphics::Primitive;

// Indices are 16 bits wide, so one mesh can hold at most 65536 vertices. The largest built here,
// the near capsule, has 18 rows of 25, or 450.
struct Builder {
    MeshData mesh;

    std::uint16_t Vertex(Vector3 p, Vector3 n) {
        n = n.Normalized();
        mesh.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
        return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
    }

    // Orders the triangle outward by its vertex normals; drops slivers such as the
    // triangles that meet at a sphere's pole.
    void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        Vector3 pa = P(a), pb = P(b), pc = P(c);
        // The length of this cross product is twice the triangle's area, so the test below drops
        // areas under about 5e-7. At a pole a whole row shares one point, and one triangle of each
        // quad there collapses.
        Vector3 face = Cross(pb - pa, pc - pa);
        if (face.SqrMagnitude() < 1e-12f) return;
        // Needs normals that point outward. Corners must not be shared between faces that meet at
        // a hard edge, or the sum would mix directions.
        if (Dot(face, N(a) + N(b) + N(c)) < 0.0f) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }

    // The corners must follow the outline, in either direction; the split runs from a to c.
    void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    Vector3 P(std::uint16_t i) const {
        const auto& v = mesh.vertices[i].position;
        return {v[0], v[1], v[2]};
    }
    Vector3 N(std::uint16_t i) const {
        const auto& v = mesh.vertices[i].normal;
        return {v[0], v[1], v[2]};
    }

    // A flat rectangle centred on `centre`, spanned by `u` and `v` (half extents).
    void Face(Vector3 centre, Vector3 u, Vector3 v, Vector3 normal) {
        std::uint16_t a = Vertex(centre - u - v, normal);
        std::uint16_t b = Vertex(centre + u - v, normal);
        std::uint16_t c = Vertex(centre + u + v, normal);
        std::uint16_t d = Vertex(centre - u + v, normal);
        Quad(a, b, c, d);
    }

    // Latitude rings from the north pole to the south pole. The upper half is lifted by
    // `stretch` and the lower half lowered, which turns a sphere into a capsule.
    void RoundBody(float radius, float stretch, int segments, int rings) {
        auto base = static_cast<std::uint16_t>(mesh.vertices.size());
        int rows = 0;
        for (int i = 0; i <= rings; ++i) {
            // Runs from +90 degrees at i = 0 to -90 at i = rings. With 16 rings, i = 8 is the
            // equator; an odd count has no equator row, so a stretched body needs an even one.
            float lat = std::numbers::pi_v<float> * (0.5f - static_cast<float>(i) / rings);
            // The equator is emitted twice when stretching, once for each half.
            int copies = (stretch > 0.0f && 2 * i == rings) ? 2 : 1;
            for (int copy = 0; copy < copies; ++copy) {
                // With stretch 0.5, the first equator row goes to y = 0.5 and its copy to y =
                // -0.5; the band between them is the capsule's straight wall.
                float lift = (2 * i < rings || (2 * i == rings && copy == 0)) ? stretch : -stretch;
                // The last column repeats the first, so the quads below can use column j + 1
                // without wrapping round.
                for (int j = 0; j <= segments; ++j) {
                    float lon = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / segments;
                    Vector3 n{std::cos(lat) * std::sin(lon), std::sin(lat),
                              std::cos(lat) * std::cos(lon)};
                    Vertex(n * radius + Vector3{0, lift, 0}, n);
                }
                ++rows;
            }
        }
        int stride = segments + 1;
        for (int r = 0; r + 1 < rows; ++r)
            for (int j = 0; j < segments; ++j) {
                auto at = [&](int row, int col) {
                    return static_cast<std::uint16_t>(base + row * stride + col);
                };
                Quad(at(r, j), at(r + 1, j), at(r + 1, j + 1), at(r, j + 1));
            }
    }

    // The wall stores top and bottom points in turn, so column j has its top at side + 2j and its
    // bottom one after it. The caps get points of their own, because their normals are vertical
    // while the wall's are horizontal.
    void Cylinder(float radius, float halfHeight, int segments) {
        auto side = static_cast<std::uint16_t>(mesh.vertices.size());
        for (int j = 0; j <= segments; ++j) {
            float lon = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / segments;
            Vector3 n{std::sin(lon), 0.0f, std::cos(lon)};
            Vertex(n * radius + Vector3{0, halfHeight, 0}, n);
            Vertex(n * radius - Vector3{0, halfHeight, 0}, n);
        }
        for (int j = 0; j < segments; ++j) {
            auto top = static_cast<std::uint16_t>(side + 2 * j);
            Quad(top, static_cast<std::uint16_t>(top + 1), static_cast<std::uint16_t>(top + 3),
                 static_cast<std::uint16_t>(top + 2));
        }
        for (float sign : {1.0f, -1.0f}) {
            Vector3 n{0, sign, 0};
            std::uint16_t centre = Vertex({0, sign * halfHeight, 0}, n);
            auto rim = static_cast<std::uint16_t>(mesh.vertices.size());
            for (int j = 0; j <= segments; ++j) {
                float lon = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / segments;
                Vertex({std::sin(lon) * radius, sign * halfHeight, std::cos(lon) * radius}, n);
            }
            for (int j = 0; j < segments; ++j)
                Triangle(centre, static_cast<std::uint16_t>(rim + j),
                         static_cast<std::uint16_t>(rim + j + 1));
        }
    }
};

}  // namespace

// A detail of 0 or less is near, anything above is far; shapes made of flat faces ignore it. A
// value outside the enum gives an empty mesh.
MeshData BuildPrimitiveMesh(Primitive primitive, int detail) {
    Builder b;
    bool far = detail > 0;
    int segments = far ? 12 : 24;
    int rings = far ? 6 : 16;
    switch (primitive) {
        case Primitive::Cube: {
            const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
            for (int a = 0; a < 3; ++a) {
                // The two other axes, halved, span the face: for a = 0 the normal is right, with u
                // up and v forward. Six faces of four points keep the edges hard.
                Vector3 n = axes[a], u = axes[(a + 1) % 3] * 0.5f, v = axes[(a + 2) % 3] * 0.5f;
                b.Face(n * 0.5f, u, v, n);
                b.Face(n * -0.5f, u, v, -n);
            }
            break;
        }
        case Primitive::Sphere:
            b.RoundBody(0.5f, 0.0f, segments, rings);
            break;
        case Primitive::Capsule:
            b.RoundBody(0.5f, 0.5f, segments, rings);
            break;
        case Primitive::Cylinder:
            b.Cylinder(0.5f, 1.0f, segments);
            break;
        case Primitive::Plane:
            b.Face({}, {5, 0, 0}, {0, 0, 5}, Vector3::Up());
            break;
        case Primitive::Quad:
            b.Face({}, {0.5f, 0, 0}, {0, 0.5f, 0}, Vector3::Back());
            break;
    }
    // A member is not moved implicitly on return, so without the move both vectors would be
    // copied.
    return std::move(b.mesh);
}

Vector3 PrimitiveHalfExtents(Primitive primitive) {
    switch (primitive) {
        case Primitive::Cube:
            return {0.5f, 0.5f, 0.5f};
        case Primitive::Sphere:
            return {0.5f, 0.5f, 0.5f};
        case Primitive::Capsule:
            return {0.5f, 1.0f, 0.5f};
        case Primitive::Cylinder:
            return {0.5f, 1.0f, 0.5f};
        case Primitive::Plane:
            return {5.0f, 0.0f, 5.0f};
        case Primitive::Quad:
            return {0.5f, 0.5f, 0.0f};
    }
    return {0.5f, 0.5f, 0.5f};
}

float PrimitiveBoundingRadius(Primitive primitive) {
    switch (primitive) {
        case Primitive::Cube:
            // The half diagonal, sqrt(0.75) = 0.86603, rounded up so that the corners stay inside.
            // The cylinder, plane and quad radii are rounded up in the same way.
            return 0.8661f;
        case Primitive::Sphere:
            return 0.5f;
        case Primitive::Capsule:
            return 1.0f;
        case Primitive::Cylinder:
            return 1.1181f;
        case Primitive::Plane:
            return 7.0711f;
        case Primitive::Quad:
            return 0.7072f;
    }
    return 1.0f;
}

}  // namespace arena::render
