/*
 * Answers point and path queries on a baked Detour mesh held in a shared Impl. A query first snaps
 * its points to polygons, then lets Detour search between them, and reports failure as an empty
 * optional or kNone. IndexPolygons has to run on the built tile before paths are asked for,
 * because it labels which polygons connect and stores their boxes. FindPath uses those labels to
 * spot an unreachable end early and to pick a substitute on the start's own island.
 */
#include "platform/nav/nav_mesh.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/nav/nav_mesh_impl.h"

namespace arena {

// Results also come back through these pointers, so padding or an extra member in Vector3 would
// put coordinates in the wrong place.
static_assert(std::is_standard_layout_v<Vector3> && sizeof(Vector3) == 3 * sizeof(float),
              "Detour reads a Vector3 as float[3]");

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(const NavMesh&) = default;
NavMesh& NavMesh::operator=(const NavMesh&) = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::NavMesh(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

bool NavMesh::IsValid() const {
    return impl_ != nullptr;
}

int NavMesh::PolygonCount() const {
    return impl_ ? impl_->polygonCount : 0;
}

// The reference points into the shared Impl, so it lasts only while some handle keeps that mesh;
// an empty handle gives a static default instead.
const NavBakeSettings& NavMesh::Settings() const {
    static const NavBakeSettings kDefaults;
    return impl_ ? impl_->settings : kDefaults;
}

namespace {

bool Usable(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vector3 DefaultExtents(const NavBakeSettings& s) {
    return {2.0f, 2.0f * s.agentHeight, 2.0f};
}

// Detour reports success with a zero ref when the search box holds no polygon, so both the status
// and the ref are tested. Read `out` only after a true result.
bool Nearest(NavMesh::Impl& impl, Vector3 point, Vector3 extents, dtPolyRef& ref, Vector3& out) {
    ref = 0;
    if (!Usable(point) || !Usable(extents)) return false;
    dtStatus status = impl.query->findNearestPoly(ToDetour(point), ToDetour(extents), &impl.filter,
                                                  &ref, ToDetour(out));
    return dtStatusSucceed(status) && ref != 0;
}

}  // namespace

// Stores a box per polygon, then flood-fills along links to number the islands from 0. If polygons
// 0, 1 and 2 are linked and 3 stands alone, islands becomes 0, 0, 0, 1.
void NavMesh::Impl::IndexPolygons() {
    const dtNavMesh& nav = *mesh;
    const dtMeshTile* tile = Tile();
    int count = tile && tile->header ? tile->header->polyCount : 0;
    islands.assign(static_cast<std::size_t>(count), -1);
    polyBounds.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const dtPoly& poly = tile->polys[i];
        Bounds& b = polyBounds[static_cast<std::size_t>(i)];
        for (int a = 0; a < 3; ++a) {
            // The box starts inside out so that the first vertex replaces both limits.
            b.lo[a] = 1e30f;
            b.hi[a] = -1e30f;
        }
        for (int v = 0; v < poly.vertCount; ++v) {
            // Vertices are packed as x, y, z, so vertex 5 starts at float 15.
            const float* p = &tile->verts[poly.verts[v] * 3];
            for (int a = 0; a < 3; ++a) {
                b.lo[a] = std::min(b.lo[a], p[a]);
                b.hi[a] = std::max(b.hi[a], p[a]);
            }
        }
    }
    std::vector<int> stack;
    int next = 0;
    for (int start = 0; start < count; ++start) {
        if (islands[static_cast<std::size_t>(start)] >= 0) continue;
        islands[static_cast<std::size_t>(start)] = next;
        stack.push_back(start);
        while (!stack.empty()) {
            const dtPoly& poly = tile->polys[stack.back()];
            stack.pop_back();
            for (unsigned int l = poly.firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
                const dtMeshTile* t = nullptr;
                const dtPoly* p = nullptr;
                // The island table is indexed by this tile's polygons, so a link into another tile
                // has no slot in it.
                if (dtStatusFailed(nav.getTileAndPolyByRef(tile->links[l].ref, &t, &p)) ||
                    t != tile) {
                    continue;
                }
                std::size_t index = static_cast<std::size_t>(p - tile->polys);
                if (islands[index] >= 0) continue;
                // Marking on push rather than on pop keeps a polygon from entering the stack
                // twice, so the fill ends even where links form loops.
                islands[index] = next;
                stack.push_back(static_cast<int>(index));
            }
        }
        ++next;
    }
}

// Gives -1 for a null or outdated ref, or one from another tile. Real islands start at 0, so -1
// cannot be mistaken for one.
int NavMesh::Impl::IslandOf(dtPolyRef ref) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (ref == 0 || dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly)) ||
        tile != Tile()) {
        return -1;
    }
    std::size_t index = static_cast<std::size_t>(poly - tile->polys);
    return index < islands.size() ? islands[index] : -1;
}

