// Bakes NavBakeInput into a single-tile Detour mesh through the Recast pipeline.

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_impl.h"

namespace arena {
namespace {

// Larger grids would take seconds and hundreds of MB; the caller should raise the cell size.
constexpr long long kMaxGridCells = 4096LL * 4096LL;
// Recast stores span heights in 13 bits.
constexpr float kMaxHeightCells = 8000.0f;
// Flag given to walkable polygons and required by the query filter set up at the end of the bake;
// a polygon with flags 0 is passed over.
constexpr unsigned short kWalkableFlag = 1;

// Keeps Recast's first error so a failed step can say why.
class BakeContext : public rcContext {
public:
    // Logging stays on because doLog depends on it; the timers are turned off since nothing here
    // reads them.
    BakeContext() : rcContext(true) { enableTimer(false); }
    const std::string& FirstError() const { return firstError_; }

protected:
    // Later errors are dropped, so the message shown to the caller names the earliest cause.
    // Warnings and progress messages are ignored.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError_.empty() && msg && len > 0) {
            firstError_.assign(msg, static_cast<std::size_t>(len));
        }
    }

private:
    std::string firstError_;
};

// These deleters hand each Recast object back to its matching free function, so the unique_ptrs in
// the bake release everything on an early return.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Builds messages such as "box 3 has a negative half extent". Text beyond 159 characters is cut
// off by snprintf, not written past the buffer.
std::string Describe(const char* what, std::size_t index, const char* problem) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s %zu %s", what, index, problem);
    return buffer;
}

// Returns the first broken rule, or an empty string when the settings pass. The finite test is
// needed beside each range test because every ordered comparison with NaN is false, so a NaN would
// slip past a check such as v < 0.
std::string CheckSettings(const NavBakeSettings& s) {
    auto bad = [](float v) { return !std::isfinite(v); };
    if (bad(s.agentRadius) || s.agentRadius < 0.0f) return "agent radius must be 0 or more";
    if (bad(s.agentHeight) || s.agentHeight <= 0.0f) return "agent height must be above 0";
    if (bad(s.maxClimb) || s.maxClimb < 0.0f) return "max climb must be 0 or more";
    if (bad(s.maxSlopeDegrees) || s.maxSlopeDegrees < 0.0f || s.maxSlopeDegrees >= 90.0f) {
        return "max slope must be in [0, 90) degrees";
    }
    if (bad(s.cellSize) || s.cellSize <= 0.0f) return "cell size must be above 0";
    if (bad(s.cellHeight) || s.cellHeight <= 0.0f) return "cell height must be above 0";
    if (bad(s.minRegionArea) || s.minRegionArea < 0.0f) return "min region area must be 0 or more";
    if (bad(s.maxEdgeLength) || s.maxEdgeLength < 0.0f) return "max edge length must be 0 or more";
    return {};
}

// Flat triangle soup in Recast's layout.
struct Soup {
    std::vector<float> verts;
    std::vector<int> tris;

    int VertexCount() const { return static_cast<int>(verts.size() / 3); }
    void AddVertex(Vector3 v) {
        verts.push_back(v.x);
        verts.push_back(v.y);
        verts.push_back(v.z);
    }
};

