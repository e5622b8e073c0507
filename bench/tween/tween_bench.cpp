// 1,000 running tweens stepped frame by frame: time and allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace arena::tween {
namespace {

void BM_RunningTweens1k(benchmark::State& state) {
    World world;
    auto& tweens = world.AddSystem<TweenSystem>();
    // Gives 250 objects to each of the four kinds of tween. As 4 divides 36, a kind meets nine of
    // the 36 ease numbers: ScaleTo gets 0, 4, 8 and so on up to 32.
    for (int i = 0; i < 1000; ++i) {
        SceneObject& o = world.CreateObject("t");
        switch (i % 4) {
            case 0:
                tweens.ScaleTo(o, {2, 2, 2}, 1.0f).SetEase(i % 36).SetLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                tweens.LocalMoveTo(o, {0, 5, 0}, 0.7f)
                    .SetEase(i % 36)
                    .SetLoops(-1, LoopType::Restart);
                break;
            case 2:
                tweens.RotateTo(o, {0, 0, 90}, 1.3f)
                    .SetEase(i % 36)
                    .SetLoops(-1, LoopType::Incremental);
                break;
            default:
                tweens.MoveAxisTo(o, 1, 3.0f, 0.9f).SetEase(i % 36).SetLoops(-1, LoopType::Yoyo);
                break;
        }
    }
    // Three frames run untimed, so that work done only at the start stays out of both the time and
    // the count, which begins on the next line.
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
    bench::AllocationScope allocs;
    for (auto _ : state) world.Step(1.0f / 60.0f);
    // Computed after the loop, when iterations() holds the number of frames run: 500 allocations
    // over 1,000 frames would report 0.5.
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RunningTweens1k);

}  // namespace
}  // namespace arena::tween

BENCHMARK_MAIN();
