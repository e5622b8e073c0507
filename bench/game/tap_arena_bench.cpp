// The tap arena at full stretch: 200 enemies walking on their agents to the defended spot and
// ten touches a frame on them, on the game's own scene and facilities, timed over 1,000 frames
// with the allocations of each frame counted (enemies killed, vanishing and spawned again
// included). Then the frames' touch rays cast again on the same bodies through the physics
// facility and through plain Bullet, side by side.
//
// The enemies get 30 more hit points than the scene gives them, so that ten hits a frame kill
// about as many as a frantic player would (some 16 a second) rather than five every frame; the
// defended spot lets enemies through (IsKebal), so those that reach it vanish and are spawned
// again too.
//
// --trace_allocs prints a backtrace of each allocation of the timed frames.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "bench/support/alloc_trace.h"
#include "game/tap_arena/en_control.h"
#include "game/tap_arena/game_spawner.h"
#include "game/tap_arena/game_system.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "scenes/game_world.h"
#include "scenes/tap_arena/tap_arena.h"

namespace {

using namespace arena;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWalking = 200;
constexpr int kTouches = 10;
constexpr int kExtraHp = 30;
// Eighty seconds of play: the copies made early have died and the pools hold what the busiest
// moments keep alive (at 20 s, copies were still being made for new peaks).
constexpr int kWarmUpFrames = 4800;
constexpr int kTimedFrames = 1000;

struct Ray2 {
    Vector3 origin, direction;
};

// One tap arena game driven as described above. Its bookkeeping is reserved up front, so
// what a frame allocates is the game's.
class TapGame {
public:
    TapGame() {
        scenes::SetUpGameWorld(world, {.inMemoryStore = true});
        world.LoadSceneNow(scenes::kTapArenaScene);
        gs = world.FindObjectOfType<game::GameSystem>();
        spawner = world.FindObjectOfType<game::GameSpawner>();
        input = world.GetSystem<InputSystem>();
        gs->IsKebal = true;
        spawner->SetEnabled(false);  // the frame keeps the count itself, through SpawnMusuh
        enemies.reserve(4096);
        rays.reserve(kTouches * kTimedFrames);
        world.Step(kDt);
    }

    void Frame(bool recordRays) {
        enemies.clear();
        world.FindObjectsOfType(enemies);
        int walking = 0;
        for (game::En_Control* e : enemies) {
            // A fresh enemy (its score still whole) takes its extra hit points once.
            if (e->Score == std::floor(e->Score)) {
                e->HP += kExtraHp;
                e->Score += 0.5f;
            }
            if (!e->IsDead && !e->Object().IsDestroyPending()) ++walking;
        }
        {
            WorldScope scope(world);
            for (; walking < kWalking; ++walking) {
                spawner->SpawnMusuh();
                ++spawned;
            }
        }
        // Ten fingers, each on the next walking enemy of the list, moving with them.
        Camera* cam = Camera::Main(world);
        InputFeed& feed = input->Pending();
        int placed = 0;
        for (std::size_t k = 0; k < enemies.size() && placed < kTouches; ++k) {
            game::En_Control* e = enemies[(cursor + k) % enemies.size()];
            if (e->IsDead || e->Object().IsDestroyPending()) continue;
            const Vector3 s = cam->WorldToScreenPoint(e->Object().Position() + Vector3{0, 0.8f, 0});
            const Vector2 p{s.x, s.y};
            if (down[placed])
                feed.TouchMove(placed + 1, p);
            else
                feed.TouchDown(placed + 1, p);
            down[placed] = true;
            if (recordRays) {
                const Ray r = cam->ScreenPointToRay(p);
                rays.push_back({r.origin, r.direction});
            }
            ++placed;
        }
        cursor += kTouches;
        world.Step(kDt);
    }