// Scans the whole polygon list, using the flat box distance to skip costly projections. The point
// must be finite, which FindPath checks first. `out` is written only when a nearer point is found.
bool NavMesh::Impl::NearestOnIsland(Vector3 point, int island, dtPolyRef& ref, Vector3& out) const {
    const dtMeshTile* tile = Tile();
    dtPolyRef base = mesh->getPolyRefBase(tile);
    float best = std::numeric_limits<float>::max();
    ref = 0;
    for (std::size_t i = 0; i < islands.size(); ++i) {
        if (islands[i] != island) continue;
        // Polygons whose box is already farther than the best point cannot hold a nearer one.
        const Bounds& b = polyBounds[i];
        // Heights come from the detail mesh, which the box does not bound: compare flat.
        float dx = std::max({b.lo[0] - point.x, 0.0f, point.x - b.hi[0]});
        // Inside the box's span the gap is 0: for lo 2 and hi 5, z = 4 gives 0 and z = 7 gives 2.
        float dz = std::max({b.lo[2] - point.z, 0.0f, point.z - b.hi[2]});
        float boxSq = dx * dx + dz * dz;
        if (boxSq >= best) continue;
        // The base ref carries the tile's bits with polygon index 0, so OR-ing in the index makes
        // a full ref.
        dtPolyRef candidate = base | static_cast<dtPolyRef>(i);
        Vector3 closest;
        if (dtStatusFailed(query->closestPointOnPoly(candidate, ToDetour(point), ToDetour(closest),
                                                     nullptr))) {
            continue;
        }
        // Height counts here, so of two floors above each other the nearer one wins.
        float dSq = (closest - point).SqrMagnitude();
        if (dSq < best) {
            best = dSq;
            ref = candidate;
            out = closest;
        }
    }
    return ref != 0;
}

std::optional<Vector3> NavMesh::NearestPoint(Vector3 point, Vector3 searchHalfExtents) const {
    if (!impl_) return std::nullopt;
    dtPolyRef ref;
    Vector3 nearest;
    if (!Nearest(*impl_, point, searchHalfExtents, ref, nearest)) return std::nullopt;
    return nearest;
}

std::optional<Vector3> NavMesh::NearestPoint(Vector3 point) const {
    if (!impl_) return std::nullopt;
    return NearestPoint(point, DefaultExtents(impl_->settings));
}

std::optional<Vector3> NavMesh::SamplePosition(Vector3 point, float maxDistance) const {
    // Written as a negated comparison so that NaN is refused too; zero is allowed.
    if (!impl_ || !(maxDistance >= 0.0f) || !std::isfinite(maxDistance)) return std::nullopt;
    std::optional<Vector3> nearest = NearestPoint(point, {maxDistance, maxDistance, maxDistance});
    // The search area is a box, not a sphere: with maxDistance 1, a point 0.9 away on both x and z
    // can be found although it is about 1.27 away.
    if (!nearest || Distance(*nearest, point) > maxDistance) return std::nullopt;
    return nearest;
}

// Works in buffers that belong to the shared Impl, so calls through copies of the same mesh must
// not overlap. Corners are cleared first and stay empty when the result is kNone.
NavPathStatus NavMesh::FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const {
    corners.clear();
    if (!impl_) return NavPathStatus::kNone;
    Impl& m = *impl_;
    Vector3 extents = DefaultExtents(m.settings);
    dtPolyRef startRef, endRef;
    Vector3 start, end;
    if (!Nearest(m, from, extents, startRef, start)) return NavPathStatus::kNone;
    // An end far from the mesh, or on a part of it the start is not connected to, cannot be
    // reached: aim at the nearest point of the start's part instead.
    bool partial = false;
    int startIsland = m.IslandOf(startRef);
    if (!Nearest(m, to, extents, endRef, end) || m.IslandOf(endRef) != startIsland) {
        // Nearest also fails on NaN or infinity, and such an end has no nearest point to fall back
        // on.
        if (!Usable(to)) return NavPathStatus::kNone;
        if (!m.NearestOnIsland(to, startIsland, endRef, end)) return NavPathStatus::kNone;
        partial = true;
    }
    int polyCount = 0;
    dtStatus status = m.query->findPath(startRef, endRef, ToDetour(start), ToDetour(end), &m.filter,
                                        m.pathPolys.data(), &polyCount, kNavMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return NavPathStatus::kNone;
    // Longer than the path buffer: walk as far as it goes.
    dtPolyRef last = m.pathPolys[static_cast<std::size_t>(polyCount - 1)];
    // A full buffer still counts as success in Detour, so the last polygon reveals a path that
    // stopped short. The end is then moved onto that polygon, so the final corner lies where the
    // path really stops.
    if (last != endRef) {
        partial = true;
        Vector3 closest;
        if (dtStatusSucceed(
                m.query->closestPointOnPoly(last, ToDetour(end), ToDetour(closest), nullptr))) {
            end = closest;
        }
    }
    int cornerCount = 0;
    status = m.query->findStraightPath(ToDetour(start), ToDetour(end), m.pathPolys.data(),
                                       polyCount, m.straightPath.data(), nullptr, nullptr,
                                       &cornerCount, kNavMaxPathPolys);
    if (dtStatusFailed(status) || cornerCount == 0) return NavPathStatus::kNone;
    corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) {
        // Corners are packed three floats each, so corner 2 starts at float 6.
        const float* p = &m.straightPath[static_cast<std::size_t>(i) * 3];
        corners.push_back({p[0], p[1], p[2]});
    }
    return partial ? NavPathStatus::kPartial : NavPathStatus::kComplete;
}

}  // namespace arena
