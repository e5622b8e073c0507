/*
 * Draws small scenes and interface pictures into an offscreen GL surface and judges them by the
 * captured pixels and the renderer's counters. Each test goes the same way: BeginFrame, then
 * DrawWorld or Paint calls, then EndFrame, and only after that Capture or Stats. The surface is
 * shared between tests, while worlds are built afresh in each one that needs them. Colours are
 * compared with tolerances or ratios where light or rounding may change them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "render/offscreen.h"
#include "tests/render/offscreen_surface.h"

namespace arena::render {
namespace {

using graphics::Material;
using graphics::MeshRenderer;
using graphics::Primitive;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Pixel {
    int r, g, b;
};

class OffscreenRender : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, which is why the tests use offscreen_
    // without a null check.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        offscreen_ = test::SharedOffscreen(kWidth, kHeight, error);
        if (!offscreen_) GTEST_SKIP() << "no GL ES 3.0 context here: " << error;
    }

    // Reads the last picture stored in pixels_, so a test must assign Capture() to it first. Row 0
    // is the top: At(10, 210) starts at byte (210 * 320 + 10) * 4 = 268840. There is no range
    // check; x and y must lie inside the surface.
    Pixel At(int x, int y) const {
        const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }

    // Borrowed from the shared holder; the fixture does not delete it.
    Offscreen* offscreen_ = nullptr;
    std::vector<std::uint8_t> pixels_;
};

// The size goes to the MeshRenderer and leaves the object's own scale alone. The name serves both
// the object and its material.
SceneObject& AddMesh(World& world, const char* name, Primitive p, Color color, Vector3 position,
                     Vector3 size = Vector3::One()) {
    SceneObject& o = world.CreateObject(name);
    o.SetPosition(position);
    o.AddComponent<MeshRenderer>(p, Material{name, color}, size);
    return o;
}

TEST_F(OffscreenRender, SceneShowsFloorCubeAndLabel) {
    World world;
    AddMesh(world, "Floor", Primitive::Plane, Color(0.5f, 0.5f, 0.5f), {0, 0, 0}, {2, 1, 2});
    // Half a unit up, so that a cube of size 1 stands on the floor at y 0.
    Vector3 cubeAt{0.0f, 0.5f, 0.0f};
    AddMesh(world, "Cube", Primitive::Cube, Color(0.9f, 0.1f, 0.1f), cubeAt);
    CameraView camera;
    camera.position = {0.0f, 2.5f, -5.0f};
    camera.rotation = Quaternion::LookRotation(cubeAt - camera.position);

    Renderer& r = offscreen_->GetRenderer();
    ASSERT_TRUE(r.Text().IsOpen()) << "font " << TextCache::DefaultFontPath();
    const char* label = "Arena 42";
    const Vector2 labelAt{12.0f, 10.0f};
    // The label is painted after the world and inside the same frame, so it lies over the scene.
    r.BeginFrame(kWidth, kHeight);
    r.DrawWorld(world, camera);
    Vector2 labelSize = r.Paint().DrawText(label, labelAt, 24, Color::White());
    r.EndFrame();
    pixels_ = offscreen_->Capture();

    std::string error;
    EXPECT_TRUE(offscreen_->SavePng(std::string(ARENA_ARTIFACTS_DIR) + "/render_scene.png", error))
        << error;

    // Not empty: the floor covers the lower middle, the sky stays the clear colour.
    Color sky = r.Light().clear;
    // The upper right corner, away from the label, which starts at the upper left.
    Pixel top = At(kWidth - 5, 5);
    EXPECT_NEAR(top.r, sky.r * 255, 2);
    EXPECT_NEAR(top.b, sky.b * 255, 2);
    Pixel floor = At(kWidth / 2, kHeight - 10);
    EXPECT_NEAR(floor.r, floor.g, 3) << "the floor is grey";
    EXPECT_NEAR(floor.g, floor.b, 3);
    // Equal channels alone could also come from a greyish sky, so the floor must differ from it
    // clearly too.
    EXPECT_GT(std::abs(floor.b - top.b), 20) << "the floor is drawn over the sky";

    // The cube's colour around its projected centre.
    float cx = 0, cy = 0;
    // Uses the matrices of the frame just drawn, so the point found is where the cube's centre
    // landed in the picture. The camera stands at x 0 and looks along it, which puts cx at 160.
    ASSERT_TRUE(ProjectToScreen(r.LastFrame().ViewProjection(), cubeAt, kWidth, kHeight, cx, cy));
    EXPECT_NEAR(cx, kWidth / 2.0f, 1.0f);
    int red = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            Pixel p = At(static_cast<int>(cx) + dx, static_cast<int>(cy) + dy);
            // Light can darken the cube but should leave red dominant: the material's 0.9 to 0.1
            // is 9 to 1, well above the 3 to 1 asked for. All 7 * 7 = 49 pixels must pass.
            if (p.r > 80 && p.r > 3 * p.g && p.r > 3 * p.b) ++red;
        }
    EXPECT_EQ(red, 49) << "the cube covers its projected centre";

    // The label's pixels inside its box, none in a box of the same size beside it.
    ASSERT_GT(labelSize.x, 40.0f);
    ASSERT_GT(labelSize.y, 10.0f);
    // Counts nearly white pixels in a box of the label's size with its upper left corner at (x0,
    // y0). Run on the label and on the space beside it, it shows that the white comes from the
    // text.
    auto whiteIn = [&](int x0, int y0) {
        int n = 0;
        for (int y = y0; y < y0 + static_cast<int>(labelSize.y); ++y)
            for (int x = x0; x < x0 + static_cast<int>(labelSize.x); ++x) {
                Pixel p = At(x, y);
                if (p.r > 240 && p.g > 240 && p.b > 240) ++n;
            }
        return n;
    };
    int inside = whiteIn(static_cast<int>(labelAt.x), static_cast<int>(labelAt.y));
    EXPECT_GT(inside, 60);
    EXPECT_EQ(whiteIn(static_cast<int>(labelAt.x + labelSize.x + 10), static_cast<int>(labelAt.y)),
              0);
}

// Back faces are culled: from inside a closed box nothing of it shows, from outside it does.
TEST_F(OffscreenRender, OnlyFacesTowardTheCameraAreDrawn) {
    World world;
    AddMesh(world, "Room", Primitive::Cube, Color(0.8f, 0.2f, 0.8f), {0, 0, 0}, {10, 10, 10});
    Renderer& r = offscreen_->GetRenderer();
    Color sky = r.Light().clear;
    // Gives the share of the picture that shows the clear colour, for a camera at eye looking
    // towards the origin. Every fourth pixel both ways is enough: 80 * 60 = 4800 samples.
    auto skyShare = [&](Vector3 eye) {
        CameraView camera;
        camera.position = eye;
        // The small z keeps the direction from being zero if eye is the origin itself.
        camera.rotation = Quaternion::LookRotation(Vector3{0, 0, 0} - eye + Vector3{0, 0, 1e-3f});
        r.BeginFrame(kWidth, kHeight);
        r.DrawWorld(world, camera);
        r.EndFrame();
        pixels_ = offscreen_->Capture();
        int n = 0;
        for (int y = 0; y < kHeight; y += 4)
            for (int x = 0; x < kWidth; x += 4) {
                Pixel p = At(x, y);
                if (std::abs(p.r - sky.r * 255) < 3 && std::abs(p.b - sky.b * 255) < 3) ++n;
            }
        return n / float((kWidth / 4) * (kHeight / 4));
    };
    // The box reaches 5 units each way, so this eye is inside it and the next one outside. Exact
    // equality is fair here: if all samples match, the division gives exactly 1.
    EXPECT_EQ(skyShare({0.0f, 0.0f, -1.0f}), 1.0f);
    EXPECT_LT(skyShare({0.0f, 8.0f, -20.0f}), 0.9f);
}

TEST_F(OffscreenRender, IdenticalPrimitivesShareOneDrawCall) {
    World world;
    for (int i = 0; i < 500; ++i) {
        // A grid of 25 columns and 20 rows: x runs from -12 to 12 and z from 0 to 28.5. The camera
        // aims near its middle, since the culled count of 0 needs every box in view.
        float x = static_cast<float>(i % 25) - 12.0f, z = static_cast<float>(i / 25) * 1.5f;
        // Colours differ; the material colour travels with the instance.
        AddMesh(world, "Box", Primitive::Cube, Color(0.2f + 0.001f * i, 0.5f, 0.3f), {x, 0, z},
                {0.5f, 0.5f, 0.5f});
    }
    CameraView camera;
    camera.position = {0.0f, 20.0f, -15.0f};
    camera.rotation = Quaternion::LookRotation(Vector3{0, 0, 15} - camera.position);
    Renderer& r = offscreen_->GetRenderer();

    // Returns the counters by value, so the first result stays as it was when the second frame is
    // drawn.
    auto draw = [&] {
        r.BeginFrame(kWidth, kHeight);
        r.DrawWorld(world, camera);
        r.EndFrame();
        return r.Stats();
    };
    RenderStats cubes = draw();
    EXPECT_EQ(cubes.instances, 500);
    EXPECT_EQ(cubes.culled, 0);
    EXPECT_EQ(cubes.meshDrawCalls, 1);
    // A cube has six faces of two triangles each.
    EXPECT_EQ(cubes.triangles, 500 * 12);

    AddMesh(world, "Ball", Primitive::Sphere, Color::Blue(), {0, 1, 0});
    // An alpha of 0.5 makes this cube transparent, so it cannot join the opaque cubes' call
    // although the mesh is the same.
    AddMesh(world, "Glass", Primitive::Cube, Color(1, 1, 1, 0.5f), {0, 1, 2});
    RenderStats mixed = draw();
    EXPECT_EQ(mixed.instances, 502);
    EXPECT_EQ(mixed.meshDrawCalls, 3) << "opaque cubes, the sphere, the transparent cube";
}

TEST_F(OffscreenRender, SpritesAndRectanglesBatchByTexture) {
    Renderer& r = offscreen_->GetRenderer();
    r.BeginFrame(kWidth, kHeight);
    Painter& p = r.Paint();
    for (int i = 0; i < 50; ++i) p.FillRect({float(i), 100, 4, 4}, Color::Green());
    for (int i = 0; i < 10; ++i) p.DrawSprite({float(i * 24), 150, 24, 24}, "circle", Color::Red());
    // Painted after the sprites and so a third batch: joining it to the green rectangles would
    // change the painting order.
    p.FillRect({0, 200, 20, 20}, Color::Blue());
    r.EndFrame();
    EXPECT_EQ(r.Stats().paintDrawCalls, 3);
    pixels_ = offscreen_->Capture();
    Pixel blue = At(10, 210);
    EXPECT_EQ(blue.b, 255);
    EXPECT_EQ(blue.r, 0);
    Pixel disc = At(12, 162);
    EXPECT_EQ(disc.r, 255) << "the disc's centre is filled";
    EXPECT_EQ(disc.g, 0);
    // The sprite's square starts here but its circle does not reach the corner. No world is drawn
    // in this frame, so what shows through is the clear colour.
    Pixel corner = At(0, 150);
    EXPECT_NEAR(corner.g, r.Light().clear.g * 255, 2) << "its corner shows the sky";
}

// A message too long for its box breaks into lines, and each line keeps the text's alignment
// in the box (a centred notice is centred line by line, not only as a block).
TEST_F(OffscreenRender, WrappedLinesKeepTheTextsAlignment) {
    Renderer& r = offscreen_->GetRenderer();
    ASSERT_TRUE(r.Text().IsOpen());
    const char* message = "Koneksi ke server terputus: service shutting down";
    const Rect box{20, 40, 280, 160};
    const int size = 20;
    const int line = r.Text().LineHeight(size);
    // The font library counts the space at a break in its line's width: a line may sit up to
    // that much off (half of it when centred), besides a glyph's side bearing.
    int spaced = 0, plain = 0, height = 0;
    ASSERT_TRUE(r.Text().Measure("a a", size, spaced, height));
    ASSERT_TRUE(r.Text().Measure("aa", size, plain, height));
    // The width of one space, found as the difference between the two measured strings, plus 4
    // pixels for side bearings.
    const float slack = float(spaced - plain) + 4.0f;
    struct Case {
        Align align;
        const char* name;
    };
    for (const Case& c :
         {Case{Align::Start, "start"}, Case{Align::Center, "centre"}, Case{Align::End, "end"}}) {
        SCOPED_TRACE(c.name);
        r.BeginFrame(kWidth, kHeight);
        // Black behind white text lets the red channel alone tell ink from background; the sky
        // colour could blur that.
        r.Paint().FillRect({0, 0, float(kWidth), float(kHeight)}, Color::Black());
        Vector2 drawn =
            r.Paint().DrawText(message, box, size, Color::White(), c.align, Align::Start, true);
        r.EndFrame();
        pixels_ = offscreen_->Capture();
        // The drawn height is rounded to whole pixels before it is divided by the line height.
        // Vertical Align::Start puts line i at box.y + i * line, which the row scan below relies
        // on.
        const int lines = static_cast<int>(drawn.y + 0.5f) / line;
        ASSERT_GE(lines, 2) << "the message wraps";
        // Each line's inked columns, measured from the box's sides.
        for (int i = 0; i < lines; ++i) {
            // Start values outside the picture's range: a line without ink leaves right below left
            // and fails the assertion.
            int left = kWidth, right = -1;
            const int y0 = static_cast<int>(box.y) + i * line;
            for (int y = y0; y < y0 + line; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (At(x, y).r > 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, left) << "line " << i << " has ink";
            const float before = float(left) - box.x;
            // right is the last inked column, so the free space starts one further: with the box
            // ending at 300, ink up to column 299 leaves 0.
            const float after = box.x + box.width - float(right + 1);
            SCOPED_TRACE("line " + std::to_string(i));
            if (c.align == Align::Start) {
                // The tighter limit holds because a space at the break lies at the line's far end
                // and cannot shift its start.
                EXPECT_LT(before, 3.0f);
            } else if (c.align == Align::Center) {
                // A counted space of 6 pixels would move the ink by 3, making one side 3 smaller
                // and the other 3 larger: a difference of the full 6, so the whole slack is
                // allowed.
                EXPECT_NEAR(before, after, slack);
            } else {
                EXPECT_LT(after, slack);
            }
        }
    }
}

}  // namespace
}  // namespace arena::render
