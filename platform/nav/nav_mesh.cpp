#include "platform/nav/nav_mesh.h"

#include <DetourCommon.h>

#include <cmath>
#include <type_traits>
#include <utility>

#include "platform/nav/nav_mesh_impl.h"

namespace arena {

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

bool Nearest(NavMesh::Impl& impl, Vector3 point, Vector3 extents, dtPolyRef& ref, Vector3& out) {
    ref = 0;
    if (!Usable(point) || !Usable(extents)) return false;
    dtStatus status = impl.query->findNearestPoly(ToDetour(point), ToDetour(extents), &impl.filter,
                                                  &ref, ToDetour(out));
    return dtStatusSucceed(status) && ref != 0;
}

}  // namespace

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
    if (!impl_ || !(maxDistance >= 0.0f) || !std::isfinite(maxDistance)) return std::nullopt;
    std::optional<Vector3> nearest = NearestPoint(point, {maxDistance, maxDistance, maxDistance});
    if (!nearest || Distance(*nearest, point) > maxDistance) return std::nullopt;
    return nearest;
}

NavPathStatus NavMesh::FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const {
    corners.clear();
    if (!impl_) return NavPathStatus::kNone;
    Impl& m = *impl_;
    Vector3 extents = DefaultExtents(m.settings);
    dtPolyRef startRef, endRef;
    Vector3 start, end;
    if (!Nearest(m, from, extents, startRef, start) || !Nearest(m, to, extents, endRef, end)) {
        return NavPathStatus::kNone;
    }
    int polyCount = 0;
    dtStatus status = m.query->findPath(startRef, endRef, ToDetour(start), ToDetour(end), &m.filter,
                                        m.pathPolys.data(), &polyCount, kNavMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return NavPathStatus::kNone;
    bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) ||
                   m.pathPolys[static_cast<std::size_t>(polyCount - 1)] != endRef;
    if (partial) {
        Vector3 closest;
        if (dtStatusSucceed(
                m.query->closestPointOnPoly(m.pathPolys[static_cast<std::size_t>(polyCount - 1)],
                                            ToDetour(end), ToDetour(closest), nullptr))) {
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
        const float* p = &m.straightPath[static_cast<std::size_t>(i) * 3];
        corners.push_back({p[0], p[1], p[2]});
    }
    return partial ? NavPathStatus::kPartial : NavPathStatus::kComplete;
}

}  // namespace arena
