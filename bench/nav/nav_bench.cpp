// The benchmark arena's chase: N agents after one moving target, through NavCrowd and through
// a plain dtCrowd loop in the same process, plus the bake of the arena's mesh.

#include <DetourAlloc.h>
#include <RecastAlloc.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/arena/benchmark_arena.h"
#include "bench/nav/plain_crowd_loop.h"
#include "bench/support/alloc_counter.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

namespace arena::bench {
namespace {

// The chase loops are registered with exactly this many iterations, and they divide their
// allocation totals by it, so both uses have to stay on this one constant.
constexpr int kFrames = 1000;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kRepetitions = 5;

// Recast and Detour allocate through malloc, which the operator new counter cannot see.
std::atomic<std::uint64_t> g_libraryAllocations{0};
// Only the total matters, so relaxed ordering is enough. The block comes from malloc because
// main() pairs this hook with std::free.
void* CountingDetourAlloc(std::size_t size, dtAllocHint) {
    g_libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void* CountingRecastAlloc(std::size_t size, rcAllocHint) {
    g_libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

// Joins both sources, operator new and the library hooks. The value runs from program start and
// includes setup, so callers take the difference of two readings.
std::uint64_t AllAllocations() {
    return AllocationCount() + g_libraryAllocations.load(std::memory_order_relaxed);
}

NavBakeInput ArenaInput(const BenchmarkArena& arena) {
    NavBakeInput input;
    input.boxes.push_back({arena.floor.centre, arena.floor.halfExtents, Quaternion::Identity()});
    for (const ArenaBox& b : arena.boxes) {
        input.boxes.push_back({b.centre, b.halfExtents, Quaternion::Identity()});
    }
    return input;
}

// Built on first use and kept until exit, so every benchmark sees the same arena and the reference
// stays valid.
const BenchmarkArena& Arena() {
    static const BenchmarkArena arena = MakeBenchmarkArena(240);
    return arena;
}

// The first caller pays for the bake. Both chase benchmarks ask for the mesh before they read
// their allocation baseline, so the bake does not enter their times or counts. A failed bake ends
// the process, since no chase can run without a mesh.
const NavMesh& ArenaMesh() {
    static const NavMesh mesh = [] {
        NavBakeResult result = NavMesh::Bake(ArenaInput(Arena()));
        if (!result.Ok()) {
            std::fprintf(stderr, "%s\n", result.error.c_str());
            std::abort();
        }
        return result.mesh;
    }();
    return mesh;
}

NavAgentParams AgentParams() {
    NavAgentParams p;
    p.radius = 0.4f;
    p.height = 1.8f;
    p.maxSpeed = 4.0f;
    return p;
}

// Takes a prefix of the spawn list, so the 60 agents of the small run start where the first 60 of
// the larger runs do. The range is not checked: count must not exceed the list's size.
std::vector<Vector3> Spawns(int count) {
    const std::vector<Vector3>& all = Arena().spawnPoints;
    return {all.begin(), all.begin() + count};
}

void BM_BakeArena(benchmark::State& state) {
    // Prepared once outside the loop, so that the time covers the bake and not the copying of
    // boxes.
    NavBakeInput input = ArenaInput(Arena());
    int polygons = 0;
    for (auto _ : state) {
        NavBakeResult result = NavMesh::Bake(input);
        polygons = result.mesh.PolygonCount();
        benchmark::DoNotOptimize(polygons);
    }
    state.counters["polygons"] = polygons;
}

void BM_PlainCrowdChase(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    PlainCrowdLoop loop(ArenaMesh(), Spawns(n), AgentParams(), NavCrowdSettings{});
    // After this call the timed loop runs no iterations, but the code below it still executes.
    if (loop.AgentCount() != n) state.SkipWithError("an agent could not be placed");
    float t = 0.0f;
    std::uint64_t before = AllAllocations();
    for (auto _ : state) {
        // Time starts at zero in each repetition and advances before the step, so the first target
        // is at 1/60 s and the last, after 1000 frames, at about 16.7 s. Both chase loops
        // therefore follow the same path.
        t += kDt;
        benchmark::DoNotOptimize(loop.Step(BenchmarkTarget(t), kDt));
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - before) / static_cast<double>(kFrames);
    // Shows whether both loops chase equally well: a faster time means little if the agents end up
    // farther from the target.
    state.counters["mean_dist_to_target"] = loop.MeanDistance(BenchmarkTarget(t));
}

void BM_NavCrowdChase(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    NavCrowd crowd(ArenaMesh());
    std::vector<NavAgentId> agents;
    for (Vector3 p : Spawns(n)) {
        NavAgentId id = crowd.AddAgent(p, AgentParams());
        // Refused agents are left out here, and the size check below turns any shortfall into an
        // error.
        if (!id.IsNull()) agents.push_back(id);
    }
    if (static_cast<int>(agents.size()) != n) state.SkipWithError("an agent could not be placed");
    float t = 0.0f;
    std::uint64_t before = AllAllocations();
    for (auto _ : state) {
        t += kDt;
        Vector3 target = BenchmarkTarget(t);
        // The destination is handed over every frame for every agent, so the cost of deciding
        // whether to plan again is part of the measured time.
        for (NavAgentId id : agents) crowd.SetDestination(id, target);
        crowd.Update(kDt);
        // Reads back the same x and z sum as PlainCrowdLoop::Step, so both sides pay for fetching
        // positions and the result counts as used.
        float sum = 0.0f;
        for (NavAgentId id : agents) {
            Vector3 p = crowd.Position(id);
            sum += p.x + p.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - before) / static_cast<double>(kFrames);
    float distance = 0.0f;
    for (NavAgentId id : agents) distance += Distance(crowd.Position(id), BenchmarkTarget(t));
    state.counters["mean_dist_to_target"] = distance / static_cast<float>(agents.size());
}

// Prints as usual, then a summary of medians with NavCrowd's ratio to the plain loop.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            // The key leaves out the iteration and repetition parts of the full name, giving for
            // example "BM_NavCrowdChase/60". The bake has no argument, so its key ends in a bare
            // slash.
            Median& m = medians_[run.run_name.function_name + "/" + run.run_name.args];
            m.time = run.GetAdjustedRealTime();
            m.unit = benchmark::GetTimeUnitString(run.time_unit);
            auto allocs = run.counters.find("allocs_per_frame");
            m.allocs = allocs != run.counters.end() ? allocs->second.value : 0.0;
            auto distance = run.counters.find("mean_dist_to_target");
            m.distance = distance != run.counters.end() ? distance->second.value : 0.0;
        }
    }

    // Runs after the last benchmark has reported, when the medians are complete.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\nmedians of %d runs of %d frames (times per frame; allocations per frame;\n"
            "mean distance of the agents to the target at the end)\n",
            kRepetitions, kFrames);
        // A filter on the command line can leave a benchmark out, so each lookup allows for a
        // missing entry.
        if (auto bake = medians_.find("BM_BakeArena/"); bake != medians_.end()) {
            std::printf("bake of the arena: %.1f %s\n", bake->second.time, bake->second.unit);
        }
        std::printf("%6s %10s %10s %6s %12s %12s %12s\n", "agents", "plain us", "nav us", "ratio",
                    "allocs plain", "allocs nav", "dist p / n");
        for (int n : {60, 120, 240}) {
            auto plain = medians_.find("BM_PlainCrowdChase/" + std::to_string(n));
            auto nav = medians_.find("BM_NavCrowdChase/" + std::to_string(n));
            if (plain == medians_.end() || nav == medians_.end()) continue;
            const Median& p = plain->second;
            const Median& v = nav->second;
            // The ratio is nav over plain: 110 us against 100 us prints 1.100, which is 10 percent
            // overhead.
            std::printf("%6d %10.1f %10.1f %6.3f %12.2f %12.2f %5.1f / %4.1f\n", n, p.time, v.time,
                        v.time / p.time, p.allocs, v.allocs, p.distance, v.distance);
        }
    }

private:
    struct Median {
        double time = 0;
        const char* unit = "";
        double allocs = 0;
        double distance = 0;
    };
    std::map<std::string, Median> medians_;
};

}  // namespace
}  // namespace arena::bench

int main(int argc, char** argv) {
    // Both hooks go in before the first mesh or crowd is made, so no block is allocated under one
    // pair of functions and freed under another, and the counts miss nothing.
    dtAllocSetCustom(arena::bench::CountingDetourAlloc, std::free);
    rcAllocSetCustom(arena::bench::CountingRecastAlloc, std::free);
    using namespace arena::bench;
    benchmark::RegisterBenchmark("BM_BakeArena", BM_BakeArena)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions);
    // Each size runs both loops back to back, so a change in the machine's load hits both.
    for (int n : {60, 120, 240}) {
        using Fn = void (*)(benchmark::State&);
        const std::pair<const char*, Fn> loops[] = {{"BM_PlainCrowdChase", BM_PlainCrowdChase},
                                                    {"BM_NavCrowdChase", BM_NavCrowdChase}};
        for (auto [name, fn] : loops) {
            benchmark::RegisterBenchmark(name, fn)
                ->Arg(n)
                ->Iterations(kFrames)
                ->Repetitions(kRepetitions)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever is left is a mistake and
    // stops the program before any run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    arena::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
