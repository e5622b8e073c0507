// Cost of drawing an arena of about 500 mesh renderers at 1280x720 through the offscreen
// driver (Mesa's llvmpipe here): the CPU building of a frame apart from the GL submission
// and the GPU's own time, and draw calls per frame as identical objects multiply.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/support/alloc_counter.h"
#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "render/offscreen.h"

namespace arena::render {
namespace {

using graphics::Material;
using graphics::MeshRenderer;
using graphics::Primitive;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void Mesh(SceneObject& o, Primitive p, Color c, Vector3 size, Vector3 offset = {}) {
    o.AddComponent<MeshRenderer>(p, Material{"m", c}, size, offset);
}

// A floor, four walls, `boxes` crates, 50 characters of five primitives, 100 pick-ups.
void BuildArena(World& world, int boxes) {
    Random& rng = world.GetRandom();
    Mesh(world.CreateObject("Floor"), Primitive::Plane, Color::Hex(0x7a8c6a), {6, 1, 6});
    for (int i = 0; i < 4; ++i) {
        SceneObject& wall = world.CreateObject("Wall");
        wall.SetPosition(Quaternion::Euler(0, 90.0f * i, 0) * Vector3{0, 2, 30});
        wall.SetRotation(Quaternion::Euler(0, 90.0f * i, 0));
        Mesh(wall, Primitive::Cube, Color::Hex(0x9a8f80), {60, 4, 1});
    }
    for (int i = 0; i < boxes; ++i) {
        SceneObject& box = world.CreateObject("Box");
        box.SetPosition({rng.Range(-28.0f, 28.0f), 0.5f, rng.Range(-28.0f, 28.0f)});
        box.SetRotation(Quaternion::Euler(0, rng.Range(0.0f, 90.0f), 0));
        Mesh(box, Primitive::Cube, Color::Hex(0xa0703c), {1, 1, 1});
    }
    for (int i = 0; i < 50; ++i) {
        SceneObject& body = world.CreateObject("Character");
        body.SetPosition({rng.Range(-25.0f, 25.0f), 0.0f, rng.Range(-25.0f, 25.0f)});
        Color skin = Color(rng.Range(0.2f, 1.0f), rng.Range(0.2f, 1.0f), rng.Range(0.2f, 1.0f));
        Mesh(body, Primitive::Capsule, skin, {0.8f, 0.5f, 0.8f}, {0, 1, 0});
        Mesh(world.CreateObject("Head", &body), Primitive::Sphere, Color::Hex(0xf0c8a0),
             {0.5f, 0.5f, 0.5f}, {0, 1.8f, 0});
        Mesh(world.CreateObject("ArmL", &body), Primitive::Cube, skin, {0.2f, 0.7f, 0.2f},
             {-0.5f, 1.1f, 0});
        Mesh(world.CreateObject("ArmR", &body), Primitive::Cube, skin, {0.2f, 0.7f, 0.2f},
             {0.5f, 1.1f, 0});
        Mesh(world.CreateObject("Gun", &body), Primitive::Cylinder, Color::Hex(0x303030),
             {0.12f, 0.3f, 0.12f}, {0.5f, 1.0f, 0.4f});
    }
    for (int i = 0; i < 100; ++i) {
        SceneObject& pick = world.CreateObject("Pickup");
        pick.SetPosition({rng.Range(-28.0f, 28.0f), 0.4f, rng.Range(-28.0f, 28.0f)});
        Material m{"Coin", i % 2 ? Color::Hex(0xffd23f) : Color::Hex(0x3fd2ff)};
        m.emission = 0.5f;
        pick.AddComponent<MeshRenderer>(i % 2 ? Primitive::Cylinder : Primitive::Sphere, m,
                                        Vector3{0.4f, 0.05f, 0.4f});
    }
}

CameraView Overview() {
    CameraView c;
    c.position = {0, 38, -42};
    c.rotation = Quaternion::LookRotation(Vector3{0, 0, 2} - c.position);
    return c;
}

// The characters turn every frame, as they would in play.
void Animate(World& world, int frame) {
    for (const auto& o : world.Objects())
        if (o->Name() == "Character")
            o->SetRotation(Quaternion::Euler(0, static_cast<float>(frame % 360), 0));
}

std::unique_ptr<Offscreen>& Surface() {
    static std::unique_ptr<Offscreen> surface = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        auto s = Offscreen::Open(kWidth, kHeight, error);
        if (!s) std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return s;
    }();
    return surface;
}

void BM_BuildFrame(benchmark::State& state) {
    World world;
    BuildArena(world, 200);
    FrameBuilder frame;
    int n = 0;
    for (int i = 0; i < 3; ++i) frame.Build(world, Overview(), kWidth, kHeight);  // warm-up
    bench::AllocationScope allocs;
    for (auto _ : state) {
        state.PauseTiming();
        Animate(world, ++n);
        state.ResumeTiming();
        frame.Build(world, Overview(), kWidth, kHeight);
        benchmark::DoNotOptimize(frame.Instances().data());
    }
    state.counters["renderers"] = frame.Stats().renderers;
    state.counters["drawn"] = frame.Stats().instances;
    state.counters["batches"] = static_cast<double>(frame.Batches().size());
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

// A whole frame, waited for: build, submit, then glFinish for llvmpipe's rasterising.
void BM_RenderFrame(benchmark::State& state) {
    auto& surface = Surface();
    if (!surface) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    World world;
    BuildArena(world, static_cast<int>(state.range(0)));
    Renderer& r = surface->GetRenderer();
    double build = 0, submit = 0, gpu = 0;
    int drawCalls = 0, meshCalls = 0, instances = 0, n = 0;
    for (auto _ : state) {
        Animate(world, ++n);
        r.BeginFrame(kWidth, kHeight);
        r.DrawWorld(world, Overview());
        r.Paint().DrawText("Score 1234", Vector2{20, 20}, 24, Color::White());
        r.EndFrame();
        auto t = std::chrono::steady_clock::now();
        r.Finish();
        gpu +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
        surface->GetWindow().SwapBuffers();
        build += r.Stats().buildMicros;
        submit += r.Stats().submitMicros;
        drawCalls = r.Stats().drawCalls;
        meshCalls = r.Stats().meshDrawCalls;
        instances = r.Stats().instances;
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["build_us"] = build / frames;
    state.counters["submit_us"] = submit / frames;
    state.counters["gpu_wait_us"] = gpu / frames;
    state.counters["draw_calls"] = drawCalls;
    state.counters["mesh_draw_calls"] = meshCalls;
    state.counters["meshes"] = instances;
}
// What any frame costs here: clear, one label, finish, swap.
void BM_EmptyFrame(benchmark::State& state) {
    auto& surface = Surface();
    if (!surface) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    Renderer& r = surface->GetRenderer();
    for (auto _ : state) {
        r.BeginFrame(kWidth, kHeight);
        r.Paint().DrawText("Score 1234", Vector2{20, 20}, 24, Color::White());
        r.EndFrame();
        r.Finish();
        surface->GetWindow().SwapBuffers();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// 200 boxes is the arena of about 500 objects; more boxes must not add draw calls.
BENCHMARK(BM_RenderFrame)->Arg(200)->Arg(800)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace arena::render
BENCHMARK_MAIN();
