// Bullets and pop-ups made and destroyed every frame through the networking layer's creation
// by template name, in single-player play on the game's own facilities: once the templates'
// pools hold what a second of play turns over, a frame that creates and destroys allocates
// nothing, Bullet's bodies, shapes and broadphase included, nor the shots' flashes, streaks and
// the marks they leave on the wall ahead.
//
// --trace_allocs prints a backtrace of each allocation of the timed frames.

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "bench/support/alloc_trace.h"
#include "game/weapons/bekas_peluru.h"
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
// Ten seconds: marks last four, and the marks' pool has grown to what the wall turns over.
constexpr int kWarmUpFrames = 600;

std::uint64_t Allocations() {
    return bench::AllocationCount();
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
    SceneObject& wall = world.CreateObject("Wall");
    wall.SetPosition({0, 2, 20});  // reached a few frames before the bullets go
    wall.AddComponent<BoxCollider>().size = {40, 4, 1};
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
        bench::TraceScope trace;
        const std::uint64_t before = Allocations();
        step();
        allocations += Allocations() - before;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["in_flight"] = double(count);
    state.counters["pooled_pistol"] = double(world.PooledCount(scenes::kPeluruPistol));
    state.counters["marks"] = double(game::BekasPeluru::Hidup(world));
}
BENCHMARK(BM_BulletsMadeAndDestroyedEveryFrame)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // As the game's programs do; fresh blocks for Bullet then come through operator new and
    // are counted with the rest.
    physics::UseBulletBlockPool();
    return bench::RunBenchmarks(argc, argv);
}
