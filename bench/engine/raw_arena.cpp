/*
 * Steps one Bullet world and one Detour crowd as a single workload of steered balls, chasing
 * agents, contact counting and range sensing. Build fills the world, bakes the mesh and places the
 * agents; ready turns true at its very end, and Step relies on that. A body's user index ties the
 * parts together: it selects the same entry in bodies and info, and info leads on to the ball or
 * agent. Step moves the capsules to the crowd's positions, runs the physics, diffs the contacts,
 * steers the balls, lets the agents plan and sense, and updates the crowd last. Stats sums the
 * counters these steps leave behind.
 */
#include "bench/engine/raw_arena.h"

#include <DetourCrowd.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_impl.h"

namespace arena::bench {
namespace {

// The same contact rule as the engine: a pair starts touching once a point is this close.
constexpr btScalar kTouchDistance = 0.001f;
// Agents stop avoiding this many radii from the end of their path, as the engine's do.
constexpr float kCloseRadii = 4.0f;
// A rate per second: Step multiplies it by kFrameDt to get the largest turn in one frame.
constexpr float kAngularSpeed = 360.0f;

// Selects the list that BodyInfo::owner indexes and the shape test in Sense, which skips kStatic.
enum class Kind : std::uint8_t { kStatic, kBall, kAgent };

struct BodyInfo {
    Kind kind = Kind::kStatic;
    int owner = -1;  // ball or agent index
};

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}

// One body pair: the smaller user index sits in the high 32 bits of the key, so bodies 7 and 3
// give (3 << 32) | 7 whichever way round Bullet stores them.
struct TouchingPair {
    std::uint64_t key;
    btScalar closest;
};

// Appends the user index of the collision object behind each leaf the tree walk reports. The out
// pointer must be set before the walk.
struct LeafCollector : btDbvt::ICollide {
    std::vector<int>* out = nullptr;
    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        out->push_back(
            static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
    }
};

// Squared distance from p to the segment a-b, with the projection clamped to the ends. For a =
// (0,-1,0), b = (0,1,0), p = (3,2,0), t is 6 / 4, clamped to 1, so b is closest and the result is
// 9 + 1 = 10. A segment of zero length gives the distance to a.
btScalar SegmentDistance2(const btVector3& p, const btVector3& a, const btVector3& b) {
    btVector3 ab = b - a;
    btScalar len2 = ab.length2();
    btScalar t = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
    return (a + ab * t - p).length2();
}

}  // namespace

struct RawArena::State {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Keeps pointers to the four members above, so they must be declared before it and thus
    // outlive it.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Declared before bodies, which hold raw pointers to these shapes, so that the bodies are
    // destroyed first.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<BodyInfo> info;  // by the body's user index
    std::vector<btRigidBody*> balls;
    // Parallel to agents: capsules[i] is the body of agents[i].
    std::vector<btRigidBody*> capsules;
    std::vector<std::uint64_t> ballContacts;

    NavMesh mesh;
    double bakeMs = 0.0;
    NavCrowdSettings settings;
    dtCrowd* crowd = nullptr;
    // The crowd parameters an agent starts with; near differs from them in the avoidance flag
    // alone.
    dtCrowdAgentParams far{};
    dtCrowdAgentParams near{};  // without avoidance, for the last stretch
    struct Agent {
        int crowdIndex = -1;
        // Until this is set, plannedFor holds no goal and Chase skips its drift test.
        bool planned = false;
        // Which parameter set the crowd now holds for this agent: near if true, far if false.
        bool nearEnd = false;
        Vector3 plannedFor;
        Quaternion facing;
        int nearest = -1;  // body index of the nearest object seen
        int seen = 0;
        // Running totals over the run, whereas nearest and seen describe the last Sense call.
        std::uint64_t detections = 0;
        std::uint64_t reads = 0;
        std::uint64_t nearestFound = 0;
        // The animator, by hand: the walk parameters, which loop plays and its time.
        float speed = 0.0f;
        bool walkWanted = false;
        bool walking = false;
        double loopTime = 0.0;
        std::uint64_t steps = 0;
    };
    std::vector<Agent> agents;
    // The goal that targetRef and target were looked up for, shared by all agents so that one goal
    // costs one mesh query. The huge start value makes the first real goal miss.
    Vector3 snappedFor{1e30f, 0, 0};
    dtPolyRef targetRef = 0;
    Vector3 target;