    World world{11};
    game::GameSystem* gs = nullptr;
    game::GameSpawner* spawner = nullptr;
    InputSystem* input = nullptr;
    std::vector<game::En_Control*> enemies;
    std::vector<Ray2> rays;
    std::size_t cursor = 0;
    bool down[kTouches] = {};
    long spawned = 0;
};

TapGame& Game() {
    static TapGame* game = [] {
        auto* g = new TapGame();  // kept to the end on purpose: the ray benchmarks reuse it
        for (int i = 0; i < kWarmUpFrames; ++i) g->Frame(false);
        return g;
    }();
    return *game;
}

void BM_TapArenaFrame(benchmark::State& state) {
    TapGame& g = Game();
    const long spawnedBefore = g.spawned;
    const float scoreBefore = g.gs->DataScore;
    std::uint64_t allocations = 0;
    int framesAllocating = 0;
    for (auto _ : state) {
        std::uint64_t n = 0;
        {
            bench::TraceScope trace;
            const std::uint64_t before = bench::AllocationCount();
            g.Frame(true);
            n = bench::AllocationCount() - before;
        }
        allocations += n;
        framesAllocating += n > 0 ? 1 : 0;
    }
    int dying = 0;
    for (game::En_Control* e : g.enemies) dying += e->IsDead ? 1 : 0;
    const double frames = double(state.iterations());
    state.counters["allocs_per_frame"] = double(allocations) / frames;
    state.counters["frames_allocating"] = framesAllocating;
    state.counters["spawned_per_frame"] = double(g.spawned - spawnedBefore) / frames;
    state.counters["score_paid"] = double(g.gs->DataScore - scoreBefore);
    state.counters["dying_at_end"] = dying;
    state.counters["objects"] = double(g.world.ObjectCount());
}
BENCHMARK(BM_TapArenaFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

// The yardstick: the same scene and 200 enemies, their game components switched off and their
// agents sent to the spot by the loop itself, as En_Control does every frame; no touches, no
// kills, no spawns. What the frame above costs beyond this is the game's.
void BM_TapArenaWalkersAlone(benchmark::State& state) {
    TapGame g;
    {
        WorldScope scope(g.world);
        for (int i = 0; i < kWalking; ++i) g.spawner->SpawnMusuh();
    }
    g.gs->SetEnabled(false);
    std::vector<game::En_Control*> enemies;
    g.world.FindObjectsOfType(enemies);
    std::vector<NavAgent*> agents;
    for (game::En_Control* e : enemies) {
        e->SetEnabled(false);
        agents.push_back(e->MusuhNav.Get());
    }
    const Vector3 spot = g.world.FindWithTag("Player")->Position();
    auto step = [&] {
        for (NavAgent* a : agents) a->SetDestination(spot);
        g.world.Step(kDt);
    };
    // The spot lets no one through here: walkers that arrive stand there, so only the first
    // seconds are a walk. Time them after the same start as the game's frames.
    for (int i = 0; i < 60; ++i) step();
    for (auto _ : state) step();
    state.counters["walkers"] = double(agents.size());
}
BENCHMARK(BM_TapArenaWalkersAlone)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

// The same bodies in a plain Bullet collision world: every solid collider of the scene at its
// pose now, with the same shape. The defended spot's trigger is left out: the game's rays skip
// its layer.
class PlainBullet {
public:
    explicit PlainBullet(World& world)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_) {
        std::vector<Collider*> colliders;
        world.FindObjectsOfType(colliders);
        for (Collider* c : colliders) {
            SceneObject& o = c->Object();
            if (!c->IsActiveAndEnabled() || o.Layer() == physics::kIgnoreQueriesLayer) continue;
            std::unique_ptr<btCollisionShape> shape;
            Vector3 centre;
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                const Vector3 h = Scale(box->size * 0.5f, o.LossyScale());
                shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
                centre = box->center;
            } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
                shape =
                    std::make_unique<btCapsuleShape>(cap->radius, cap->height - 2.0f * cap->radius);
                centre = cap->center;
            } else {
                continue;
            }
            const Vector3 p = o.TransformPoint(centre);
            const Quaternion q = o.Rotation();
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            object->setWorldTransform(
                btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
            object->setUserPointer(&o);
            world_.addCollisionObject(object.get());
            shapes_.push_back(std::move(shape));
            objects_.push_back(std::move(object));
        }
        world_.updateAabbs();
    }
    ~PlainBullet() {
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
    }

    const SceneObject* Cast(const Ray2& r) {
        const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        const Vector3 end = r.origin + r.direction * physics::kMaxRayDistance;
        const btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        world_.rayTest(from, to, hit);
        return hit.hasHit()
                   ? static_cast<const SceneObject*>(hit.m_collisionObject->getUserPointer())
                   : nullptr;
    }
    std::size_t Bodies() const { return objects_.size(); }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

// The rays of the timed frames, run again on the bodies as they stand after them.
const std::vector<Ray2>& Rays() {
    TapGame& g = Game();
    if (g.rays.empty())
        for (int i = 0; i < kTimedFrames; ++i) g.Frame(true);
    return g.rays;
}

void BM_TapRaysThroughTheFacility(benchmark::State& state) {
    const std::vector<Ray2>& rays = Rays();
    auto* physics = Game().world.GetSystem<physics::PhysicsSystem>();
    int enemyHits = 0;
    for (auto _ : state) {
        enemyHits = 0;
        for (const Ray2& r : rays) {
            std::optional<RaycastHit> hit =
                physics->Raycast(r.origin, r.direction, physics::kMaxRayDistance);
            enemyHits += hit && hit->object->CompareTag("Enemy") ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["rays"] = double(rays.size());
    state.counters["enemy_hits"] = enemyHits;
    state.counters["ns_per_ray"] =
        benchmark::Counter(double(rays.size()) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TapRaysOnPlainBullet(benchmark::State& state) {
    const std::vector<Ray2>& rays = Rays();
    PlainBullet plain(Game().world);
    int enemyHits = 0;
    for (auto _ : state) {
        enemyHits = 0;
        for (const Ray2& r : rays) {
            const SceneObject* hit = plain.Cast(r);
            enemyHits += hit && hit->CompareTag("Enemy") ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["rays"] = double(rays.size());
    state.counters["enemy_hits"] = enemyHits;
    state.counters["bodies"] = double(plain.Bodies());
    state.counters["ns_per_ray"] =
        benchmark::Counter(double(rays.size()) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TapRaysThroughTheFacility)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_TapRaysOnPlainBullet)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    // As the game's programs do; Bullet's fresh blocks then come through operator new and are
    // counted with the rest.
    physics::UseBulletBlockPool();
    return bench::RunBenchmarks(argc, argv);
}
