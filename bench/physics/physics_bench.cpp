// The arena workload: a 100 x 100 floor, 50 static boxes and N spheres steered toward a moving
// target every frame, stepped at 60 Hz. Each benchmark iteration is one step; the facility runs
// next to a plain Bullet loop building the same scene, and main() prints the time ratio.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/physics/physics_world.h"

namespace {

using arena::Vector3;
namespace ph = arena::physics;

constexpr float kDt = 1.0f / 60.0f;
// This count is also part of the benchmark names that PrintRatios looks up.
constexpr int kSteps = 1000;
// Long enough for the crowd to gather, so Bullet's own arrays have mostly grown to size.
constexpr int kWarmUpSteps = 600;
constexpr float kSpeed = 4.0f;

// Bullet allocates through its own hook, not operator new; count those calls as well.
std::atomic<std::uint64_t> g_bulletAllocations{0};
// Must stay paired with Free below, since Bullet hands these blocks back through the second hook.
void* CountingAlloc(size_t size) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void Free(void* p) {
    std::free(p);
}
std::uint64_t BulletAllocations() {
    return g_bulletAllocations.load(std::memory_order_relaxed);
}

// The scene as plain numbers, so both sides build exactly the same thing.
struct Scene {
    struct Box {
        Vector3 position, half;
    };
    std::vector<Box> boxes;
    std::vector<Vector3> spheres;
};

// The seed is fixed, so equal counts give equal scenes. The boxes are drawn before the spheres, so
// they are the same for every sphere count as well.
Scene MakeScene(int sphereCount) {
    Scene s;
    std::uint32_t seed = 12345;
    // The generator wraps at 32 bits on purpose. Its upper 24 bits fit a float exactly and are
    // scaled to a fraction from 0 to just under 1: a shifted value of 2^23 gives 0.5, the middle
    // of the range.
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 50; ++i) {
        Vector3 half{next(0.5f, 2.0f), next(0.5f, 1.5f), next(0.5f, 2.0f)};
        // Centring the box at its own half height makes it stand on the floor, whose top is at y =
        // 0.
        s.boxes.push_back({{next(-45, 45), half.y, next(-45, 45)}, half});
    }
    // The smallest square grid that holds all spheres: 60 need a side of 8, 120 a side of 11 and
    // 240 a side of 16.
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(sphereCount))));
    for (int i = 0; i < sphereCount; ++i) {
        // Column and row come from the remainder and the integer quotient. With a side of 8 the
        // spacing is 7.5, so sphere 9 sits in column 1, row 1, at x = z = -22.5. The small random
        // lift starts each sphere, of radius 0.5, on or just above the floor plane.
        s.spheres.push_back({-30.0f + 60.0f * (i % side) / side, 0.5f + next(0.0f, 0.2f),
                             -30.0f + 60.0f * (i / side) / side});
    }
    return s;
}

// A circle of radius 20 at 0.6 radians per second, so one lap takes about 628 steps. The target
// moves at 12 units per second against the spheres' 4, so they cut across the circle instead of
// trailing along it.
Vector3 Target(int step) {
    float a = step * kDt * 0.6f;
    return {20.0f * std::cos(a), 0.0f, 20.0f * std::sin(a)};
}

// Steers in the ground plane only. The vertical velocity passes through unchanged, so gravity and
// contacts still decide how a sphere falls or bounces.
Vector3 Steer(Vector3 position, Vector3 velocity, Vector3 target) {
    Vector3 d = target - position;
    d.y = 0;
    d = d.Normalized() * kSpeed;
    return {d.x, velocity.y, d.z};
}

// The scene built through PhysicsWorld. Fields of BodyDef that are not set here keep their
// defaults, and the constants in RawArena have to agree with those for the ratio to be fair.
class FacilityArena {
public:
    explicit FacilityArena(const Scene& scene) {
        ph::BodyDef floor;
        floor.kind = ph::BodyKind::Static;
        floor.position = {0, -0.5f, 0};
        floor.shape = ph::ShapeDef::Box({50, 0.5f, 50});
        world_.CreateBody(floor);
        for (const Scene::Box& b : scene.boxes) {
            // Starts from the floor's definition, so the box is static too and only place and
            // shape change.
            ph::BodyDef d = floor;
            d.position = b.position;
            d.shape = ph::ShapeDef::Box(b.half);
            world_.CreateBody(d);
        }
        for (Vector3 p : scene.spheres) {
            ph::BodyDef d;
            d.position = p;
            d.shape = ph::ShapeDef::Sphere(0.5f);
            spheres_.push_back(world_.CreateBody(d));
        }
    }
    // Velocities are set before the world advances, so each step already acts on the new heading.
    // RawArena::Step keeps the same order.
    void Step(int step) {
        Vector3 target = Target(step);
        for (ph::BodyId id : spheres_) {
            world_.SetLinearVelocity(id,
                                     Steer(world_.Position(id), world_.LinearVelocity(id), target));
        }
        world_.Step(kDt);
        // Adds up from construction onward, warm-up steps included.
        events_ += world_.Events().size();
    }
    std::size_t events() const { return events_; }
    ph::PhysicsWorld& world() { return world_; }
    const std::vector<ph::BodyId>& spheres() const { return spheres_; }

private:
    ph::PhysicsWorld world_;
    std::vector<ph::BodyId> spheres_;
    std::size_t events_ = 0;
};

