#pragma once

// Private to platform/nav: the Detour objects behind a NavMesh handle.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>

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