// Appends eight corners and twelve triangles. The indices are offset by the vertex count at entry,
// so boxes and meshes can share one soup.
void AddBox(const NavBox& box, Soup& soup) {
    int base = soup.VertexCount();
    Quaternion q = box.rotation.Normalized();
    // The bits of i choose the signs: corner 5 (binary 101) lies at +x, -y, +z. The face table
    // below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vector3 local{(i & 1) ? box.halfExtents.x : -box.halfExtents.x,
                      (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
                      (i & 4) ? box.halfExtents.z : -box.halfExtents.z};
        soup.AddVertex(box.centre + q * local);
    }
    // Each face as a quad of corner indices (bit 0 = +x, bit 1 = +y, bit 2 = +z) and its
    // outward axis; the winding is fixed up from the normal so rotations cannot flip it.
    struct Face {
        int a, b, c, d;
        Vector3 outward;
    };
    const Face faces[6] = {
        {0, 2, 6, 4, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}},  {0, 1, 5, 4, {0, -1, 0}},
        {2, 3, 7, 6, {0, 1, 0}},  {0, 1, 3, 2, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}},
    };
    auto corner = [&](int i) {
        const float* p = &soup.verts[static_cast<std::size_t>(base + i) * 3];
        return Vector3{p[0], p[1], p[2]};
    };
    for (const Face& f : faces) {
        Vector3 outward = q * f.outward;
        // Each quad a, b, c, d is split along its a-c diagonal. The bindings are copies, so
        // swapping j and k does not touch the table.
        for (auto [i, j, k] : {std::tuple{f.a, f.b, f.c}, std::tuple{f.a, f.c, f.d}}) {
            // Recast judges slope by the triangle's normal, so a top face wound the wrong way
            // would count as unwalkable. For an unrotated box the top triangle 2, 3, 7 gives a
            // normal along -y; its dot product with +y is negative, so it is stored as 2, 7, 3.
            Vector3 n = Cross(corner(j) - corner(i), corner(k) - corner(i));
            if (Dot(n, outward) < 0.0f) std::swap(j, k);
            soup.tris.insert(soup.tris.end(), {base + i, base + j, base + k});
        }
    }
}

// A box standing on one of its faces (any turn about up, or on its side): a rectangle in the
// x-z plane extruded between two heights. Most static geometry is this, and it is written into
// the height field directly, a span per cell, far faster than rasterising its faces.
struct Column {
    float centreX, centreZ;
    float ux, uz, halfU;  // the footprint's axes (unit) and half sizes
    float vx, vz, halfV;
    float bottom, top;
};