class RawArena {
public:
    explicit RawArena(const Scene& scene)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        AddBox({0, -0.5f, 0}, {50, 0.5f, 50});
        for (const Scene::Box& b : scene.boxes) AddBox(b.position, b.half);
        // All spheres share this one shape, so the inertia is worked out once: 0.4 * 1 * 0.5 * 0.5
        // = 0.1 about each axis.
        shapes_.push_back(std::make_unique<btSphereShape>(0.5f));
        btVector3 inertia;
        shapes_.back()->calculateLocalInertia(1.0f, inertia);
        for (Vector3 p : scene.spheres) {
            // No motion state is given, so Step reads positions straight from the body's world
            // transform.
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes_.back().get(),
                                                          inertia);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            info.m_friction = 0.5f;
            info.m_angularDamping = 0.05f;
            bodies_.push_back(std::make_unique<btRigidBody>(info));
            spheres_.push_back(bodies_.back().get());
            world_.addRigidBody(bodies_.back().get());
        }
    }
    // The bodies are destroyed before the world, being declared after it. Taking them out first
    // keeps the world from holding pointers to freed bodies.
    ~RawArena() {
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
    }
    void Step(int step) {
        Vector3 target = Target(step);
        for (btRigidBody* b : spheres_) {
            const btVector3& p = b->getWorldTransform().getOrigin();
            const btVector3& v = b->getLinearVelocity();
            Vector3 s = Steer({p.x(), p.y(), p.z()}, {v.x(), v.y(), v.z()}, target);
            b->setLinearVelocity(btVector3(s.x, s.y, s.z));
            // Setting a velocity does not wake a sleeping body, so a sphere that came to rest
            // would otherwise stay put.
            b->activate(true);
        }
        // Zero substeps makes Bullet advance by exactly the given time in a single step, with no
        // accumulator and no interpolation.
        world_.stepSimulation(kDt, 0, kDt);
    }

private:
    // A mass of zero makes the body static. The raw shape pointer stays valid as `shapes_` grows,
    // because the vector moves the owning pointers and not the shapes.
    void AddBox(Vector3 position, Vector3 half) {
        shapes_.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shapes_.back().get());
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(position.x, position.y, position.z));
        info.m_friction = 0.5f;
        bodies_.push_back(std::make_unique<btRigidBody>(info));
        world_.addRigidBody(bodies_.back().get());
    }

    // Declaration order matters from here down: the world keeps pointers to the four members
    // before it, and the bodies point at shapes, so each must outlive what follows.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    // Non-owning pointers to the moving bodies in `bodies_`, so that Step does not visit the floor
    // and boxes.
    std::vector<btRigidBody*> spheres_;
};

// One body of code measures both arenas, so scene, warm-up and counting cannot drift apart. An
// arena needs a constructor from Scene and a Step(int).
template <typename Arena>
void RunArena(benchmark::State& state) {
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    Arena arena(scene);
    // The same counter runs through warm-up and timing, so the target does not jump when measuring
    // begins.
    int step = 0;
    for (; step < kWarmUpSteps; ++step) arena.Step(step);
    // Both baselines are taken after warm-up, which keeps the scene's construction and the early
    // growth of buffers out of the counts.
    arena::bench::AllocationScope own;
    std::uint64_t bulletBefore = BulletAllocations();
    for (auto _ : state) arena.Step(step++);
    const auto steps = static_cast<double>(state.iterations());
    // operator new: the facility's own buffers. Bullet's hook: its internal arrays, which still
    // grow now and then when the crowd forms a larger island than ever before.
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(own.Count()) / steps);
    state.counters["bullet_allocs_per_step"] =
        benchmark::Counter(static_cast<double>(BulletAllocations() - bulletBefore) / steps);
    // RawArena has no events(), so this branch must be discarded at compile time. The divisor is
    // every step taken, 1600 after a 1000-step run, because the event total includes the 600
    // warm-up steps.
    if constexpr (std::is_same_v<Arena, FacilityArena>) {
        state.counters["events_per_step"] =
            benchmark::Counter(static_cast<double>(arena.events()) / static_cast<double>(step));
    }
}

