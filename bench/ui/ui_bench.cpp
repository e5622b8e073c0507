// A heads-up display of N buttons in nested panels, a joystick and a drag field, with two
// touches moving every frame and the mouse hovering: time and allocations per frame of the
// input and interface systems.
#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/touch_drag_field.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/virtual_joystick.h"

namespace arena {
namespace {

void BM_HudFrame(benchmark::State& state) {
    const int buttons = static_cast<int>(state.range(0));
    World world;
    auto& input = world.AddSystem<InputSystem>();
    world.AddSystem<UiSystem>();
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();

    SceneObject& drag = world.CreateObject("drag", &canvas);
    drag.AddComponent<RectTransform>().Stretch({0.5f, 0}, {1, 1});
    auto& field = drag.AddComponent<TouchDragField>();
    SceneObject& stick = world.CreateObject("stick", &canvas);
    stick.AddComponent<RectTransform>().Place({0, 0}, {200, 200}, {200, 200});
    auto& joystick = stick.AddComponent<VirtualJoystick>();

    // The click handlers hold a reference to this counter, so it has to stay in scope for as long
    // as the world steps.
    int clicks = 0;
    const int perPanel = 25;
    // Opens panels of 25 until the buttons run out: 50 gives two panels and 800 gives 32. The
    // inner loop's second test cuts the last panel short when the count is no multiple of 25, so
    // 60 would give 25, 25 and 10.
    for (int p = 0; p * perPanel < buttons; ++p) {
        SceneObject& panel = world.CreateObject("panel", &canvas);
        panel.AddComponent<RectTransform>().Place({0.5f, 1}, {0, -60.0f - p * 10.0f}, {1200, 100});
        panel.AddComponent<Image>();
        for (int i = 0; i < perPanel && p * perPanel + i < buttons; ++i) {
            SceneObject& b = world.CreateObject("b", &panel);
            // The x offsets run 24, 70, 116 up to 24 + 24 * 46 = 1128, which stays below the 1200
            // given to the panel.
            b.AddComponent<RectTransform>().Place({0, 0.5f}, {24.0f + i * 46.0f, 0}, {40, 40});
            b.AddComponent<Image>("button");
            b.AddComponent<Button>().onClick.Add([&clicks] { ++clicks; });
            world.CreateObject("label", &b).AddComponent<Text>("x");
        }
    }

    // Both touches go down before the warm-up and are never lifted, so the timed loop measures
    // moves of held touches. The first starts at the coordinates given to the stick.
    input.Pending().TouchDown(1, {200, 200});
    input.Pending().TouchDown(2, {900, 300});
    // Warm-up frames, which also take in the two touches before counting starts.
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
    float t = 0.0f;
    bench::AllocationScope allocs;
    for (auto _ : state) {
        t += 1.0f;
        // The x offset repeats every 40 frames: t = 1 gives -19, t = 39 gives 19 and t = 40 gives
        // -20. Consecutive frames therefore always differ in position, and no frame is spared the
        // work of a move.
        Vector2 wobble{static_cast<float>(static_cast<int>(t) % 40) - 20.0f, 10.0f};
        InputFeed& f = input.Pending();
        f.TouchMove(1, Vector2{200, 200} + wobble);
        f.TouchMove(2, Vector2{900, 300} + wobble);
        f.MouseMove(Vector2{640, 660} + wobble);
        world.Step(1.0f / 60.0f);
    }
    // Marks the two outputs as used, so that the compiler cannot discard the reads.
    benchmark::DoNotOptimize(field.Delta());
    benchmark::DoNotOptimize(joystick.Value());
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HudFrame)->Arg(50)->Arg(200)->Arg(800);

}  // namespace
}  // namespace arena

BENCHMARK_MAIN();
