/*
 * Runs the benchmark workload on the engine's own systems and components. The constructor
 * registers the templates and the scene that uses them, loads that scene, and marks the arena
 * ready only once a navmesh exists and the expected number of agents is on it. Each step then
 * advances the world by one fixed frame, in which spheres steer and agents chase. Those components
 * keep running counters, which are summed across the world on request.
 */
#include "bench/engine/engine_arena.h"

#include <cstdio>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/sensors/range_sensor.h"

namespace arena::bench {
namespace {

const char* const kBallTag = "Ball";
const char* const kAgentTag = "Agent";

// Steers its sphere toward its orbit point every frame and counts the collisions it hears.
class OrbitSteering final : public Component {
public:
    int index = 0;
    std::uint64_t contacts = 0;

protected:
    void OnCreate() override { body_ = GetComponent<Rigidbody>(); }
    void OnFrame() override {
        Rigidbody* body = body_.Get();
        if (!body) return;
        float t = static_cast<float>(GetWorld().GetTime().time);
        body->SetVelocity(SteerToward(Object().Position(), body->Velocity(), OrbitPoint(index, t)));
    }
    void OnCollisionEnter(const Collision&) override { ++contacts; }

private:
    Ref<Rigidbody> body_;
};

// Chases the benchmark target, keeps track of what its sensor sees and tells its animator how
// fast it walks.
class ChaseLogic final : public Component {
public:
    std::uint64_t detections = 0;
    std::uint64_t reads = 0;
    std::uint64_t nearestFound = 0;
    std::uint64_t steps = 0;