void BM_Facility(benchmark::State& state) {
    RunArena<FacilityArena>(state);
}
void BM_RawBullet(benchmark::State& state) {
    RunArena<RawArena>(state);
}

// One range-10 overlap query and one ray per sphere, as the sensors of N agents would make
// each frame.
void BM_SensorQueries(benchmark::State& state) {
    // The world is not stepped inside the timed loop, so every iteration queries the same settled
    // crowd and the time holds queries alone.
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    FacilityArena arena(scene);
    int step = 0;
    for (; step < kWarmUpSteps; ++step) arena.Step(step);
    std::vector<ph::BodyId> found;
    // Reserved up front, so growth of the result list does not show up as allocations unless a
    // query finds more than 1024 bodies.
    found.reserve(1024);
    std::size_t hits = 0;
    ph::PhysicsWorld& w = arena.world();
    w.Raycast({0, 1, 0}, {1, 0, 0});  // Bullet sizes its ray stack on the first ray
    arena::bench::AllocationScope own;
    std::uint64_t bulletBefore = BulletAllocations();
    for (auto _ : state) {
        for (ph::BodyId id : arena.spheres()) {
            Vector3 p = w.Position(id);
            hits += w.SphereOverlap(p, 10.0f, found, {ph::kDefaultQueryLayers, true, id});
            hits += w.Raycast(p, Target(step) - p, 10.0f, {ph::kDefaultQueryLayers, true, id})
                        .has_value();
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(own.Count() + BulletAllocations() - bulletBefore) /
                           static_cast<double>(state.iterations()));
    // Overlap and ray results of one sphere are counted together: 12 bodies found plus a ray hit
    // add 13.
    state.counters["found_per_query"] =
        benchmark::Counter(static_cast<double>(hits) /
                           static_cast<double>(state.iterations() * arena.spheres().size()));
}

// The facility and plain Bullet run alike, so that their medians compare.
void StepBenchmark(benchmark::internal::Benchmark* b) {
    // PrintRatios walks the same three sizes, so a size added here needs adding there too.
    b->Arg(60)->Arg(120)->Arg(240);
    b->Iterations(kSteps)->Repetitions(5)->ReportAggregatesOnly(true);
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_Facility)->Apply(StepBenchmark);
BENCHMARK(BM_RawBullet)->Apply(StepBenchmark);
// Has no repetitions, hence no median, and takes no part in the ratios.
BENCHMARK(BM_SensorQueries)->Arg(60)->Arg(240)->Iterations(200)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the facility's median time over plain Bullet's per N.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // The run name carries no "_median" suffix, which is why PrintRatios can look it up by
            // the plain benchmark name. Times are in microseconds, as StepBenchmark sets.
            if (r.aggregate_name == "median") medians_[r.run_name.str()] = r.GetAdjustedRealTime();
        }
    }
    void PrintRatios() const {
        for (int n : {60, 120, 240}) {
            char facility[96];
            char raw[96];
            // Rebuilds the library's full name, for example
            // "BM_Facility/60/iterations:1000/repeats:5". The repetition count is written out here
            // and must match the one in StepBenchmark, or the lookup finds nothing.
            std::snprintf(facility, sizeof facility, "BM_Facility/%d/iterations:%d/repeats:5", n,
                          kSteps);
            std::snprintf(raw, sizeof raw, "BM_RawBullet/%d/iterations:%d/repeats:5", n, kSteps);
            auto f = medians_.find(facility);
            auto r = medians_.find(raw);
            // A size left out by a command line filter is skipped without a message.
            if (f == medians_.end() || r == medians_.end()) continue;
            std::printf("N=%d: facility %.1f us, plain Bullet %.1f us per step, ratio %.3f\n", n,
                        f->second, r->second, f->second / r->second);
        }
    }

private:
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Installed before any Bullet object exists, so that every block passed to Free came from
    // CountingAlloc.
    btAlignedAllocSetCustom(&CountingAlloc, &Free);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The medians exist only once the run above has finished.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