    std::vector<TouchingPair> previous;
    std::vector<TouchingPair> current;
    std::vector<int> leaves;
    btNodeStack stack;
    struct Seen {
        float distance2;
        int body;
    };
    std::vector<Seen> seen;

    int frame = 0;
    bool ready = false;

    // The bodies leave the world here because they are destroyed before it, and the world would
    // otherwise still hold pointers to them. The crowd is null when the bake failed, which
    // dtFreeCrowd accepts.
    ~State() {
        dtFreeCrowd(crowd);
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }

    // Creates the body without adding it to the world, so that a caller can set its flags first.
    // The index is taken before info grows, which keeps it equal to the body's position in both
    // bodies and info; nothing may be pushed to one of them alone.
    int AddBody(btRigidBody::btRigidBodyConstructionInfo& ci, Vector3 at, BodyInfo what) {
        ci.m_startWorldTransform.setIdentity();
        ci.m_startWorldTransform.setOrigin(ToBt(at));
        ci.m_friction = 0.5f;
        ci.m_restitution = 0.0f;
        bodies.push_back(std::make_unique<btRigidBody>(ci));
        btRigidBody* body = bodies.back().get();
        int index = static_cast<int>(info.size());
        body->setUserIndex(index);
        info.push_back(what);
        return index;
    }

