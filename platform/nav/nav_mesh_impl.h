#pragma once

// Private to platform/nav: the Detour objects behind a NavMesh handle.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <vector>

#include "platform/nav/nav_mesh.h"

namespace arena {

inline constexpr int kNavMaxPathPolys = 256;
inline constexpr int kNavMaxQueryNodes = 2048;

struct NavMesh::Impl {
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    NavBakeSettings settings;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polygonCount = 0;

    // Connected parts of the mesh, by polygon index: a point on another part than the
    // agent's cannot be walked to, so its nearest reachable point is searched on the agent's.
    std::vector<int> islands;
    struct Bounds {
        float lo[3], hi[3];
    };
    std::vector<Bounds> polyBounds;

    // The one tile the bake makes.
    const dtMeshTile* Tile() const { return static_cast<const dtNavMesh*>(mesh)->getTile(0); }
    // Fills islands and polyBounds; called once the mesh is set up.
    void IndexPolygons();
    // -1 for a reference that is not a polygon of this mesh.
    int IslandOf(dtPolyRef ref) const;
    // The point of `island` nearest to `point`; false when the island is empty.
    bool NearestOnIsland(Vector3 point, int island, dtPolyRef& ref, Vector3& out) const;

    // Scratch for path queries, so a query does not allocate.
    std::array<dtPolyRef, kNavMaxPathPolys> pathPolys{};
    std::array<float, kNavMaxPathPolys * 3> straightPath{};
};

inline const float* ToDetour(const Vector3& v) {
    return &v.x;
}
inline float* ToDetour(Vector3& v) {
    return &v.x;
}

}  // namespace arena
