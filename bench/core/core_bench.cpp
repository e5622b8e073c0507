// Per-frame cost of the engine core: component dispatch against a plain virtual loop, and
// waiting routines. Each benchmark reports allocations per frame in steady state.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/core/world.h"

namespace arena {
namespace {

constexpr int kCount = 10000;

struct Ticker : Component {
    int ticks = 0;
    void OnFrame() override { benchmark::DoNotOptimize(++ticks); }
};

void ReportAllocations(benchmark::State& state, std::uint64_t allocations) {
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_WorldDispatch10k(benchmark::State& state) {
    World world;
    for (int i = 0; i < kCount; ++i) world.CreateObject("t").AddComponent<Ticker>();
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);  // warm up: first frames, list growth
    bench::AllocationScope allocs;
    for (auto _ : state) world.Step(1.0f / 60.0f);
    ReportAllocations(state, allocs.Count());
}
BENCHMARK(BM_WorldDispatch10k);

void BM_PlainVirtualLoop10k(benchmark::State& state) {
    // The same components, built the same way, called by a bare loop of virtual calls.
    World world;
    std::vector<Ticker*> items;
    for (int i = 0; i < kCount; ++i)
        items.push_back(&world.CreateObject("t").AddComponent<Ticker>());
    for (auto _ : state)
        for (Ticker* t : items) {
            benchmark::DoNotOptimize(t);
            t->OnFrame();
        }
}
BENCHMARK(BM_PlainVirtualLoop10k);

struct Waiter : Component {
    int resumes = 0;
    Routine Loop() {
        for (;;) {
            ++resumes;
            co_await NextFrame();
        }
    }
    Routine Sleep() {
        for (;;) {
            ++resumes;
            co_await Seconds(0.0);
        }
    }
};

void BM_WaitingRoutines10k(benchmark::State& state) {
    World world;
    bool timed = state.range(0) != 0;
    for (int i = 0; i < kCount; ++i) {
        auto& w = world.CreateObject("w").AddComponent<Waiter>();
        w.StartRoutine(timed ? w.Sleep() : w.Loop());
    }
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
    bench::AllocationScope allocs;
    for (auto _ : state) world.Step(1.0f / 60.0f);
    ReportAllocations(state, allocs.Count());
    state.SetLabel(timed ? "Seconds(0)" : "NextFrame");
}
BENCHMARK(BM_WaitingRoutines10k)->Arg(0)->Arg(1);

}  // namespace
}  // namespace arena

BENCHMARK_MAIN();