// Looks for a box axis that points straight up or down. That axis supplies the half height and the
// other two span the footprint: a box lying with its x axis vertical matches at k = 0, takes its
// height from halfExtents.x and its footprint from y and z. A box tilted any other way yields
// nullopt and has to be rasterised as triangles.
std::optional<Column> AsColumn(const NavBox& box) {
    Quaternion q = box.rotation.Normalized();
    const Vector3 axes[3] = {q * Vector3::Right(), q * Vector3::Up(), q * Vector3::Forward()};
    const float halves[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    for (int k = 0; k < 3; ++k) {
        // The tolerance admits a lean of about 0.26 degrees, since the cosine of that angle is
        // roughly 1 - 1e-5. The absolute value accepts a box that is upside down.
        if (std::fabs(axes[k].y) < 1.0f - 1e-5f) continue;
        const Vector3& u = axes[(k + 1) % 3];
        const Vector3& v = axes[(k + 2) % 3];
        float hu = halves[(k + 1) % 3], hv = halves[(k + 2) % 3];
        // A slight lean leaves the horizontal part of these axes a little shorter than 1, and the
        // overlap test in FillColumn needs unit axes. The lengths cannot be near zero because the
        // third axis is almost vertical.
        float lenU = std::hypot(u.x, u.z), lenV = std::hypot(v.x, v.z);
        return Column{box.centre.x,
                      box.centre.z,
                      u.x / lenU,
                      u.z / lenU,
                      hu,
                      v.x / lenV,
                      v.z / lenV,
                      hv,
                      box.centre.y - halves[k],
                      box.centre.y + halves[k]};
    }
    return std::nullopt;
}

// Grows the bounds to hold the column, so they must already hold real bounds or start inverted.
// The half reach on x is the sum of both half sizes projected onto x: with halfU 2 and halfV 1, a
// quarter turn gives ex = 1 and ez = 2, and a turn of 45 degrees gives about 2.12 for both.
void ColumnBounds(const Column& c, float* bmin, float* bmax) {
    float ex = c.halfU * std::fabs(c.ux) + c.halfV * std::fabs(c.vx);
    float ez = c.halfU * std::fabs(c.uz) + c.halfV * std::fabs(c.vz);
    bmin[0] = std::min(bmin[0], c.centreX - ex);
    bmin[1] = std::min(bmin[1], c.bottom);
    bmin[2] = std::min(bmin[2], c.centreZ - ez);
    bmax[0] = std::max(bmax[0], c.centreX + ex);
    bmax[1] = std::max(bmax[1], c.top);
    bmax[2] = std::max(bmax[2], c.centreZ + ez);
}

// Every cell the footprint overlaps (as the rasteriser would take a face's cells, so a wall
// thinner than a cell still blocks) gets a solid span with a walkable top.
bool FillColumn(const Column& c, const rcConfig& cfg, rcContext& ctx, rcHeightfield& hf) {
    // A cell is a square with this half size. The loops below run a separating axis test between
    // that square and the footprint: the two overlap unless their projections are apart on x, z, u
    // or v.
    const float half = cfg.cs * 0.5f;
    // Touching a cell's edge is not overlapping it: a floor ending on a cell boundary must
    // not grow into the next cell.
    const float eps = cfg.cs * 0.01f;
    // Half reach of the footprint along the world axes, used for the cell range and for the x and
    // z tests.
    float ex = c.halfU * std::fabs(c.ux) + c.halfV * std::fabs(c.vx);
    float ez = c.halfU * std::fabs(c.uz) + c.halfV * std::fabs(c.vz);
    // Half reach of the cell along the footprint's own axes. For cells of 0.3 and a footprint
    // turned by 45 degrees this is 0.15 * (0.707 + 0.707), about 0.21.
    float reachU = half * (std::fabs(c.ux) + std::fabs(c.uz));
    float reachV = half * (std::fabs(c.vx) + std::fabs(c.vz));
    // The range comes from the footprint's bounding rectangle and is clamped to the grid, since
    // rcAddSpan is given these numbers as cell indices. For a turned footprint it also takes in
    // corner cells that the u and v tests reject.
    int x0 = std::max(0, static_cast<int>(std::floor((c.centreX - ex - cfg.bmin[0]) / cfg.cs)));
    int x1 = std::min(hf.width - 1,
                      static_cast<int>(std::floor((c.centreX + ex - cfg.bmin[0]) / cfg.cs)));
    int z0 = std::max(0, static_cast<int>(std::floor((c.centreZ - ez - cfg.bmin[2]) / cfg.cs)));
    int z1 = std::min(hf.height - 1,
                      static_cast<int>(std::floor((c.centreZ + ez - cfg.bmin[2]) / cfg.cs)));
    // The bottom rounds down and the top rounds up, and a box of zero height still gets one cell.
    // With cell height 0.2 and the grid origin at -0.1998, a box from 0 to 1 gives floor(0.999) =
    // 0 and ceil(5.999) = 6.
    int smin = std::clamp(static_cast<int>(std::floor((c.bottom - cfg.bmin[1]) / cfg.ch)), 0,
                          RC_SPAN_MAX_HEIGHT - 1);
    int smax = std::clamp(static_cast<int>(std::ceil((c.top - cfg.bmin[1]) / cfg.ch)), smin + 1,
                          RC_SPAN_MAX_HEIGHT);
    for (int z = z0; z <= z1; ++z) {
        float dz = cfg.bmin[2] + (static_cast<float>(z) + 0.5f) * cfg.cs - c.centreZ;
        // Testing z first rejects a whole row of cells without visiting its columns.
        if (std::fabs(dz) >= half + ez - eps) continue;
        for (int x = x0; x <= x1; ++x) {
            float dx = cfg.bmin[0] + (static_cast<float>(x) + 0.5f) * cfg.cs - c.centreX;
            if (std::fabs(dx) >= half + ex - eps) continue;
            if (std::fabs(dx * c.ux + dz * c.uz) >= c.halfU + reachU - eps) continue;
            if (std::fabs(dx * c.vx + dz * c.vz) >= c.halfV + reachV - eps) continue;
            // rcAddSpan merges the new span with those it overlaps in this cell. Where their tops
            // differ by no more than walkableClimb, the larger area id wins. It fails when no
            // memory is left for a span.
            if (!rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin),
                           static_cast<unsigned short>(smax), RC_WALKABLE_AREA,
                           cfg.walkableClimb)) {
                return false;
            }
        }
    }
    return true;
}