    void Step(int) { ++steps; }

protected:
    // Finds its siblings once, so they must be on the object by the time this runs; the template
    // adds this component last.
    void OnCreate() override {
        agent_ = GetComponent<NavAgent>();
        sensor_ = GetComponent<RangeSensor>();
        animator_ = GetComponent<Animator>();
        if (Animator* animator = animator_.Get())
            animator->BindEvent("Step", this, &ChaseLogic::Step);
    }
    void OnFrame() override {
        NavAgent* agent = agent_.Get();
        RangeSensor* sensor = sensor_.Get();
        Animator* animator = animator_.Get();
        // A frame with any of the three gone is skipped whole, so reads counts just the frames in
        // which the sensor was queried.
        if (!agent || !sensor || !animator) return;
        agent->SetDestination(BenchmarkTarget(static_cast<float>(GetWorld().GetTime().time)));
        Vector3 v = agent->Velocity();
        // Height changes don't count as walking, so only x and z enter: a velocity of (3, 1, 4)
        // gives 5, above kWalkAbove, and switches to the walk loop.
        float speed = Vector3{v.x, 0.0f, v.z}.Magnitude();
        animator->SetFloat("Speed", speed);
        animator->SetBool("Walking", speed > kWalkAbove);
        const std::vector<SceneObject*>& seen = sensor->DetectedByDistance();
        seenCount_ = static_cast<int>(seen.size());
        nearest_ = seen.empty() ? nullptr : seen.front();
        detections += static_cast<std::uint64_t>(seenCount_);
        ++reads;
        if (nearest_) ++nearestFound;
    }

private:
    Ref<NavAgent> agent_;
    Ref<RangeSensor> sensor_;
    Ref<Animator> animator_;
    Ref<SceneObject> nearest_;
    int seenCount_ = 0;
};

void AddBox(World& world, const char* name, const ArenaBox& box) {
    SceneObject& o = world.CreateObject(name);
    o.SetPosition(box.centre);
    // The collider takes full side lengths: a half height of 1 becomes a box 2 m tall.
    o.AddComponent<BoxCollider>().size = box.halfExtents * 2.0f;
}

// Two looping states switched by the Walking flag alone. Steps at 0.2 and 0.6 s of a 0.8 s loop
// fall 0.4 s apart, across the wrap too, so steady walking gives 2.5 events a second.
std::shared_ptr<const AnimatorController> WalkController() {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("Speed");
    c->AddBool("Walking");
    c->AddState("Idle", kIdleLoop, true);
    c->AddState("Walk", kWalkLoop, true)
        .Event(kStepTimes[0], "Step", 0)
        .Event(kStepTimes[1], "Step", 1);
    c->AddTransition("Idle", "Walk").WhenBool("Walking", true);
    c->AddTransition("Walk", "Idle").WhenBool("Walking", false);
    return c;
}

NavBakeSettings BakeSettings() {
    NavBakeSettings s;
    s.agentRadius = kAgentRadius;
    s.agentHeight = kAgentHeight;
    return s;
}

}  // namespace

EngineArena::EngineArena(int count) : world_(std::make_unique<World>(1)) {
    World& world = *world_;
    world.AddSystem<physics::PhysicsSystem>();
    world.AddSystem<NavSystem>(BakeSettings());
    world.AddSystem<AnimationSystem>();

    world.RegisterTemplate("Ball", [](SceneObject& o) {
        o.SetTag(kBallTag);
        o.AddComponent<SphereCollider>().radius = kBallRadius;
        auto& body = o.AddComponent<Rigidbody>();
        body.mass = kBallMass;
        body.neverSleep = true;
        o.AddComponent<OrbitSteering>();
    });
    world.RegisterTemplate("Chaser", [controller = WalkController()](SceneObject& o) {
        o.SetTag(kAgentTag);
        auto& agent = o.AddComponent<NavAgent>();
        agent.radius = kAgentRadius;
        agent.height = kAgentHeight;
        agent.speed = kAgentSpeed;
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.radius = kAgentRadius;
        capsule.height = kAgentHeight;
        // The object's position is at the feet, so the capsule's centre sits half its height up,
        // at 0.9 m.
        capsule.center = {0.0f, kAgentHeight * 0.5f, 0.0f};
        // Kinematic: the crowd moves the agent and the body follows, pushing spheres aside.
        o.AddComponent<Rigidbody>().isKinematic = true;
        auto& sensor = o.AddComponent<RangeSensor>();
        sensor.range = kSensorRange;
        sensor.detectTags = {kBallTag, kAgentTag};
        o.AddComponent<Animator>(controller);
        o.AddComponent<ChaseLogic>();
    });

    ArenaLayout layout = MakeLayout(count);
    // Captures a copy of the layout, so the scene does not depend on the constructor's local
    // variable.
    world.RegisterScene("Arena", [layout](World& w) {
        AddBox(w, "Floor", layout.arena.floor);
        for (const ArenaBox& b : layout.arena.boxes) AddBox(w, "Box", b);
        for (std::size_t i = 0; i < layout.balls.size(); ++i) {
            SceneObject* ball = w.Instantiate("Ball", layout.balls[i]);
            // The index picks the sphere's orbit: sphere 31 gets radius 10 + 1 = 11 and its own
            // starting angle. Until set here it is 0 for each one.
            ball->GetComponent<OrbitSteering>()->index = static_cast<int>(i);
        }
        for (Vector3 p : layout.agents) w.Instantiate("Chaser", p);
    });

    if (!world.LoadSceneNow("Arena") || !Nav().Mesh()) {
        std::fprintf(stderr, "engine arena: the scene did not load or bake\n");
        return;
    }
    // Without a crowd the count is 0, so a run that asked for agents stops here with ready_ still
    // false instead of being timed with agents missing.
    int onMesh = Nav().Crowd() ? Nav().Crowd()->AgentCount() : 0;
    if (onMesh != count) {
        std::fprintf(stderr, "engine arena: %d of %d agents on the mesh\n", onMesh, count);
        return;
    }
    ready_ = true;
}

// Defined here, where World is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
EngineArena::~EngineArena() = default;

NavSystem& EngineArena::Nav() {
    return *world_->GetSystem<NavSystem>();
}

void EngineArena::Step() {
    world_->Step(kFrameDt);
}

// Counters run from the first frame, so figures for a stretch are the difference of two calls. The
// distance is a mean at this moment: agents 4 and 6 m away give 5, and no agents give 0.
ArenaStats EngineArena::Stats() const {
    ArenaStats stats;
    std::vector<OrbitSteering*> balls;
    world_->FindObjectsOfType(balls);
    for (OrbitSteering* b : balls) stats.contactsBegun += b->contacts;
    std::vector<ChaseLogic*> chasers;
    world_->FindObjectsOfType(chasers);
    Vector3 target = BenchmarkTarget(static_cast<float>(world_->GetTime().time));
    float distance = 0.0f;
    for (ChaseLogic* c : chasers) {
        stats.detections += c->detections;
        stats.sensorFrames += c->reads;
        stats.nearestFound += c->nearestFound;
        stats.steps += c->steps;
        distance += Distance(c->Object().Position(), target);
    }
    if (!chasers.empty()) stats.meanAgentDistance = distance / static_cast<float>(chasers.size());
    return stats;
}

}  // namespace arena::bench
