/*
 * Bakes navigation meshes from boxes and triangle lists and queries them for points and paths. The
 * bake tests feed in faulty, tilted or solid shapes and check the error text or whether a surface
 * results; the query tests use floors with a wall or a gap, where the answer can be worked out by
 * hand. Tolerances allow for the agent radius and the cell size, since the mesh keeps clear of
 * walls and edges and only approximates the surface.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/nav/nav_mesh.h"

namespace arena {
namespace {

// Builds a 1 m thick slab from its x and z limits, with the top at y = 0. Limits -10 to 0 and -5
// to 5 give the centre (-5, -0.5, 0) and the half extents (5, 0.5, 5).
NavBox Floor(float minX, float maxX, float minZ, float maxZ) {
    return {{(minX + maxX) * 0.5f, -0.5f, (minZ + maxZ) * 0.5f},
            {(maxX - minX) * 0.5f, 0.5f, (maxZ - minZ) * 0.5f},
            Quaternion::Identity()};
}

// A 30 x 30 floor with a wall 1 m thick and 12 m long across its middle.
NavBakeInput WalledFloor() {
    NavBakeInput input;
    input.boxes.push_back(Floor(-15, 15, -15, 15));
    input.boxes.push_back({{0, 1, 0}, {0.5f, 1, 6}, Quaternion::Identity()});
    return input;
}

// Tests the wall's footprint widened by the margin on each side; height is ignored.
bool InsideWall(Vector3 p, float margin) {
    return std::fabs(p.x) < 0.5f + margin && std::fabs(p.z) < 6.0f + margin;
}

TEST(NavMeshBake, ReportsWhyItFailed) {
    // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
    NavTriangleMesh badIndex{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 3}};
    NavTriangleMesh partialTriangle{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1}};
    NavBox nanBox{{NAN, 0, 0}, {1, 1, 1}, Quaternion::Identity()};
    NavBox negativeBox{{0, 0, 0}, {1, -1, 1}, Quaternion::Identity()};
    // Only a vertical face: nothing to stand on.
    NavTriangleMesh wall{{{0, 0, 0}, {0, 2, 0}, {2, 0, 0}}, {0, 1, 2}};
    NavBakeSettings zeroCell;
    zeroCell.cellSize = 0;
    NavBakeSettings vertical;
    vertical.maxSlopeDegrees = 90;
    NavBakeSettings tinyCells;
    // Cells of 1 mm on a 30 m floor would make 30,000 per side, or 900 million in all.
    tinyCells.cellSize = 0.001f;

    struct Case {
        const char* name;
        NavBakeInput input;
        NavBakeSettings settings;
        // Just a fragment of the expected message, so the rest of the wording may change.
        const char* mentions;
    } cases[] = {
        {"empty", {}, {}, "nothing to bake"},
        {"index past the vertices", {{}, {badIndex}}, {}, "index past"},
        {"indices not in threes", {{}, {partialTriangle}}, {}, "multiple of 3"},
        {"not a number", {{nanBox}, {}}, {}, "finite"},
        {"negative size", {{negativeBox}, {}}, {}, "negative"},
        {"only a wall", {{}, {wall}}, {}, "no walkable surface"},
        {"zero cell size", WalledFloor(), zeroCell, "cell size"},
        {"vertical slope", WalledFloor(), vertical, "slope"},
        {"too many cells", WalledFloor(), tinyCells, "raise the cell size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavBakeResult result = NavMesh::Bake(c.input, c.settings);
        EXPECT_FALSE(result.Ok());
        // A failed bake must not hand out a half-built mesh next to its error.
        EXPECT_FALSE(result.mesh.IsValid());
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
    }
}

TEST(NavMeshBake, BoxRotationDecidesWhetherItsTopIsWalkable) {
    // A tilt of 30 stays within the default slope limit and 60 exceeds it. At 180 the former
    // underside faces up and serves as the floor, so what counts is the direction a face points
    // after rotation, not which face it was.
    struct Case {
        float tiltDegrees;
        bool walkable;
    } cases[] = {{0, true}, {30, true}, {60, false}, {180, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiltDegrees);
        NavBakeInput input;
        input.boxes.push_back(
            {{0, 0, 0}, {5, 0.05f, 5}, Quaternion::AngleAxis(c.tiltDegrees, Vector3::Right())});
        NavBakeResult result = NavMesh::Bake(input);
        EXPECT_EQ(result.Ok(), c.walkable) << result.error;
    }
}

TEST(NavMeshBake, TrianglesAreWalkableOnlyWhenTheyFaceUp) {
    // The winding decides the facing: the first triangle's edges (0, 0, 10) and (10, 0, 10) have a
    // cross product pointing up.
    NavTriangleMesh up{{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}};
    NavTriangleMesh down = up;
    // Swapping the last two indices of each triangle reverses its winding, so the same square
    // faces down.
    down.indices = {0, 2, 1, 0, 3, 2};
    NavBakeResult faceUp = NavMesh::Bake({{}, {up}});
    ASSERT_TRUE(faceUp.Ok()) << faceUp.error;
    std::optional<Vector3> p = faceUp.mesh.NearestPoint({1, 0.5f, 1});
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->y, 0.0f, 0.15f);
    EXPECT_FALSE(NavMesh::Bake({{}, {down}}).Ok());
}

TEST(NavMeshBake, SolidBoxesHaveNoFloorInside) {
    // The box on its side has its half extent of 1.5 upright after the turn, and its centre at y =
    // 1.5 puts it flush on the floor. The tilted one reaches a little below the floor, so no gap
    // opens under it.
    struct Case {
        const char* name;
        NavBox box;
    } cases[] = {
        {"upright", {{0, 1, 0}, {2, 1, 2}, Quaternion::Identity()}},
        {"turned about up", {{0, 1, 0}, {2, 1, 2}, Quaternion::AngleAxis(45, Vector3::Up())}},
        {"on its side",
         {{0, 1.5f, 0}, {1.5f, 2, 2}, Quaternion::AngleAxis(90, Vector3::Forward())}},
        {"tilted", {{0, 1, 0}, {2, 1.2f, 2}, Quaternion::AngleAxis(10, Vector3::Right())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavBakeInput input;
        input.boxes.push_back(Floor(-10, 10, -10, 10));
        input.boxes.push_back(c.box);
        NavBakeResult result = NavMesh::Bake(input);
        ASSERT_TRUE(result.Ok()) << result.error;
        // The floor is open right outside the box, and nowhere under it.
        EXPECT_TRUE(result.mesh.SamplePosition({0, 0, -3.5f}, 0.5f).has_value());
        // The box's sides and top are nearly 2 m or more from this point, so a search of 1 m could
        // only find floor inside the box.
        EXPECT_FALSE(result.mesh.SamplePosition({0, 0.05f, 0}, 1.0f).has_value());
    }
}

TEST(NavMeshBake, WallThinnerThanACellStillBlocks) {
    // 10 cm thick, 10 m long; straight along z it sits between two rows of cell centres.
    for (float turn : {0.0f, 30.0f}) {
        SCOPED_TRACE(turn);
        NavBakeInput input;
        input.boxes.push_back(Floor(-10, 10, -10, 10));
        input.boxes.push_back(
            {{0, 1, 0}, {0.05f, 1, 5}, Quaternion::AngleAxis(turn, Vector3::Up())});
        NavBakeResult result = NavMesh::Bake(input);
        ASSERT_TRUE(result.Ok()) << result.error;
        std::vector<Vector3> corners;
        ASSERT_EQ(result.mesh.FindPath({-3, 0, 0}, {3, 0, 0}, corners), NavPathStatus::kComplete);
        float length = 0;
        for (std::size_t i = 1; i < corners.size(); ++i) {
            length += Distance(corners[i - 1], corners[i]);
        }
        // Straight through would be 6 m, while the way round an end is more than 11 m for both
        // turns. A leak through the wall would therefore show as a short path.
        EXPECT_GT(length, 8.0f);
    }
}

class WalledFloorMesh : public ::testing::Test {
protected:
    void SetUp() override {
        NavBakeResult result = NavMesh::Bake(WalledFloor());
        ASSERT_TRUE(result.Ok()) << result.error;
        mesh = result.mesh;
    }
    NavMesh mesh;
};

TEST_F(WalledFloorMesh, NearestPointLiesOnTheFloorAndOutsideTheWall) {
    EXPECT_GT(mesh.PolygonCount(), 0);
    std::optional<Vector3> above = mesh.NearestPoint({5, 1, 5});
    ASSERT_TRUE(above.has_value());
    EXPECT_NEAR(above->x, 5, 0.01f);
    EXPECT_NEAR(above->y, 0, 0.15f);
    EXPECT_NEAR(above->z, 5, 0.01f);

    // Beside the wall: pushed out by at least the agent radius (less a cell).
    std::optional<Vector3> beside = mesh.NearestPoint({0.7f, 0, 2}, {2, 0.5f, 2});
    ASSERT_TRUE(beside.has_value());
    // The point asked for is only 0.2 m from the wall's face at x = 0.5, inside the strip the bake
    // keeps clear, so the answer has to move outwards.
    EXPECT_FALSE(InsideWall(*beside, mesh.Settings().agentRadius - mesh.Settings().cellSize));
}

TEST_F(WalledFloorMesh, SamplePositionHonoursTheDistance) {
    EXPECT_TRUE(mesh.SamplePosition({3, 0.5f, 3}, 1.0f).has_value());
    EXPECT_FALSE(mesh.SamplePosition({3, 3, 3}, 1.0f).has_value());
    // The point itself is on the floor, so a negative or NaN distance alone must make the search
    // find nothing.
    EXPECT_FALSE(mesh.SamplePosition({3, 0, 3}, -1.0f).has_value());
    EXPECT_FALSE(mesh.SamplePosition({3, 0, 3}, NAN).has_value());
}

TEST_F(WalledFloorMesh, PathGoesAroundTheWall) {
    std::vector<Vector3> corners;
    Vector3 from{-6, 0, 0}, to{6, 0, 0};
    ASSERT_EQ(mesh.FindPath(from, to, corners), NavPathStatus::kComplete);
    // Start, end and at least one bend at the wall's end.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(Distance(corners.front(), from), 0.2f);
    EXPECT_LT(Distance(corners.back(), to), 0.2f);
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        length += Distance(corners[i - 1], corners[i]);
        // Corners can lie outside the wall while the line between them cuts through it, so each
        // segment is sampled in steps of a fiftieth.
        for (float t = 0; t <= 1.0f; t += 0.02f) {
            ASSERT_FALSE(InsideWall(Lerp(corners[i - 1], corners[i], t), 0.2f));
        }
    }
    // Around a 12 m wall from 6 m off its middle: at least 2 * sqrt(6^2 + 6^2).
    EXPECT_GT(length, 16.9f);
}

TEST(NavMeshPath, UnreachableEndGivesPartialPathToTheNearestPoint) {
    NavBakeInput input;
    input.boxes.push_back(Floor(-10, 0, -5, 5));
    input.boxes.push_back(Floor(3, 10, -5, 5));
    NavBakeResult result = NavMesh::Bake(input);
    ASSERT_TRUE(result.Ok()) << result.error;
    std::vector<Vector3> corners;
    // The gap from x = 0 to 3 cannot be crossed, so the path ends at the near floor's edge, drawn
    // in by the agent radius.
    ASSERT_EQ(result.mesh.FindPath({-8, 0, 0}, {6, 0, 0}, corners), NavPathStatus::kPartial);
    ASSERT_FALSE(corners.empty());
    EXPECT_NEAR(corners.back().x, 0.0f - result.mesh.Settings().agentRadius, 0.25f);
    EXPECT_NEAR(corners.back().z, 0.0f, 0.25f);

    // Here the end has no floor beneath it at all; the path still leads to the nearest edge and
    // counts as partial.
    ASSERT_EQ(result.mesh.FindPath({-8, 0, 0}, {-40, 0, 2}, corners), NavPathStatus::kPartial);
    EXPECT_NEAR(corners.back().x, -10.0f + result.mesh.Settings().agentRadius, 0.25f);
    EXPECT_NEAR(corners.back().z, 2.0f, 0.25f);

    // A start 30 m up finds no mesh, which gives no path at all. The corners of the previous query
    // must be cleared too.
    EXPECT_EQ(result.mesh.FindPath({-8, 30, 0}, {-8, 0, 0}, corners), NavPathStatus::kNone);
    EXPECT_TRUE(corners.empty());
}

TEST(NavMeshPath, EmptyMeshFindsNothing) {
    NavMesh empty;
    // Filled beforehand, so that a query which fails without clearing the list is noticed.
    std::vector<Vector3> corners{{1, 2, 3}};
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.NearestPoint({0, 0, 0}).has_value());
    EXPECT_FALSE(empty.SamplePosition({0, 0, 0}, 10).has_value());
    EXPECT_EQ(empty.FindPath({0, 0, 0}, {1, 0, 0}, corners), NavPathStatus::kNone);
    EXPECT_TRUE(corners.empty());
}

}  // namespace
}  // namespace arena