// Recast rasterises surfaces, not volumes: inside a box taller than the agent the floor under
// its top would read as open, walkable space. Filling the box column by column (at cell
// centres; its faces are rasterised as well, which covers its edges) makes it solid.
bool FillTallBox(const NavBox& box, const rcConfig& cfg, float agentHeight, rcContext& ctx,
                 rcHeightfield& hf) {
    Quaternion q = box.rotation.Normalized();
    // The bounds start inverted so that the first corner replaces both of them.
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
        Vector3 c = box.centre + q * Vector3{(i & 1) ? box.halfExtents.x : -box.halfExtents.x,
                                             (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
                                             (i & 4) ? box.halfExtents.z : -box.halfExtents.z};
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    // In a box lower than the agent, the gap between floor and top is too low to stand in, and the
    // head room filter in Bake removes it without any filling.
    if (hi.y - lo.y < agentHeight) return true;
    // Working in the box's frame turns the tilted box into an axis-aligned one, so each vertical
    // line can be clipped against three pairs of planes at plus and minus h.
    Quaternion inv = q.Inverse();
    Vector3 up = inv * Vector3::Up();
    const float h[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    const float d[3] = {up.x, up.y, up.z};
    int x0 = std::max(0, static_cast<int>(std::floor((lo.x - cfg.bmin[0]) / cfg.cs)));
    int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((hi.x - cfg.bmin[0]) / cfg.cs)));
    int z0 = std::max(0, static_cast<int>(std::floor((lo.z - cfg.bmin[2]) / cfg.cs)));
    int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((hi.z - cfg.bmin[2]) / cfg.cs)));
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            // The vertical line through the cell centre, in the box's frame: o + t * up.
            Vector3 local =
                inv * (Vector3{cfg.bmin[0] + (static_cast<float>(x) + 0.5f) * cfg.cs, 0.0f,
                               cfg.bmin[2] + (static_cast<float>(z) + 0.5f) * cfg.cs} -
                       box.centre);
            const float o[3] = {local.x, local.y, local.z};
            // The line starts at world height 0 and its direction has unit length, so t is itself
            // a world height. The interval from tmin to tmax is narrowed by each pair of faces,
            // and what remains is the part of the line inside the box.
            float tmin = -1e30f, tmax = 1e30f;
            for (int a = 0; a < 3 && tmin <= tmax; ++a) {
                // The line runs parallel to this pair of faces. Outside them it misses the box,
                // which is recorded by lifting tmin above tmax; between them they set no limit,
                // and dividing by d would blow up.
                if (std::fabs(d[a]) < 1e-6f) {
                    if (std::fabs(o[a]) > h[a]) tmin = 1e30f;
                    continue;
                }
                // The smaller of the two crossings is the entry, whatever the sign of d. With h =
                // 1, o = 0.5 and d = 0.5 the crossings are -3 and 1, so the line is inside these
                // faces from height -3 to 1.
                float t1 = (-h[a] - o[a]) / d[a], t2 = (h[a] - o[a]) / d[a];
                tmin = std::max(tmin, std::min(t1, t2));
                tmax = std::min(tmax, std::max(t1, t2));
            }
            if (tmin > tmax) continue;
            // Rounding outwards makes the filling meet the spans of the rasterised faces, so that
            // they merge without a gap.
            int smin = static_cast<int>(std::floor((tmin - cfg.bmin[1]) / cfg.ch));
            int smax = static_cast<int>(std::ceil((tmax - cfg.bmin[1]) / cfg.ch));
            smin = std::clamp(smin, 0, RC_SPAN_MAX_HEIGHT - 1);
            smax = std::clamp(smax, smin + 1, RC_SPAN_MAX_HEIGHT);
            // The filling itself is marked unwalkable. Where it merges with a walkable face whose
            // top is within walkableClimb, the face's larger area id survives, so a gently tilted
            // top can still be walked on.
            if (!rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin),
                           static_cast<unsigned short>(smax), RC_NULL_AREA, cfg.walkableClimb)) {
                return false;
            }
        }
    }
    return true;
}

