/*
 * Checks on the CPU, without a window or GL context, how FrameBuilder turns a world's mesh
 * renderers into instances, batches, counters and a view-projection matrix. A typical test places
 * primitives with AddMesh, calls Build with a camera at the origin looking along +z, and reads the
 * results back. Build works from the world's state at the call, so changes to objects and
 * renderers have to come before it. Batches refer to instances by first index and count, so the
 * two lists must be read from the same build.
 */
#include "render/frame_builder.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"

namespace arena::render {
namespace {

using graphics::Material;
using graphics::MeshRenderer;
using graphics::Primitive;

// The 16:9 shape sets how wide the frustum is, so changing it can change what the culling test
// sees.
constexpr int kW = 640;
constexpr int kH = 360;

// Places the object in world space even when it has a parent. The returned renderer lets a test
// change size, material or enabled state before Build; an alpha below 1 puts the mesh among the
// transparent batches.
MeshRenderer& AddMesh(World& world, const char* name, Primitive p, Vector3 at,
                      Color color = Color::White(), SceneObject* parent = nullptr) {
    SceneObject& o = world.CreateObject(name, parent);
    o.SetPosition(at);
    return o.AddComponent<MeshRenderer>(p, Material{name, color});
}

// The matrix is kept as three rows of four, with the translation in the last element of each: an
// object at (0, 0, 20) has 20 in modelRows[2][3].
Vector3 Translation(const Instance& i) {
    return {i.modelRows[0][3], i.modelRows[1][3], i.modelRows[2][3]};
}
// Column c is where the mesh's own axis c ends up, so its direction shows the turn and its length
// the scale along that axis.
Vector3 Column(const Instance& i, int c) {
    return {i.modelRows[0][c], i.modelRows[1][c], i.modelRows[2][c]};
}

// The tolerance is absolute, per component. Near 30 a float's steps are about 2e-6, so 1e-4 leaves
// room for rounding through several products.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

CameraView LookingForwardFromOrigin() {
    CameraView c;
    c.position = {};
    c.rotation = Quaternion::Identity();
    return c;
}

TEST(FrameBuilder, ModelMatrixFollowsTheObjectHierarchy) {
    World world;
    SceneObject& parent = world.CreateObject("Parent");
    // Set 30 ahead so the child stays in view; a culled mesh would leave no instance to examine.
    parent.SetPosition({1, 2, 30});
    parent.SetRotation(Quaternion::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    MeshRenderer& r = AddMesh(world, "Child", Primitive::Cube, {}, Color::White(), &parent);
    // Replaces the world position given by AddMesh. The parent doubles the local (0, 0, 1) and
    // turns it onto +x, which puts the child at (3, 2, 30).
    r.Object().SetLocalPosition({0, 0, 1});
    r.Object().SetLocalRotation(Quaternion::Euler(30, 0, 0));
    r.offset = {0.5f, 0, 0};
    r.rotation = Quaternion::Euler(0, 0, 45);
    r.size = {1, 3, 1};

    FrameBuilder frame;
    frame.Build(world, LookingForwardFromOrigin(), kW, kH);
    ASSERT_EQ(frame.Instances().size(), 1u);
    const Instance& inst = frame.Instances()[0];
    const SceneObject& o = r.Object();
    // The offset goes through the object's whole transform: 0.5 along x doubles to 1 and the
    // parent's turn points it along -z, giving (3, 2, 29).
    ExpectNear(Translation(inst), o.TransformPoint(r.offset));
    // The renderer's own rotation applies first, inside the object's world rotation; swapping the
    // factors gives another orientation.
    Quaternion turn = o.Rotation() * r.rotation;
    float scale = 2.0f;  // the parent's, uniform
    ExpectNear(Column(inst, 0), turn * Vector3::Right() * scale);
    // The renderer's size multiplies the inherited scale: 3 times 2 makes this column 6 long,
    // while the other two are 2.
    ExpectNear(Column(inst, 1), turn * Vector3::Up() * (3.0f * scale));
    ExpectNear(Column(inst, 2), turn * Vector3::Forward() * scale);
    // The normal matrix undoes the stretch: a face normal along local up stays along it.
    Vector3 n =
        Vector3{inst.normalColumns[1][0], inst.normalColumns[1][1], inst.normalColumns[1][2]}
            .Normalized();
    ExpectNear(n, turn * Vector3::Up());
}

TEST(FrameBuilder, SkipsWhatCannotBeSeen) {
    World world;
    AddMesh(world, "Ahead", Primitive::Cube, {0, 0, 10});
    AddMesh(world, "Behind", Primitive::Cube, {0, 0, -10});
    AddMesh(world, "FarLeft", Primitive::Cube, {-100, 0, 10});
    AddMesh(world, "Hidden", Primitive::Cube, {0, 0, 10}).Object().SetActive(false);
    AddMesh(world, "Off", Primitive::Cube, {0, 0, 10}).SetEnabled(false);
    // A zero size on one axis flattens the model matrix, which then has no inverse.
    AddMesh(world, "Flat", Primitive::Cube, {0, 0, 10}).size = {1, 0, 1};
    // Partly in view: its bounds reach into the frustum.
    AddMesh(world, "Edge", Primitive::Plane, {-7, 0, 5});

    FrameBuilder frame;
    frame.Build(world, LookingForwardFromOrigin(), kW, kH);
    // Seven are made, but the inactive object and the disabled renderer are not counted at all. Of
    // the five left three are culled, leaving Ahead and Edge as instances.
    EXPECT_EQ(frame.Stats().renderers, 5);
    EXPECT_EQ(frame.Stats().culled, 3) << "behind, far left, scaled flat";
    EXPECT_EQ(frame.Stats().instances, 2);
}

TEST(FrameBuilder, GroupsByPrimitiveAndDrawsTransparencyLastFarToNear) {
    World world;
    // The see-through spheres are created at depths 4, 20 and 8, so creation order cannot pass for
    // the far-to-near order that blending needs.
    AddMesh(world, "Near", Primitive::Sphere, {0, 0, 4}, Color(1, 0, 0, 0.5f));
    AddMesh(world, "Box1", Primitive::Cube, {1, 0, 10});
    AddMesh(world, "Far", Primitive::Sphere, {0, 0, 20}, Color(0, 1, 0, 0.5f));
    AddMesh(world, "Ball", Primitive::Sphere, {2, 0, 10});
    AddMesh(world, "Box2", Primitive::Cube, {-1, 0, 10});
    AddMesh(world, "Middle", Primitive::Sphere, {0, 0, 8}, Color(0, 0, 1, 0.5f));
    // Big enough on the screen to keep the near detail, so they stay in one run.
    for (const char* name : {"Near", "Far", "Middle"})
        world.Find(name)->GetComponent<MeshRenderer>()->size = {4, 4, 4};

    FrameBuilder frame;
    frame.Build(world, LookingForwardFromOrigin(), kW, kH);
    const auto& b = frame.Batches();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].primitive, Primitive::Cube);
    EXPECT_EQ(b[0].count, 2u);
    EXPECT_FALSE(b[0].transparent);
    // The opaque ball gets a batch of its own although the transparent ones use the same
    // primitive.
    EXPECT_EQ(b[1].primitive, Primitive::Sphere);
    EXPECT_EQ(b[1].count, 1u);
    EXPECT_FALSE(b[1].transparent);
    EXPECT_TRUE(b[2].transparent);
    ASSERT_EQ(b[2].count, 3u);
    const auto& inst = frame.Instances();
    // A batch's first is an index into Instances, and its members follow one after another from
    // there.
    EXPECT_FLOAT_EQ(Translation(inst[b[2].first]).z, 20.0f);
    EXPECT_FLOAT_EQ(Translation(inst[b[2].first + 1]).z, 8.0f);
    EXPECT_FLOAT_EQ(Translation(inst[b[2].first + 2]).z, 4.0f);
    // Full green belongs to the sphere at 20, so the colour was sorted along with its matrix.
    EXPECT_FLOAT_EQ(inst[b[2].first].color[1], 1.0f);
}

TEST(FrameBuilder, SmallRoundPrimitivesTakeTheFarDetail) {
    World world;
    for (int i = 0; i < 10; ++i) AddMesh(world, "Near", Primitive::Sphere, {0, 0, 3});
    for (int i = 0; i < 10; ++i) AddMesh(world, "Far", Primitive::Sphere, {0, 0, 60});
    AddMesh(world, "FarBox", Primitive::Cube, {0, 0, 60});
    FrameBuilder frame;
    frame.Build(world, LookingForwardFromOrigin(), kW, kH);
    // The cube is just as far away but is not counted: ten, not eleven.
    EXPECT_EQ(frame.Stats().farDetail, 10);
    ASSERT_EQ(frame.Batches().size(), 3u) << "cubes, near spheres, far spheres";
    const Batch& far = frame.Batches()[2];
    EXPECT_EQ(far.detail, 1);
    EXPECT_EQ(far.count, 10u);
    EXPECT_FLOAT_EQ(Translation(frame.Instances()[far.first]).z, 60.0f);
}

TEST(FrameBuilder, MaterialTravelsWithTheInstance) {
    World world;
    MeshRenderer& r =
        AddMesh(world, "Lamp", Primitive::Capsule, {0, 0, 5}, Color(0.1f, 0.2f, 0.3f));
    r.material.emission = 0.25f;
    r.material.unlit = true;
    FrameBuilder frame;
    frame.Build(world, LookingForwardFromOrigin(), kW, kH);
    ASSERT_EQ(frame.Instances().size(), 1u);
    const Instance& i = frame.Instances()[0];
    EXPECT_FLOAT_EQ(i.color[2], 0.3f);
    // Normals need three components per column, so the fourth carries material values: emission in
    // column 0, and unlit as 1.0 in column 1.
    EXPECT_FLOAT_EQ(i.normalColumns[0][3], 0.25f);
    EXPECT_FLOAT_EQ(i.normalColumns[1][3], 1.0f);
}

// y up, looking along +z: +x lands on the right of the picture and +y at its top.
TEST(FrameBuilder, ProjectionKeepsRightOnTheRightAndUpOnTop) {
    World world;
    FrameBuilder frame;
    // Even an empty world yields a usable view-projection matrix.
    frame.Build(world, LookingForwardFromOrigin(), kW, kH);
    float x = 0, y = 0;
    ASSERT_TRUE(ProjectToScreen(frame.ViewProjection(), {0, 0, 5}, kW, kH, x, y));
    // A point straight ahead lands at the centre, (320, 180).
    EXPECT_NEAR(x, kW / 2.0f, 1e-3f);
    EXPECT_NEAR(y, kH / 2.0f, 1e-3f);
    ASSERT_TRUE(ProjectToScreen(frame.ViewProjection(), {1, 1, 5}, kW, kH, x, y));
    EXPECT_GT(x, kW / 2.0f);
    // Screen y counts down from the top, so a higher point has the smaller y.
    EXPECT_LT(y, kH / 2.0f);
    // Dividing by its negative depth would put this point at the centre too, so the result has to
    // be checked before x and y are used.
    EXPECT_FALSE(ProjectToScreen(frame.ViewProjection(), {0, 0, -5}, kW, kH, x, y));

    CameraView turned = LookingForwardFromOrigin();
    turned.rotation = Quaternion::Euler(0, 90, 0);  // now looking along +x
    // Building again replaces the matrix: (5, 0, 0) was beside the first view and is now straight
    // ahead.
    frame.Build(world, turned, kW, kH);
    ASSERT_TRUE(ProjectToScreen(frame.ViewProjection(), {5, 0, 0}, kW, kH, x, y));
    EXPECT_NEAR(x, kW / 2.0f, 1e-3f);
}

TEST(FrameBuilder, DebugCameraFramesEveryMesh) {
    World world;
    // The boxes run from (-30, 0, 40) to (27, 0, 59), a spread in both width and depth.
    for (int i = 0; i < 20; ++i)
        AddMesh(world, "Box", Primitive::Cube, {static_cast<float>(i * 3 - 30), 0, 40.0f + i});
    // The camera is worked out from the world's meshes, so it is asked for once all the boxes
    // exist.
    CameraView camera = DebugCamera(world);
    FrameBuilder frame;
    frame.Build(world, camera, kW, kH);
    EXPECT_EQ(frame.Stats().instances, 20);
    EXPECT_EQ(frame.Stats().culled, 0);
    EXPECT_LT(camera.Forward().y, 0.0f) << "looks down on the scene";
}

}  // namespace
}  // namespace arena::render
