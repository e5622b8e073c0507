// Bullets and pop-ups made and destroyed every frame through the networking layer's creation
// by template name, in single-player play on the game's own facilities: once the templates'
// pools hold what a second of play turns over, a frame that creates and destroys allocates
// nothing, Bullet's bodies, shapes and broadphase included.
//
// --trace_allocs prints a backtrace of each allocation of the timed frames.

#include <benchmark/benchmark.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/core/world.h"
#include "platform/fx/floating_text.h"
#include "platform/net/engine/network_system.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/collider.h"
#include "scenes/arena/weapons.h"
#include "scenes/game_world.h"

namespace {

using namespace arena;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kShotsPerFrame = 2;
constexpr int kLifeFrames = 15;  // 30 bullets in flight
constexpr int kWarmUpFrames = 120;

std::uint64_t Allocations() {
    return bench::AllocationCount();
}

bool g_trace = false;
bool g_tracing = false;
thread_local bool t_inHook = false;
void TraceHook(std::uint64_t) {
    if (!g_tracing || t_inHook) return;
    t_inHook = true;
    void* frames[16];
    const int n = backtrace(frames, 16);
    backtrace_symbols_fd(frames, n, 2);
    std::fprintf(stderr, "--\n");
    t_inHook = false;
}

struct Shot {
    Ref<SceneObject> object;
    int frame;
};

void BM_BulletsMadeAndDestroyedEveryFrame(benchmark::State& state) {
    World world(7);
    scenes::SetUpGameWorld(world, {.inMemoryStore = true});
    auto* net = world.GetSystem<net::NetworkSystem>();
    net->SetOfflineMode(true);
    world.CreateObject("Floor").AddComponent<BoxCollider>().size = {100, 1, 100};
    // A ring of the bullets in flight, oldest first: the bench's own bookkeeping allocates
    // nothing either.
    std::vector<Shot> flying(64);
    std::size_t oldest = 0, count = 0;
    int frame = 0;
    auto step = [&] {
        ++frame;
        for (int i = 0; i < kShotsPerFrame; ++i) {
            const char* kind = (frame + i) % 2 ? scenes::kPeluruPistol : scenes::kPeluruSenapan;
            SceneObject* b = net->Instantiate(kind, {float(i), 1.0f, 0.0f}, Quaternion::Identity());
            if (!b) continue;
            if (auto* body = b->GetComponent<Rigidbody>())
                body->AddForce({0, 0, 100}, physics::ForceMode::Impulse);
            flying[(oldest + count++) % flying.size()] = {Ref<SceneObject>(b), frame};
        }
        // A damage number every few frames, as hits make them.
        if (frame % 6 == 0) Popups::SpawnNumber(world, scenes::kTeksInfoKecil, {0, 2, 0}, 25.0);
        while (count > 0 && frame - flying[oldest].frame >= kLifeFrames) {
            if (SceneObject* o = flying[oldest].object.Get()) net->Destroy(*o);
            flying[oldest] = {};
            oldest = (oldest + 1) % flying.size();
            --count;
        }
        world.Step(kDt);
    };
    for (int i = 0; i < kWarmUpFrames; ++i) step();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        g_tracing = g_trace;
        const std::uint64_t before = Allocations();
        step();
        allocations += Allocations() - before;
        g_tracing = false;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["in_flight"] = double(count);
    state.counters["pooled_pistol"] = double(world.PooledCount(scenes::kPeluruPistol));
}
BENCHMARK(BM_BulletsMadeAndDestroyedEveryFrame)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // As the game's programs do; fresh blocks for Bullet then come through operator new and
    // are counted with the rest.
    physics::UseBulletBlockPool();
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace_allocs") == 0) {
            g_trace = true;
            void* warm[4];
            backtrace(warm, 4);
        } else {
            args.push_back(argv[i]);
        }
    }
    bench::SetAllocationHook(&TraceHook);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