// Checks the input and sorts it for the two ways of rasterising: upright boxes become columns,
// while tilted boxes and meshes go into the soup. It returns the first problem found, or an empty
// string. After an error the outputs may be partly filled, and Bake then gives up without using
// them.
std::string Collect(const NavBakeInput& input, Soup& soup, std::vector<Column>& columns,
                    std::vector<NavBox>& tilted) {
    for (std::size_t i = 0; i < input.boxes.size(); ++i) {
        const NavBox& b = input.boxes[i];
        Quaternion r = b.rotation;
        if (!Finite(b.centre) || !Finite(b.halfExtents) || !std::isfinite(r.x) ||
            !std::isfinite(r.y) || !std::isfinite(r.z) || !std::isfinite(r.w)) {
            return Describe("box", i, "has a value that is not a finite number");
        }
        // Half extents of zero are accepted; such a box is a flat sheet, and the span fillers give
        // it at least one cell of height.
        if (b.halfExtents.x < 0.0f || b.halfExtents.y < 0.0f || b.halfExtents.z < 0.0f) {
            return Describe("box", i, "has a negative half extent");
        }
        // A quaternion of length zero cannot be normalised into a rotation. The squared length is
        // compared, so this refuses lengths below 1e-6.
        if (Dot(r, r) < 1e-12f) return Describe("box", i, "has a zero rotation quaternion");
        if (std::optional<Column> column = AsColumn(b)) {
            columns.push_back(*column);
        } else {
            // A tilted box is needed twice: its faces in the soup make the surface, and the box
            // itself is later filled by FillTallBox.
            AddBox(b, soup);
            tilted.push_back(b);
        }
    }
    for (std::size_t m = 0; m < input.meshes.size(); ++m) {
        const NavTriangleMesh& mesh = input.meshes[m];
        if (mesh.indices.size() % 3 != 0) {
            return Describe("mesh", m, "has an index count that is not a multiple of 3");
        }
        // The cap is 16777216 vertices for one mesh, which keeps its vertex indices well inside
        // the range of int.
        if (mesh.vertices.size() > static_cast<std::size_t>(1 << 24)) {
            return Describe("mesh", m, "has too many vertices");
        }
        for (Vector3 v : mesh.vertices) {
            if (!Finite(v)) return Describe("mesh", m, "has a vertex that is not finite");
        }
        // Recast uses the indices without a range check, so one past the end would read outside
        // the vertex array.
        for (std::uint32_t index : mesh.indices) {
            if (index >= mesh.vertices.size()) {
                return Describe("mesh", m, "has an index past its last vertex");
            }
        }
        // Mesh indices count from the mesh's own first vertex. After one tilted box has added
        // eight corners, index 2 of the next mesh becomes 10.
        int base = soup.VertexCount();
        for (Vector3 v : mesh.vertices) soup.AddVertex(v);
        for (std::uint32_t index : mesh.indices)
            soup.tris.push_back(base + static_cast<int>(index));
    }
    // With neither triangles nor columns there would be no bounds to build a grid from. A mesh
    // with vertices but no indices does not count as geometry here.
    if (soup.tris.empty() && columns.empty()) {
        return "nothing to bake: the input has no boxes and no triangles";
    }
    return {};
}

// A failed bake is told apart by its error text; the mesh member stays as NavBakeResult creates
// it.
NavBakeResult Fail(std::string message) {
    NavBakeResult result;
    result.error = "nav mesh bake failed: " + std::move(message);
    return result;
}

// Adds Recast's own reason in brackets when one was logged. A failed allocation, for instance, may
// leave no message, and then the step's name stands alone.
NavBakeResult FailStep(const char* step, const BakeContext& ctx) {
    std::string message = step;
    if (!ctx.FirstError().empty()) message += " (" + ctx.FirstError() + ")";
    return Fail(std::move(message));
}

}  // namespace