    void AddBox(const ArenaBox& box) {
        shapes.push_back(std::make_unique<btBoxShape>(ToBt(box.halfExtents)));
        // Mass 0 makes the body static in Bullet.
        btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, shapes.back().get());
        AddBody(ci, box.centre, {});
        world.addRigidBody(bodies.back().get());
    }

    // Can return early when the bake, the crowd or an agent's placement fails; ready then stays
    // false.
    void Build(const ArenaLayout& layout) {
        world.setGravity(btVector3(0, -9.81f, 0));
        AddBox(layout.arena.floor);
        for (const ArenaBox& b : layout.arena.boxes) AddBox(b);

        shapes.push_back(std::make_unique<btSphereShape>(kBallRadius));
        btCollisionShape* sphere = shapes.back().get();
        btVector3 inertia;
        sphere->calculateLocalInertia(kBallMass, inertia);
        for (std::size_t i = 0; i < layout.balls.size(); ++i) {
            btRigidBody::btRigidBodyConstructionInfo ci(kBallMass, nullptr, sphere, inertia);
            ci.m_angularDamping = 0.05f;
            AddBody(ci, layout.balls[i], {Kind::kBall, static_cast<int>(i)});
            btRigidBody* body = bodies.back().get();
            // Setting a velocity does not wake a sleeping Bullet body, so a ball that fell asleep
            // would no longer answer to Step's steering.
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body);
            balls.push_back(body);
        }
        ballContacts.assign(balls.size(), 0);

        // The mesh is baked from the same boxes the physics uses, so agents and balls meet the
        // same obstacles.
        NavBakeInput input;
        input.boxes.push_back({layout.arena.floor.centre, layout.arena.floor.halfExtents, {}});
        for (const ArenaBox& b : layout.arena.boxes)
            input.boxes.push_back({b.centre, b.halfExtents, {}});
        NavBakeSettings bake;
        bake.agentRadius = kAgentRadius;
        bake.agentHeight = kAgentHeight;
        auto start = std::chrono::steady_clock::now();
        NavBakeResult baked = NavMesh::Bake(input, bake);
        bakeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
        if (!baked.Ok()) {
            std::fprintf(stderr, "raw arena: %s\n", baked.error.c_str());
            return;
        }
        mesh = baked.mesh;
        const NavMesh::Impl* m = mesh.GetImpl();
        crowd = dtAllocCrowd();
        if (!crowd->init(settings.maxAgents, settings.maxAgentRadius, m->mesh)) return;
        // The crowd plans with the same flags as the nearest-polygon queries, so a polygon those
        // return is also one its paths may use.
        crowd->getEditableFilter(0)->setIncludeFlags(m->filter.getIncludeFlags());
        crowd->getEditableFilter(0)->setExcludeFlags(m->filter.getExcludeFlags());
        const unsigned char presets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i) {
            // Slot 0 is both the template and the first slot overwritten. That works because each
            // pass sets all four changed fields again and the rest keep Detour's defaults.
            dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
            p.velBias = 0.5f;
            p.adaptiveDivs = presets[i][0];
            p.adaptiveRings = presets[i][1];
            p.adaptiveDepth = presets[i][2];
            crowd->setObstacleAvoidanceParams(i, &p);
        }
        far.radius = kAgentRadius;
        far.height = kAgentHeight;
        far.maxAcceleration = 8.0f;
        far.maxSpeed = kAgentSpeed;
        far.collisionQueryRange = kAgentRadius * 12.0f;
        far.pathOptimizationRange = kAgentRadius * 30.0f;
        far.separationWeight = 2.0f;
        far.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                          DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION |
                          DT_CROWD_OBSTACLE_AVOIDANCE;
        far.obstacleAvoidanceType = 2;  // the engine's default, "good"
        // Copied once far is complete; a field set on far below this line would not reach near.
        near = far;
        near.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;

        // Bullet's capsule height leaves out the round caps, hence the two radii taken off: a
        // height of 2 with a radius of 0.5 would need a straight part of 1.
        btCollisionShape* capsule = shapes
                                        .emplace_back(std::make_unique<btCapsuleShape>(
                                            kAgentRadius, kAgentHeight - 2 * kAgentRadius))
                                        .get();
        for (Vector3 p : layout.agents) {
            dtPolyRef ref = 0;
            Vector3 onMesh;
            // Passes the vectors as three consecutive floats. A ref of 0 means no polygon lay
            // within the search extents.
            m->query->findNearestPoly(&p.x, &settings.searchHalfExtents.x, &m->filter, &ref,
                                      &onMesh.x);
            int index = ref ? crowd->addAgent(&onMesh.x, &far) : -1;
            if (index < 0) {
                std::fprintf(stderr, "raw arena: an agent could not be placed\n");
                return;
            }
            Agent a;
            a.crowdIndex = index;
            agents.push_back(a);
            btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, capsule);
            // The capsule's origin is its middle, so it is lifted half a height above the feet on
            // the mesh.
            AddBody(ci, onMesh + Vector3{0, kAgentHeight * 0.5f, 0},
                    {Kind::kAgent, static_cast<int>(agents.size() - 1)});
            btRigidBody* body = bodies.back().get();
            // Kinematic, so Step can place the capsule by hand, and balls that hit it do not push
            // it.
            body->setCollisionFlags(body->getCollisionFlags() |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body);
            capsules.push_back(body);
        }
        // Starting capacities, not limits. Both pair lists get one because FindContacts swaps
        // them.
        previous.reserve(1024);
        current.reserve(1024);
        leaves.reserve(512);
        seen.reserve(512);
        stack.reserve(256);
        ready = true;
    }

    Vector3 Feet(const Agent& a) const {
        const float* p = crowd->getAgent(a.crowdIndex)->npos;
        return {p[0], p[1], p[2]};
    }

    // Counts contacts that begin, by comparing this step's pairs with the last step's. Call it
    // once after each physics step.
    void FindContacts() {
        current.clear();
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int n = m->getNumContacts();
            // Bullet keeps manifolds for pairs whose bounds overlap without any contact point.
            if (n == 0) continue;
            auto a = static_cast<std::uint32_t>(m->getBody0()->getUserIndex());
            auto b = static_cast<std::uint32_t>(m->getBody1()->getUserIndex());
            if (a > b) std::swap(a, b);
            btScalar closest = BT_LARGE_FLOAT;
            for (int p = 0; p < n; ++p)
                closest = std::min(closest, m->getContactPoint(p).getDistance());
            current.push_back({(std::uint64_t{a} << 32) | b, closest});
        }
        std::sort(current.begin(), current.end(),
                  [](const TouchingPair& x, const TouchingPair& y) { return x.key < y.key; });
        // Walk both sorted lists: a pair new this step begins once it really touches.
        std::size_t p = 0;
        // Compacts the list in place; kept never passes c, so no unread entry is overwritten.
        std::size_t kept = 0;
        for (std::size_t c = 0; c < current.size(); ++c) {
            while (p < previous.size() && previous[p].key < current[c].key) ++p;
            bool wasTouching = p < previous.size() && previous[p].key == current[c].key;
            if (!wasTouching) {
                // A new pair that is not close enough is also dropped from the list, so the next
                // step treats it as new again. At distances 0.005, 0.0005 and 0.01 in turn it is
                // dropped, counted, then kept without a second count, since a known pair needs
                // just a contact point to stay.
                if (current[c].closest > kTouchDistance) continue;
                // Both halves of the key are checked, so two balls meeting add one to each ball's
                // count.
                for (std::uint32_t side : {static_cast<std::uint32_t>(current[c].key >> 32),
                                           static_cast<std::uint32_t>(current[c].key)}) {
                    const BodyInfo& who = info[side];
                    if (who.kind == Kind::kBall)
                        ++ballContacts[static_cast<std::size_t>(who.owner)];
                }
            }
            current[kept++] = current[c];
        }
        current.resize(kept);
        // Swapping keeps both buffers' capacity; the stale content of current is cleared on the
        // next call.
        std::swap(previous, current);
    }

    // Finds the balls and other agents whose shapes reach into a sphere of kSensorRange round the
    // agent's feet: a box query gathers candidates, then an exact test sorts them out. It runs
    // before the crowd moves, so feet and capsules still agree.
    void Sense(Agent& a, int self) {
        Vector3 origin = Feet(a);
        btVector3 c = ToBt(origin);
        btVector3 extent(kSensorRange, kSensorRange, kSensorRange);
        btDbvtVolume box = btDbvtVolume::FromMM(c - extent, c + extent);
        LeafCollector collect;
        collect.out = &leaves;
        leaves.clear();
        // The broadphase keeps recently moved and settled objects in separate trees, so both are
        // searched.
        for (const btDbvt& tree : broadphase.m_sets)
            tree.collideTVNoStackAlloc(tree.m_root, box, stack, collect);
        seen.clear();
        for (int index : leaves) {
            const BodyInfo& who = info[static_cast<std::size_t>(index)];
            if (who.kind == Kind::kStatic || index == self) continue;
            const btTransform& t = bodies[static_cast<std::size_t>(index)]->getWorldTransform();
            // The sensor's centre in the body's own space, where the capsule's axis lies along y.
            btVector3 local = t.invXform(c);
            Vector3 position;
            if (who.kind == Kind::kBall) {
                btScalar reach = kSensorRange + kBallRadius;
                if (local.length2() > reach * reach) continue;
                const btVector3& o = t.getOrigin();
                position = {o.x(), o.y(), o.z()};
            } else {
                // Half the length of the segment between the centres of the capsule's two caps.
                btScalar h = kAgentHeight * 0.5f - kAgentRadius;
                btScalar reach = kSensorRange + kAgentRadius;
                if (SegmentDistance2(local, btVector3(0, -h, 0), btVector3(0, h, 0)) >
                    reach * reach)
                    continue;
                // Agents are ranked by the distance from feet to feet, not to the capsule's
                // middle.
                position = Feet(agents[static_cast<std::size_t>(who.owner)]);
            }
            seen.push_back({(position - origin).SqrMagnitude(), index});
        }
        std::sort(seen.begin(), seen.end(),
                  [](const Seen& x, const Seen& y) { return x.distance2 < y.distance2; });
        a.seen = static_cast<int>(seen.size());
        a.nearest = seen.empty() ? -1 : seen.front().body;
        a.detections += static_cast<std::uint64_t>(a.seen);
        ++a.reads;
        if (a.nearest >= 0) ++a.nearestFound;
    }

    // The engine's re-planning rule: a new request only once the target moved enough.
    void Chase(Agent& a, Vector3 goal) {
        const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex);
        Vector3 pos{ag->npos[0], ag->npos[1], ag->npos[2]};
        if (a.planned) {
            float drift = Distance(goal, a.plannedFor);
            float reach = Distance(pos, a.plannedFor);
            // The allowed drift grows with the distance to the planned goal. With a
            // retargetDistance of 1 and a fraction of 0.1, an agent 30 away would accept a drift
            // of 3, and one 5 away a drift of 1.
            if (drift <= std::max(settings.retargetDistance, settings.retargetFraction * reach)) {
                return;
            }
        }
        if (!(goal == snappedFor)) {
            snappedFor = goal;
            const NavMesh::Impl* m = mesh.GetImpl();
            m->query->findNearestPoly(&goal.x, &settings.searchHalfExtents.x, &m->filter,
                                      &targetRef, &target.x);
        }
        // With no polygon near the goal the agent keeps its old plan, and the lookup is not
        // repeated until the goal changes.
        if (!targetRef) return;
        crowd->requestMoveTarget(a.crowdIndex, targetRef, &target.x);
        a.planned = true;
        // Stores the goal itself, not the point snapped to the mesh, since the drift test compares
        // goals.
        a.plannedFor = goal;
    }

    // Reads the walk speed for the animation, as the engine side's logic does before the
    // crowd moves.
    void SetWalk(Agent& a) {
        const float* v = crowd->getAgent(a.crowdIndex)->vel;
        // Height is left out, so climbing a slope adds nothing to the walk speed.
        a.speed = std::sqrt(v[0] * v[0] + v[2] * v[2]);
        a.walkWanted = a.speed > kWalkAbove;
    }

    // Switches loops on the walk flag, then advances, counting the steps passed in the walk
    // loop.
    static void Animate(Agent& a) {
        if (a.walkWanted != a.walking) {
            a.walking = a.walkWanted;
            a.loopTime = 0.0;
        }
        double from = a.loopTime;
        double to = from + kFrameDt;
        a.loopTime = to;
        if (!a.walking) return;
        for (float at : kStepTimes) {
            // Counts how often the step time falls in the span after from, up to and including to,
            // so neighbouring frames never count one twice. With a loop of 1 and a step at 0.25,
            // going from 1.24 to 1.26 gives floor(1.01) - floor(0.99) = 1.
            a.steps += static_cast<std::uint64_t>(std::floor((to - at) / kWalkLoop) -
                                                  std::floor((from - at) / kWalkLoop));
        }
    }

    // No avoidance near the end of the path, as the engine does.
    void NearEnd(Agent& a) {
        const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex);
        // Without a valid target the corners describe no current path, so the parameters stay as
        // they are.
        if (!a.planned || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
        Vector3 from{ag->npos[0], ag->npos[1], ag->npos[2]};
        float remaining = 0.0f;
        for (int c = 0; c < ag->ncorners; ++c) {
            Vector3 corner{ag->cornerVerts[c * 3], ag->cornerVerts[c * 3 + 1],
                           ag->cornerVerts[c * 3 + 2]};
            remaining += Distance(from, corner);
            from = corner;
        }
        // The crowd keeps just the first few corners. If the last one is not the path's end, the
        // rest is taken as a straight line to the target, which can be shorter than the real way.
        if (ag->ncorners > 0 && !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            const float* end = ag->corridor.getTarget();
            remaining += Distance(from, {end[0], end[1], end[2]});
        }
        bool close = remaining < kAgentRadius * kCloseRadii;
        // The parameters are sent to the crowd on a change, not each frame.
        if (close != a.nearEnd) {
            a.nearEnd = close;
            crowd->updateAgentParameters(a.crowdIndex, close ? &near : &far);
        }
    }

    // The order matters: planning, walk speed and sensing all read the crowd as the last update
    // left it, and the crowd moves after them.
    void Step() {
        ++frame;
        float t = static_cast<float>(frame) * kFrameDt;
        // The capsules follow where the crowd left the agents last frame.
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const Agent& a = agents[i];
            Vector3 p = Feet(a) + Vector3{0, kAgentHeight * 0.5f, 0};
            const Quaternion& q = a.facing;
            capsules[i]->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(p)));
        }
        // With 0 substeps Bullet takes exactly one step of the given length, without accumulating
        // or interpolating time.
        world.stepSimulation(kFrameDt, 0, kFrameDt);
        FindContacts();

        for (std::size_t i = 0; i < balls.size(); ++i) {
            btRigidBody* b = balls[i];
            const btVector3& p = b->getWorldTransform().getOrigin();
            const btVector3& v = b->getLinearVelocity();
            Vector3 s = SteerToward({p.x(), p.y(), p.z()}, {v.x(), v.y(), v.z()},
                                    OrbitPoint(static_cast<int>(i), t));
            // Set after the physics step, so it takes effect in the next one.
            b->setLinearVelocity(ToBt(s));
        }
        Vector3 goal = BenchmarkTarget(t);
        for (std::size_t i = 0; i < agents.size(); ++i) {
            Agent& a = agents[i];
            Chase(a, goal);
            SetWalk(a);
            NearEnd(a);
            Sense(a, capsules[i]->getUserIndex());
        }
        crowd->update(kFrameDt, nullptr);
        for (Agent& a : agents) {
            const float* v = crowd->getAgent(a.crowdIndex)->vel;
            Vector3 flat{v[0], 0.0f, v[2]};
            // The limit is on the squared speed, so below 0.01 the agent keeps its facing, as
            // there is no clear direction to turn to.
            if (flat.SqrMagnitude() > 1e-4f) {
                a.facing = RotateTowards(a.facing, Quaternion::LookRotation(flat),
                                         kAngularSpeed * kFrameDt);
            }
            // Uses the walk flag SetWalk took before the crowd update, not the new velocity.
            Animate(a);
        }
    }
};

