#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace arena {

// An oriented solid box of static geometry, in world space.
struct NavBox {
    Vector3 centre;
    Vector3 halfExtents;
    Quaternion rotation;
};

// Raw world-space triangles. A face is walkable (slope permitting) when
// Cross(b - a, c - a) points up; a face wound the other way only blocks.
struct NavTriangleMesh {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

struct NavBakeInput {
    std::vector<NavBox> boxes;
    std::vector<NavTriangleMesh> meshes;
};

// Defaults suit a 100 x 100 m arena walked by human-sized agents.
struct NavBakeSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlopeDegrees = 45.0f;
    // Walls are kept a whole number of cells away: the agent radius rounded up to cells.
    // Half the radius is the usual size; smaller cells cost time with the square.
    float cellSize = 0.25f;
    float cellHeight = 0.1f;
    // Walkable islands smaller than this (m^2) that touch nothing else are dropped.
    float minRegionArea = 2.0f;
    // Longest polygon edge along a wall (m); 0 means no limit.
    float maxEdgeLength = 12.0f;
};

enum class NavPathStatus {
    kNone,     // start or end is not near the mesh
    kPartial,  // the end cannot be reached: the path ends at the nearest reachable point
    kComplete,
};

class NavMesh;

struct NavBakeResult;

// A baked navigation mesh. A cheap handle: copies share the same mesh, which lives as long as
// any copy (a crowd keeps one). A default-constructed mesh is empty and answers every query
// with "nothing found". Not for use from several threads at once.
class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&);
    NavMesh& operator=(const NavMesh&);
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;

    // Builds a single-tile mesh from the static geometry. Fails soft: on bad input or a failed
    // build the result holds an empty mesh and a message saying why.
    static NavBakeResult Bake(const NavBakeInput& input, const NavBakeSettings& settings = {});

    bool IsValid() const;
    int PolygonCount() const;
    const NavBakeSettings& Settings() const;

    // The closest point on the mesh to `point` inside the box `point` +- `searchHalfExtents`.
    std::optional<Vector3> NearestPoint(Vector3 point, Vector3 searchHalfExtents) const;
    // Same, searching 2 m sideways and two agent heights up or down.
    std::optional<Vector3> NearestPoint(Vector3 point) const;
    // The closest point on the mesh no farther than `maxDistance` from `point`.
    std::optional<Vector3> SamplePosition(Vector3 point, float maxDistance) const;

    // Straight-path corners from `from` to `to`, both ends included, written into `corners`
    // (cleared first; its capacity is reused). A `to` that is off the mesh or cannot be
    // reached gives the path to the nearest reachable point and kPartial; kNone when `from`
    // is not near the mesh.
    NavPathStatus FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const;

    struct Impl;
    // For the crowd in this folder; null when empty.
    Impl* GetImpl() const { return impl_.get(); }

private:
    explicit NavMesh(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

struct NavBakeResult {
    NavMesh mesh;
    std::string error;  // empty on success
    bool Ok() const { return error.empty(); }
};

}  // namespace arena
