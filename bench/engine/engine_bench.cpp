// The whole engine on the benchmark arena: N steered spheres and N chasing agents with range
// sensors and animators, stepped through World::Step with the physics and navigation facilities,
// next to the same workload written straight on Bullet and Detour (raw_arena.h), in one run.
//
// One benchmark iteration is one 60 Hz frame; time is the process's CPU time. Each of the 5
// repetitions builds its own arena and runs a warm-up first. Repetitions of all benchmarks are
// interleaved at random unless told otherwise, so a busy machine weighs on both sides alike.
// The summary at the end gives medians, the engine/raw ratio and allocations per frame.

#include <DetourAlloc.h>
#include <RecastAlloc.h>
#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/engine/engine_arena.h"
#include "bench/engine/raw_arena.h"
#include "bench/support/alloc_counter.h"
#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"

namespace arena::bench {
namespace {

constexpr int kFrames = 1000;
constexpr int kWarmUpFrames = 600;

// Bullet, Recast and Detour allocate through their own hooks, which operator new never sees.
std::atomic<std::uint64_t> g_libraryAllocations{0};
void* CountingBulletAlloc(std::size_t size) {
    g_libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void* CountingDetourAlloc(std::size_t size, dtAllocHint) {
    g_libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void* CountingRecastAlloc(std::size_t size, rcAllocHint) {
    g_libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
std::uint64_t LibraryAllocations() {
    return g_libraryAllocations.load(std::memory_order_relaxed);
}

// Allocations per frame since `own` was opened and `library` was read: the engine's and the
// libraries' own.
void CountAllocations(benchmark::State& state, const AllocationScope& own, std::uint64_t library,
                      double frames) {
    state.counters["allocs_per_frame"] = static_cast<double>(own.Count()) / frames;
    state.counters["lib_allocs_per_frame"] =
        static_cast<double>(LibraryAllocations() - library) / frames;
}

template <class Arena>
void RunArena(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Arena arena(n);
    if (!arena.Ready()) {
        state.SkipWithError("the arena could not be built");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) arena.Step();
    ArenaStats before = arena.Stats();
    AllocationScope own;
    std::uint64_t library = LibraryAllocations();
    for (auto _ : state) arena.Step();
    const double frames = static_cast<double>(state.iterations());
    CountAllocations(state, own, library, frames);
    ArenaStats after = arena.Stats();
    double reads = static_cast<double>(after.sensorFrames - before.sensorFrames);
    state.counters["contacts_per_frame"] =
        static_cast<double>(after.contactsBegun - before.contactsBegun) / frames;
    state.counters["seen_per_sensor"] =
        static_cast<double>(after.detections - before.detections) / reads;
    state.counters["steps_per_frame"] = static_cast<double>(after.steps - before.steps) / frames;
    state.counters["agent_dist"] = after.meanAgentDistance;
}

void BM_EngineArena(benchmark::State& state) {
    RunArena<EngineArena>(state);
}
void BM_RawArena(benchmark::State& state) {
    RunArena<RawArena>(state);
}

void FrameBenchmark(benchmark::internal::Benchmark* b) {
    b->Arg(60)->Arg(120)->Arg(240);
    b->Iterations(kFrames);
    b->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_EngineArena)->Apply(FrameBenchmark);
BENCHMARK(BM_RawArena)->Apply(FrameBenchmark);

// Allocations once the run has settled. In the timed frames above, the sensors' lists (and now
// and then Bullet's island arrays) still grow while the crowd packs tighter than it has so far;
// those growths die out within about three minutes of play. Counted here over 50 s after 200 s,
// on the engine side only (the raw side's own code never allocates after its set-up).
constexpr int kSettleFrames = 12000;
constexpr int kSettledFrames = 3000;
void BM_EngineSettledAllocations(benchmark::State& state) {
    EngineArena arena(static_cast<int>(state.range(0)));
    if (!arena.Ready()) {
        state.SkipWithError("the arena could not be built");
        return;
    }
    for (int i = 0; i < kSettleFrames; ++i) arena.Step();
    AllocationScope own;
    std::uint64_t library = LibraryAllocations();
    for (auto _ : state) arena.Step();
    const double frames = static_cast<double>(state.iterations());
    CountAllocations(state, own, library, frames);
}
BENCHMARK(BM_EngineSettledAllocations)
    ->Arg(60)
    ->Arg(120)
    ->Arg(240)
    ->Iterations(kSettledFrames)
    ->Repetitions(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

// The navmesh bake from the scene: the engine's NavSystem::Bake over the loaded arena
// (gathering the static colliders, baking, and putting the agents back on the new mesh).
void BM_EngineBake(benchmark::State& state) {
    EngineArena arena(static_cast<int>(state.range(0)));
    if (!arena.Ready()) {
        state.SkipWithError("the arena could not be built");
        return;
    }
    for (auto _ : state) {
        if (!arena.Nav().Bake(arena.GetWorld())) state.SkipWithError("bake failed");
    }
    state.counters["polygons"] = arena.Nav().Mesh()->PolygonCount();
    state.counters["bake_only_ms"] = arena.Nav().LastBakeMilliseconds();
}
BENCHMARK(BM_EngineBake)
    ->Arg(60)
    ->Iterations(10)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Prints as usual, then one table of medians.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A single repetition reports no aggregates: its one run is its median.
            bool single = run.run_type == Run::RT_Iteration && run.repetitions == 1;
            if (!single && (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median"))
                continue;
            Median& m = medians_[run.run_name.function_name + "/" + run.run_name.args];
            m.cpu = run.GetAdjustedCPUTime();
            for (const auto& [name, counter] : run.counters) m.counters[name] = counter.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nmedians of %d frames after %d warm-up frames, process CPU time\n", kFrames,
                    kWarmUpFrames);
        if (auto bake = medians_.find("BM_EngineBake/60"); bake != medians_.end()) {
            std::printf("navmesh bake through NavSystem::Bake: %.1f ms (the bake alone %.1f ms)\n",
                        bake->second.cpu, bake->second.counters["bake_only_ms"]);
        }
        std::printf("%4s %12s %12s %6s %10s %10s %10s %10s %9s %9s %9s %9s %8s %8s\n", "N",
                    "engine us/f", "raw us/f", "ratio", "eng new/f", "eng lib/f", "raw new/f",
                    "raw lib/f", "eng seen", "raw seen", "eng step", "raw step", "eng dist",
                    "raw dist");
        for (int n : {60, 120, 240}) {
            auto e = medians_.find("BM_EngineArena/" + std::to_string(n));
            auto r = medians_.find("BM_RawArena/" + std::to_string(n));
            if (e == medians_.end() || r == medians_.end()) continue;
            auto& ec = e->second.counters;
            auto& rc = r->second.counters;
            std::printf(
                "%4d %12.1f %12.1f %6.3f %10.3f %10.3f %10.3f %10.3f %9.2f %9.2f %9.2f %9.2f %8.2f "
                "%8.2f\n",
                n, e->second.cpu, r->second.cpu, e->second.cpu / r->second.cpu,
                ec["allocs_per_frame"], ec["lib_allocs_per_frame"], rc["allocs_per_frame"],
                rc["lib_allocs_per_frame"], ec["seen_per_sensor"], rc["seen_per_sensor"],
                ec["steps_per_frame"], rc["steps_per_frame"], ec["agent_dist"], rc["agent_dist"]);
        }
        std::printf(
            "\nengine allocations per frame over %d frames after %d (settled): new, library\n",
            kSettledFrames, kSettleFrames);
        for (int n : {60, 120, 240}) {
            auto s = medians_.find("BM_EngineSettledAllocations/" + std::to_string(n));
            if (s == medians_.end()) continue;
            std::printf("%4d %10.4f %10.4f\n", n, s->second.counters["allocs_per_frame"],
                        s->second.counters["lib_allocs_per_frame"]);
        }
    }

private:
    struct Median {
        double cpu = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Median> medians_;
};

}  // namespace
}  // namespace arena::bench

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(&arena::bench::CountingBulletAlloc, &std::free);
    dtAllocSetCustom(&arena::bench::CountingDetourAlloc, &std::free);
    rcAllocSetCustom(&arena::bench::CountingRecastAlloc, &std::free);

    // Defaults that the command line may override: 5 repetitions, aggregates only, interleaved.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    for (char* flag : {repetitions, aggregates, interleave}) {
        std::size_t name = std::strchr(flag, '=') - flag;
        bool given = false;
        for (int i = 1; i < argc; ++i) given |= std::strncmp(argv[i], flag, name) == 0;
        if (!given) args.push_back(flag);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    arena::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