// Runs the whole bake in a fixed order: check the input, size the grid, make solid spans, filter
// them, split the open space into regions, trace contours, build polygons and pack them for
// Detour. Each stage consumes the result of the one before, so they cannot be reordered freely.
// The first failure ends the bake with an error.
NavBakeResult NavMesh::Bake(const NavBakeInput& input, const NavBakeSettings& settings) {
    if (std::string e = CheckSettings(settings); !e.empty()) return Fail(e);
    Soup soup;
    std::vector<Column> columns;
    std::vector<NavBox> tilted;
    if (std::string e = Collect(input, soup, columns, tilted); !e.empty()) return Fail(e);

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.maxSlopeDegrees;
    // Recast counts in cells. Height and radius round up and climb rounds down, so the grid does
    // not grant more room or a higher step than asked for. With cells 0.3 wide and 0.15 high, a
    // height of 2 becomes 14, a climb of 0.4 becomes 2 and a radius of 0.5 becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    // Converted to cells and cut to a whole number. Zero turns off the splitting of long edges.
    cfg.maxEdgeLen = static_cast<int>(settings.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // An area is divided by the area of one cell. For the merge limit below, cells of 0.3 give 20
    // / 0.09, or 222 cells; regions smaller than that are joined to a neighbour where possible.
    cfg.minRegionArea = static_cast<int>(settings.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
    // Detour refuses polygons with more corners than this.
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Height samples are taken every six cells, and the detail mesh may stray from the surface by
    // about one cell height.
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    if (soup.VertexCount() > 0) {
        rcCalcBounds(soup.verts.data(), soup.VertexCount(), cfg.bmin, cfg.bmax);
    } else {
        // Without triangles the bounds start inverted, so the first column replaces them through
        // the min and max in ColumnBounds.
        cfg.bmin[0] = cfg.bmin[1] = cfg.bmin[2] = 1e30f;
        cfg.bmax[0] = cfg.bmax[1] = cfg.bmax[2] = -1e30f;
    }
    for (const Column& c : columns) ColumnBounds(c, cfg.bmin, cfg.bmax);
    // A cell of margin keeps flat or thin input from making an empty grid; head room above
    // the highest surface keeps its top walkable. Surfaces round up to the next cell boundary:
    // an origin a hair above a boundary keeps a surface that lies exactly on one (a floor a
    // whole number of cells thick) from being pushed a cell up by float error.
    cfg.bmin[0] -= cfg.cs;
    cfg.bmin[2] -= cfg.cs;
    cfg.bmax[0] += cfg.cs;
    cfg.bmax[2] += cfg.cs;
    cfg.bmin[1] -= cfg.ch * 0.999f;
    cfg.bmax[1] += settings.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The product is taken in 64 bits because two large sides could overflow an int. The sides are
    // also limited one by one: a strip of 1 by 70000 cells passes the area test, but Recast keeps
    // polygon coordinates in 16 bits.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxGridCells || cfg.width >= 0xffff ||
        cfg.height >= 0xffff) {
        return Fail("the geometry spans too many cells for this cell size; raise the cell size");
    }
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch > kMaxHeightCells) {
        return Fail("the geometry is too tall for this cell height; raise the cell height");
    }
    if (cfg.walkableHeight > 255 || cfg.walkableClimb > 255 || cfg.walkableRadius > 255) {
        return Fail("the agent is too large for this cell size; raise the cell size");
    }

    BakeContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        return FailStep("could not create the height field", ctx);
    }
    int triangleCount = static_cast<int>(soup.tris.size() / 3);
    // Triangles start as unwalkable, and the next call marks those below the slope limit. Steep
    // ones are rasterised all the same, so that they block the way.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), 0);
    if (triangleCount > 0) {
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, soup.verts.data(), soup.VertexCount(),
                                soup.tris.data(), triangleCount, areas.data());
        if (!rcRasterizeTriangles(&ctx, soup.verts.data(), soup.VertexCount(), soup.tris.data(),
                                  areas.data(), triangleCount, *solid, cfg.walkableClimb)) {
            return FailStep("could not rasterise the triangles", ctx);
        }
    }
    for (const Column& c : columns) {
        if (!FillColumn(c, cfg, ctx, *solid)) return FailStep("could not fill the boxes", ctx);
    }
    for (const NavBox& box : tilted) {
        if (!FillTallBox(box, cfg, settings.agentHeight, ctx, *solid)) {
            return FailStep("could not fill the boxes", ctx);
        }
    }
    // All solids must be in the field by now, because these filters compare a span with the spans
    // around and above it. The first opens low obstacles that can be stepped onto. The other two
    // then close spans beside a drop or with too little head room, including any that the first
    // has just opened.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return FailStep("could not build the compact height field", ctx);
    }
    // The compact field holds its own description of the open space, so the solid one can be freed
    // before the next steps allocate more.
    solid.reset();
    // Pulls the walkable area back from walls and drops by the agent's radius. Paths can then
    // treat the agent as a point, and this has to happen before the regions are drawn.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        return FailStep("could not erode the walkable area", ctx);
    }
    // Watershed regions cost the most here, but the cheaper partitions give long thin
    // polygons whose paths run about a quarter longer on the benchmark arena.
    if (!rcBuildDistanceField(&ctx, *chf)) {
        return FailStep("could not build the distance field", ctx);
    }
    // The watershed reads the distance field built just above. The border size is 0 because the
    // mesh is one tile with no neighbours to join.
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return FailStep("could not build the regions", ctx);
    }

    std::unique_ptr<rcContourSet, ContoursFree> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return FailStep("could not build the contours", ctx);
    }
    std::unique_ptr<rcPolyMesh, PolyMeshFree> poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) {
        return FailStep("could not build the polygon mesh", ctx);
    }
    std::unique_ptr<rcPolyMeshDetail, DetailFree> detail(rcAllocPolyMeshDetail());
    // Needs both the polygons and the compact field, from which it samples the true surface height
    // inside each polygon.
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail)) {
        return FailStep("could not build the detail mesh", ctx);
    }
    // Checked before packing, since dtCreateNavMeshData also fails on an empty mesh and the error
    // would then wrongly speak of too many vertices.
    if (poly->npolys == 0) {
        return Fail(
            "no walkable surface: every face is too steep, too low or too narrow for the "
            "agent");
    }
    // Recast lifts detail vertices a cell above the surface its polygon vertices stand on.
    for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= cfg.ch;
    // Recast leaves the flags at 0, and the query filter would then accept no polygon at all.
    for (int i = 0; i < poly->npolys; ++i) {
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes these in world units, so the plain settings are passed here and not the rounded
    // cell counts in cfg.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.maxClimb;
    // Polygon vertices are stored as cell counts from this origin, so bounds and cell sizes must
    // be the ones the polygons were built with.
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets box queries, such as finding the nearest polygon, skip most of the tile.
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        return Fail("could not pack the mesh for Detour (too many vertices: raise the cell size)");
    }
    auto impl = std::make_shared<Impl>();
    impl->settings = settings;
    impl->polygonCount = poly->npolys;
    impl->mesh = dtAllocNavMesh();
    if (!impl->mesh) {
        dtFree(data);
        return Fail("out of memory");
    }
    // DT_TILE_FREE_DATA hands the buffer to the mesh, but only once init succeeds. Until then it
    // belongs to this function, which is why both failure branches free it.
    if (dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Fail("Detour rejected the mesh data");
    }
    impl->query = dtAllocNavMeshQuery();
    // The node limit bounds the memory and work of one path search.
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, kNavMaxQueryNodes))) {
        return Fail("could not set up the mesh query");
    }
    // A polygon passes when it shares a flag with the include set and none with the exclude set.
    // NavCrowd copies both sets, so snapping and walking agree on what is walkable.
    impl->filter.setIncludeFlags(kWalkableFlag);
    impl->filter.setExcludeFlags(0);
    impl->IndexPolygons();

    NavBakeResult result;
    result.mesh = NavMesh(std::move(impl));
    return result;
}

}  // namespace arena
