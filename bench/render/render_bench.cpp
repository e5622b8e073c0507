// Cost of drawing an arena at 1280x720 through the offscreen driver (Mesa's llvmpipe here):
// the CPU building of a frame (meshes found and packed, the interface laid out and painted,
// GL calls issued) apart from the GPU's own time, and draw calls per frame as identical
// objects multiply. The game's own arena is measured when its scene is registered; until then
// a stand-in with its object counts and a heads-up display of the same widgets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bench/support/alloc_counter.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/virtual_joystick.h"
#include "render/game_view.h"
#include "render/offscreen.h"
#include "scenes/game_world.h"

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

SceneObject& Widget(World& w, SceneObject& parent, Vector2 anchor, Vector2 position, Vector2 size,
                    Color color, const char* sprite = "") {
    SceneObject& o = w.CreateObject("Widget", &parent);
    o.AddComponent<RectTransform>().Place(anchor, position, size);
    o.AddComponent<Image>(sprite, color);
    return o;
}

void Label(World& w, SceneObject& parent, const char* text, int size) {
    SceneObject& o = w.CreateObject("Label", &parent);
    o.AddComponent<RectTransform>().Stretch();
    Text& t = o.AddComponent<Text>(text);
    t.fontSize = size;
    t.color = Color::White();
    t.alignment = TextAlignment::MiddleCenter;
}

// The arena's display: a health bar, four counters, a weapon bar of three, fire, jump and
// weapon buttons, a stick and a drag field; a main camera behind a character.
void BuildHudAndCamera(World& w) {
    SceneObject& cam = w.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 5, -9});
    cam.SetRotation(Quaternion::LookRotation(Vector3{0, 1, 2} - cam.Position()));
    cam.AddComponent<Camera>().fieldOfView = 60.0f;
    SceneObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    SceneObject& bar = Widget(w, canvas, {0, 1}, {180, -40}, {320, 28}, Color::Hex(0x202830));
    Widget(w, bar, {0.5f, 0.5f}, {0, 0}, {320, 28}, Color::Hex(0x4CD964))
        .GetComponent<Image>()
        ->type = ImageType::Filled;
    const char* counters[] = {"12", "3", "1", "450"};
    for (int i = 0; i < 4; ++i)
        Label(w,
              Widget(w, canvas, {1, 1}, {-90.0f - 130.0f * i, -40}, {120, 44},
                     Color::Hex(0x000000, 0.3f), "rounded"),
              counters[i], 26);
    for (int i = 0; i < 3; ++i)
        Label(w,
              Widget(w, canvas, {0.5f, 0}, {-110.0f + 110.0f * i, 60}, {96, 64},
                     Color::Hex(0x2B3440, 0.85f), "rounded"),
              i == 0   ? "Pukul"
              : i == 1 ? "Pistol"
                       : "Senapan",
              20);
    const char* buttons[] = {"Tembak", "Loncat", "Senjata"};
    for (int i = 0; i < 3; ++i) {
        SceneObject& b = Widget(w, canvas, {1, 0}, {-150.0f - 150.0f * i, 150.0f + 60.0f * i},
                                {130, 130}, Color::Hex(0xD64541, 0.9f), "circle");
        b.AddComponent<Button>();
        Label(w, b, buttons[i], 24);
    }
    Widget(w, canvas, {0, 0}, {190, 190}, {260, 260}, Color(1, 1, 1, 0.3f), "ring")
        .AddComponent<VirtualJoystick>();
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

// This thread's own CPU time in microseconds: waits for the driver's threads are not in it.
double ThreadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Draws frames of `world` and reports per frame: the wall time from the frame's start to its
// last GL call (issue_us) and this thread's CPU time in it (cpu_frame_us: the game view's
// walk, mesh building build_us, painting, and what the software driver does on the calling
// thread), the wait for the GPU after it, and draw calls.
void Frames(benchmark::State& state, World& world, Renderer& r, GameView& view, Window& window,
            bool animate = true) {
    using Clock = std::chrono::steady_clock;
    double cpu = 0, wall = 0, build = 0, gpu = 0;
    int drawCalls = 0, meshCalls = 0, instances = 0, n = 0;
    for (auto _ : state) {
        if (animate)
            Animate(world, ++n);
        else
            world.Step(1.0f / 60.0f);
        double threadStart = ThreadMicros();
        auto start = Clock::now();
        r.BeginFrame(kWidth, kHeight);
        view.Draw(r, world);
        r.EndFrame();
        auto issued = Clock::now();
        cpu += ThreadMicros() - threadStart;
        r.Finish();
        auto done = Clock::now();
        window.SwapBuffers();
        wall += std::chrono::duration<double, std::micro>(issued - start).count();
        gpu += std::chrono::duration<double, std::micro>(done - issued).count();
        build += r.Stats().buildMicros;
        drawCalls = r.Stats().drawCalls;
        meshCalls = r.Stats().meshDrawCalls;
        instances = r.Stats().instances;
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["cpu_frame_us"] = cpu / frames;
    state.counters["issue_us"] = wall / frames;
    state.counters["build_us"] = build / frames;
    state.counters["gpu_wait_us"] = gpu / frames;
    state.counters["draw_calls"] = drawCalls;
    state.counters["mesh_draw_calls"] = meshCalls;
    state.counters["meshes"] = instances;
}

// A whole frame, waited for: world meshes and interface through the game view, then
// glFinish for llvmpipe's rasterising. The argument is the number of identical crates.
void BM_RenderFrame(benchmark::State& state) {
    auto& surface = Surface();
    if (!surface) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    World world;
    scenes::SetUpGameWorld(world, {.inMemoryStore = true});
    BuildArena(world, static_cast<int>(state.range(0)));
    BuildHudAndCamera(world);
    world.Step(1.0f / 60.0f);
    Renderer& r = surface->GetRenderer();
    GameView view;
    Frames(state, world, r, view, surface->GetWindow());
}
BENCHMARK(BM_RenderFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The game's online arena, single-player, when it is registered.
void BM_ArenaFrame(benchmark::State& state) {
    auto& surface = Surface();
    if (!surface) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    World world;
    scenes::SetUpGameWorld(world, {.inMemoryStore = true});
    if (!world.HasScene("GameOnline") || !world.LoadSceneNow("GameOnline")) {
        state.SkipWithError("no GameOnline scene yet");
        return;
    }
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60.0f);
    Renderer& r = surface->GetRenderer();
    GameView view;
    Frames(state, world, r, view, surface->GetWindow(), false);
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMillisecond);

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

}  // namespace
}  // namespace arena::render
BENCHMARK_MAIN();