// A failed build does not throw; check Ready before the first Step.
RawArena::RawArena(int count) : state_(std::make_unique<State>()) {
    state_->Build(MakeLayout(count));
}

// Defined here because destroying the unique_ptr needs the complete State.
RawArena::~RawArena() = default;

bool RawArena::Ready() const {
    return state_->ready;
}

void RawArena::Step() {
    state_->Step();
}

double RawArena::BakeMilliseconds() const {
    return state_->bakeMs;
}

ArenaStats RawArena::Stats() const {
    const State& s = *state_;
    ArenaStats stats;
    for (std::uint64_t c : s.ballContacts) stats.contactsBegun += c;
    // The same frame time as the last Step, so distances are measured to the goal the agents were
    // just chasing.
    Vector3 target = BenchmarkTarget(static_cast<float>(s.frame) * kFrameDt);
    float distance = 0.0f;
    for (const State::Agent& a : s.agents) {
        stats.detections += a.detections;
        stats.sensorFrames += a.reads;
        stats.nearestFound += a.nearestFound;
        stats.steps += a.steps;
        distance += Distance(s.Feet(a), target);
    }
    // Without agents the mean keeps its default, which avoids dividing by zero.
    if (!s.agents.empty()) stats.meanAgentDistance = distance / static_cast<float>(s.agents.size());
    return stats;
}

}  // namespace arena::bench
