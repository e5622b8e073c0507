/*
 * Moves agents over a NavMesh with a Detour crowd, adding stable ids, shared destination snapping,
 * limited replanning and a stopping distance. Calls between frames change an agent's slot and
 * often request a path at once. Update then replans for targets that drifted, starts braking,
 * steps the crowd and reads back which paths succeeded. A disabled agent keeps its slot and a
 * frozen position but leaves the Detour crowd.
 */
#include "platform/nav/nav_crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/nav/nav_mesh_impl.h"

namespace arena {
namespace {

// A destination step smaller than this is treated as the target standing still.
constexpr float kStillStep = 0.01f;
// How near the end of its path an agent with no stopping distance counts as arrived.
constexpr float kArriveSlack = 0.05f;
// Near the end of its path an agent stops avoiding: the avoidance treats the mesh edge as a
// wall to keep a radius from, so a destination by a wall would only be crept up to.
constexpr float kCloseRadii = 4.0f;

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vector3 FromDetour(const float* p) {
    return {p[0], p[1], p[2]};
}

// NaN and infinity fail the finite test. The radius is capped because the crowd is initialised for
// agents up to maxRadius, and the range test on avoidance keeps the preset index in ToDetourParams
// within bounds.
bool ValidParams(const NavAgentParams& p, float maxRadius) {
    auto ok = [](float v) { return std::isfinite(v) && v >= 0.0f; };
    return ok(p.radius) && p.radius > 0.0f && p.radius <= maxRadius && ok(p.height) &&
           p.height > 0.0f && ok(p.maxSpeed) && ok(p.maxAcceleration) && ok(p.stoppingDistance) &&
           p.avoidance >= NavAvoidance::kNone && p.avoidance <= NavAvoidance::kHigh;
}

// The ranges scale with the agent: a radius of 0.5 looks 6 units ahead for collisions and 15 for
// path shortcuts. With kNone the avoidance flag stays off and no preset is chosen; the other
// levels are shifted down by one to index the presets below.
dtCrowdAgentParams ToDetourParams(const NavAgentParams& p) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.maxAcceleration;
    d.maxSpeed = p.maxSpeed;
    d.collisionQueryRange = p.radius * 12.0f;
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = 2.0f;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_SEPARATION;
    if (p.avoidance != NavAvoidance::kNone) {
        d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        d.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(p.avoidance) - 1);
    }
    // Filter 0 is the one the NavCrowd constructor sets to the mesh's own flags.
    d.queryFilterType = 0;
    return d;
}

// Sampling presets for kLow..kHigh, from cheap to thorough.
void SetAvoidancePresets(dtCrowd& crowd) {
    struct Preset {
        float velBias;
        unsigned char divs, rings, depth;
    };
    const Preset presets[4] = {{0.5f, 5, 2, 1}, {0.5f, 5, 2, 2}, {0.5f, 7, 2, 3}, {0.5f, 7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        // Starting from a copy keeps Detour's defaults for the fields not listed here. After the
        // first pass entry 0 holds the first preset, which makes no difference because the same
        // four fields are overwritten each time.
        dtObstacleAvoidanceParams params = *crowd.getObstacleAvoidanceParams(0);
        params.velBias = presets[i].velBias;
        params.adaptiveDivs = presets[i].divs;
        params.adaptiveRings = presets[i].rings;
        params.adaptiveDepth = presets[i].depth;
        crowd.setObstacleAvoidanceParams(i, &params);
    }
}

struct CrowdFree {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

}  // namespace

struct NavCrowd::Impl {
    // State of one agent. The slots are allocated once in the constructor, so references to them
    // stay valid while the crowd exists.
    struct Slot {
        // Generation 0 is reserved for the null id, so counting starts at 1.
        std::uint32_t generation = 1;
        bool alive = false;
        bool enabled = true;
        // Index in the Detour crowd, or -1 while the agent is disabled. It changes when the agent
        // leaves and re-enters, which is why callers get a slot id instead.
        int crowdIndex = -1;
        NavAgentParams params;
        Vector3 frozenPosition;  // where a disabled agent stands

        bool hasDestination = false;
        Vector3 destination;
        // Seconds since the destination last jumped by more than kStillStep. Update waits for this
        // to reach retargetInterval before it replans for a small drift.
        float sinceDestinationMoved = 0.0f;
        bool planned = false;  // a move request was made for the current destination
        // The destination as the caller gave it, before snapping, so it can be compared directly
        // with a new one.
        Vector3 plannedFor;
        bool pending = false;  // that request has not produced a path yet
        bool failed = false;   // no mesh near the destination, or no path at all
        bool holding = false;  // braking within the stopping distance
        bool arrived = false;
        bool avoidanceOff = false;
    };

    // Declared before the crowd, so the crowd, which points into this mesh, is destroyed first.
    NavMesh mesh;
    NavMesh::Impl* meshImpl = nullptr;
    NavCrowdSettings settings;
    std::unique_ptr<dtCrowd, CrowdFree> crowd;
    std::vector<Slot> slots;
    // Used as a stack: the slot freed last is handed out next.
    std::vector<std::uint32_t> freeSlots;
    int count = 0;

    // All agents often chase the same point: snap it to the mesh once.
    bool snapCached = false;
    Vector3 snapIn;
    int snapIsland = -1;
    dtPolyRef snapRef = 0;
    Vector3 snapOut;

    // An id matches if its slot is in use and the generation is the same, so an id kept after
    // RemoveAgent is refused even when the slot has a new agent.
    Slot* Find(NavAgentId id) {
        if (id.generation == 0 || id.index >= slots.size()) return nullptr;
        Slot& s = slots[id.index];
        return s.alive && s.generation == id.generation ? &s : nullptr;
    }
    const Slot* Find(NavAgentId id) const { return const_cast<Impl*>(this)->Find(id); }

    const dtCrowdAgent* Agent(const Slot& s) const {
        return s.crowdIndex >= 0 ? crowd->getAgent(s.crowdIndex) : nullptr;
    }

    // Detour reports success even when no polygon lies inside the search box, so the reference has
    // to be checked as well.
    bool Snap(Vector3 point, Vector3 extents, dtPolyRef& ref, Vector3& out) const {
        ref = 0;
        dtStatus status = meshImpl->query->findNearestPoly(ToDetour(point), ToDetour(extents),
                                                           &meshImpl->filter, &ref, ToDetour(out));
        return dtStatusSucceed(status) && ref != 0;
    }

    // The reachable point nearest to `point` for an agent on `island`.
    bool SnapDestination(Vector3 point, int island, dtPolyRef& ref, Vector3& out) {
        // A failed search is cached too: its reference is 0, and the same question then gets false
        // without another search. The island is part of the key because agents on different
        // islands need different points.
        if (snapCached && point == snapIn && island == snapIsland) {
            ref = snapRef;
            out = snapOut;
            return ref != 0;
        }
        // The nearest polygon may belong to an island the agent cannot walk to, such as a roof
        // above it. The search is then repeated on the agent's own island.
        if (!Snap(point, settings.searchHalfExtents, ref, out) ||
            meshImpl->IslandOf(ref) != island) {
            meshImpl->NearestOnIsland(point, island, ref, out);
        }
        snapCached = true;
        snapIn = point;
        snapIsland = island;
        snapRef = ref;
        snapOut = out;
        return ref != 0;
    }

    Vector3 PositionOf(const Slot& s) const {
        const dtCrowdAgent* ag = Agent(s);
        return ag ? FromDetour(ag->npos) : s.frozenPosition;
    }

    // Asks Detour for a path to the current destination. The slot must be in the crowd, as its
    // agent is read without a check. It counts as planned even if this fails, so Update does not
    // repeat a hopeless request every frame but waits for the destination to move.
    void Request(Slot& s) {
        s.planned = true;
        s.plannedFor = s.destination;
        s.holding = false;
        s.arrived = false;
        dtPolyRef ref;
        Vector3 target;
        // The first polygon of the corridor is the one the agent stands on.
        int island = meshImpl->IslandOf(crowd->getAgent(s.crowdIndex)->corridor.getFirstPoly());
        if (!SnapDestination(s.destination, island, ref, target)) {
            // Drops the old target, or the agent would go on walking to a place it is no longer
            // meant to reach.
            crowd->resetMoveTarget(s.crowdIndex);
            s.pending = false;
            s.failed = true;
            return;
        }
        // This just queues the request. The path is worked out during later crowd updates, so the
        // agent stays pending until Update sees the outcome.
        s.pending = crowd->requestMoveTarget(s.crowdIndex, ref, ToDetour(target));
        s.failed = !s.pending;
    }

    // Applying avoidanceOff here lets SetParams pass new values to Detour without turning
    // avoidance back on near the goal.
    dtCrowdAgentParams DetourParams(const Slot& s) const {
        dtCrowdAgentParams p = ToDetourParams(s.params);
        if (s.avoidanceOff) p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
        return p;
    }

    // Puts a slot's agent into the Detour crowd; false when the crowd refuses it.
    bool Enter(Slot& s, Vector3 onMesh) {
        // The new agent starts with avoidance on; Update turns it off again if the goal is close.
        s.avoidanceOff = false;
        dtCrowdAgentParams p = DetourParams(s);
        int index = crowd->addAgent(ToDetour(onMesh), &p);
        if (index < 0) return false;
        s.crowdIndex = index;
        return true;
    }

    void Leave(Slot& s) {
        if (s.crowdIndex >= 0) crowd->removeAgent(s.crowdIndex);
        s.crowdIndex = -1;
    }

    // Measures along the path where one is known and in a straight line otherwise. Without a
    // usable path it measures to the destination itself, and with one to the end of the corridor,
    // which may be another point after snapping.
    float Remaining(const Slot& s) const {
        if (!s.hasDestination) return 0.0f;
        const dtCrowdAgent* ag = Agent(s);
        Vector3 pos = PositionOf(s);
        if (!ag || s.pending || s.failed || !s.planned) return Distance(pos, s.destination);
        Vector3 end = FromDetour(ag->corridor.getTarget());
        // While the agent is holding, Detour steers it by velocity and no longer refreshes the
        // corners, so they would be out of date.
        if (s.holding || ag->ncorners == 0) return Distance(pos, end);
        float length = 0.0f;
        Vector3 from = pos;
        // Adds up the legs from corner to corner: from (0,0,0) over (3,0,0) to (3,0,4) is 3 + 4 =
        // 7.
        for (int i = 0; i < ag->ncorners; ++i) {
            Vector3 corner = FromDetour(&ag->cornerVerts[i * 3]);
            length += Distance(from, corner);
            from = corner;
        }
        // Detour gives just the next few corners. If the last is not the end of the path, the rest
        // is taken as a straight line, so the result can be too short on a long winding route.
        if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            length += Distance(from, end);
        }
        return length;
    }
};

NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.mesh = mesh;
    m.meshImpl = mesh.GetImpl();
    m.settings = settings;
    // With no mesh or unusable settings the crowd stays null. IsValid is then false, and the
    // public methods return early with empty results.
    bool settingsOk = settings.maxAgents > 0 && settings.maxAgents <= 65536 &&
                      std::isfinite(settings.maxAgentRadius) && settings.maxAgentRadius > 0.0f &&
                      Finite(settings.searchHalfExtents) && settings.searchHalfExtents.x > 0.0f &&
                      settings.searchHalfExtents.y > 0.0f && settings.searchHalfExtents.z > 0.0f;
    if (!m.meshImpl || !settingsOk) return;
    m.crowd.reset(dtAllocCrowd());
    if (!m.crowd || !m.crowd->init(settings.maxAgents, settings.maxAgentRadius, m.meshImpl->mesh)) {
        m.crowd.reset();
        return;
    }
    // Agents walk with this filter while snapping uses the mesh's. If the two differed, a
    // destination could be snapped onto a polygon no path may enter.
    m.crowd->getEditableFilter(0)->setIncludeFlags(m.meshImpl->filter.getIncludeFlags());
    m.crowd->getEditableFilter(0)->setExcludeFlags(m.meshImpl->filter.getExcludeFlags());
    SetAvoidancePresets(*m.crowd);
    m.slots.resize(static_cast<std::size_t>(settings.maxAgents));
    m.freeSlots.reserve(m.slots.size());
    // Filled backwards so that slot 0 is on top and is handed out first.
    for (std::size_t i = m.slots.size(); i-- > 0;) {
        m.freeSlots.push_back(static_cast<std::uint32_t>(i));
    }
}

NavCrowd::~NavCrowd() = default;
NavCrowd::NavCrowd(NavCrowd&&) noexcept = default;
NavCrowd& NavCrowd::operator=(NavCrowd&&) noexcept = default;

// A moved-from crowd has no impl_, so that has to be tested before the Detour crowd.
bool NavCrowd::IsValid() const {
    return impl_ && impl_->crowd;
}

NavAgentId NavCrowd::AddAgent(Vector3 position, const NavAgentParams& params, NavAddError* error) {
    auto fail = [&](NavAddError e) {
        if (error) *error = e;
        return NavAgentId{};
    };
    if (!IsValid()) return fail(NavAddError::kNoMesh);
    Impl& m = *impl_;
    if (!ValidParams(params, m.settings.maxAgentRadius)) return fail(NavAddError::kBadParams);
    if (!Finite(position)) return fail(NavAddError::kOffMesh);
    if (m.freeSlots.empty()) return fail(NavAddError::kCrowdFull);
    dtPolyRef ref;
    Vector3 onMesh;
    if (!m.Snap(position, m.settings.searchHalfExtents, ref, onMesh)) {
        return fail(NavAddError::kOffMesh);
    }
    // The slot is just looked at here and leaves the free list after Enter succeeds, so a refusal
    // needs no undoing.
    std::uint32_t index = m.freeSlots.back();
    Impl::Slot& s = m.slots[index];
    std::uint32_t generation = s.generation;
    // Clears what the slot's last agent left behind. The generation is carried over, since going
    // back to 1 could make old ids match again.
    s = Impl::Slot{};
    s.generation = generation;
    s.params = params;
    if (!m.Enter(s, onMesh)) return fail(NavAddError::kCrowdFull);
    m.freeSlots.pop_back();
    s.alive = true;
    ++m.count;
    if (error) *error = NavAddError::kNone;
    return {index, generation};
}

void NavCrowd::RemoveAgent(NavAgentId id) {
    if (!IsValid()) return;
    Impl::Slot* s = impl_->Find(id);
    if (!s) return;
    impl_->Leave(*s);
    s->alive = false;
    // Raising the generation makes existing ids for this slot stale. When the counter wraps it
    // skips 0, which Find takes for the null id.
    if (++s->generation == 0) s->generation = 1;
    impl_->freeSlots.push_back(id.index);
    --impl_->count;
}

bool NavCrowd::Contains(NavAgentId id) const {
    return IsValid() && impl_->Find(id) != nullptr;
}

int NavCrowd::AgentCount() const {
    return impl_ ? impl_->count : 0;
}

// On false the old parameters stay in force. For a disabled agent the new ones are just stored,
// and Enter passes them to Detour when it is enabled.
bool NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params) {
    if (!IsValid()) return false;
    Impl::Slot* s = impl_->Find(id);
    if (!s || !ValidParams(params, impl_->settings.maxAgentRadius)) return false;
    s->params = params;
    if (s->crowdIndex >= 0) {
        dtCrowdAgentParams p = impl_->DetourParams(*s);
        impl_->crowd->updateAgentParameters(s->crowdIndex, &p);
        // The braking point depends on the stopping distance: plan the approach again.
        if (s->holding) impl_->Request(*s);
    }
    return true;
}

void NavCrowd::SetDestination(NavAgentId id, Vector3 destination) {
    if (!IsValid() || !Finite(destination)) return;
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    if (!s) return;
    // Callers may send the same destination every frame; an exact repeat changes nothing and
    // leaves the timer running.
    if (s->hasDestination && destination == s->destination) return;
    if (!s->hasDestination || Distance(destination, s->destination) > kStillStep) {
        s->sinceDestinationMoved = 0.0f;
    }
    bool fresh = !s->hasDestination || !s->planned;
    s->hasDestination = true;
    s->destination = destination;
    if (s->crowdIndex < 0) {
        s->planned = false;  // planned on enabling
        return;
    }
    if (!fresh) {
        float drift = Distance(destination, s->plannedFor);
        float reach = Distance(m.PositionOf(*s), s->plannedFor);
        // A far target may drift further before a new path is worth its cost. With
        // retargetDistance 0.5 and retargetFraction 0.1, an agent 20 units away ignores a drift of
        // up to 2, and one 3 units away up to 0.5. Update catches up on ignored drift once the
        // target stands still.
        if (drift <= std::max(m.settings.retargetDistance, m.settings.retargetFraction * reach)) {
            return;
        }
    }
    m.Request(*s);
}

void NavCrowd::ClearDestination(NavAgentId id) {
    if (!IsValid()) return;
    Impl::Slot* s = impl_->Find(id);
    if (!s) return;
    s->hasDestination = false;
    s->planned = s->pending = s->failed = s->holding = s->arrived = false;
    if (s->crowdIndex >= 0) impl_->crowd->resetMoveTarget(s->crowdIndex);
}

void NavCrowd::SetEnabled(NavAgentId id, bool enabled) {
    if (!IsValid()) return;
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    if (!s || s->enabled == enabled) return;
    if (!enabled) {
        // The position must be read before Leave, which clears the crowd index; PositionOf would
        // then return the previous frozen position.
        s->frozenPosition = m.PositionOf(*s);
        m.Leave(*s);
        s->enabled = false;
        s->holding = false;
        return;
    }
    if (!m.Enter(*s, s->frozenPosition)) return;
    s->enabled = true;
    // The old path went with the Detour agent, so a kept destination has to be planned again.
    if (s->hasDestination) m.Request(*s);
}

bool NavCrowd::IsEnabled(NavAgentId id) const {
    if (!IsValid()) return false;
    const Impl::Slot* s = impl_->Find(id);
    return s && s->enabled;
}

bool NavCrowd::Teleport(NavAgentId id, Vector3 position) {
    if (!IsValid() || !Finite(position)) return false;
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    if (!s) return false;
    dtPolyRef ref;
    Vector3 onMesh;
    // Snapping comes before any change, so when no mesh is near the agent stays where it was with
    // its path intact.
    if (!m.Snap(position, m.settings.searchHalfExtents, ref, onMesh)) return false;
    if (!s->enabled) {
        s->frozenPosition = onMesh;
        s->planned = false;
        return true;
    }
    // The agent is removed and added anew, so its old corridor and velocity do not carry over to
    // the new place.
    m.Leave(*s);
    if (!m.Enter(*s, onMesh)) {
        // The slot just freed by Leave is still free, so this cannot happen; stay consistent.
        s->enabled = false;
        s->frozenPosition = onMesh;
        return false;
    }
    if (s->hasDestination) m.Request(*s);
    return true;
}

// Meant for small shifts: it keeps the path and follows the surface. An agent that is disabled or
// not walking normally has no corridor to slide along and is teleported instead.
bool NavCrowd::Nudge(NavAgentId id, Vector3 position) {
    if (!IsValid() || !Finite(position)) return false;
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    if (!s) return false;
    dtCrowdAgent* ag = s->crowdIndex >= 0 ? m.crowd->getEditableAgent(s->crowdIndex) : nullptr;
    if (!s->enabled || !ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING)
        return Teleport(id, position);
    // Along the surface from where the agent stands, so a push into a wall stops at the wall.
    ag->corridor.movePosition(ToDetour(position), m.meshImpl->query, &m.meshImpl->filter);
    // The corridor may have stopped short of the requested point, and the agent's position has to
    // agree with it.
    dtVcopy(ag->npos, ag->corridor.getPos());
    return true;
}

// A step that is zero, negative, NaN or infinite is ignored. Decisions are made before the crowd
// step so that they take effect in it, and results are read after it.
void NavCrowd::Update(float dt) {
    if (!IsValid() || !(dt > 0.0f) || !std::isfinite(dt)) return;
    Impl& m = *impl_;
    for (Impl::Slot& s : m.slots) {
        if (!s.alive || s.crowdIndex < 0) continue;
        s.sinceDestinationMoved += dt;
        if (!s.hasDestination) continue;
        if (!s.planned) {
            m.Request(s);
            continue;
        }
        // Replans for a target that drifted too little for SetDestination to act and has now come
        // to rest. A pending request is left to finish, as a new one would start the search over.
        if (!s.pending && s.sinceDestinationMoved >= m.settings.retargetInterval &&
            Distance(s.destination, s.plannedFor) > kStillStep) {
            m.Request(s);
            continue;
        }
        if (s.pending || s.failed) continue;
        float remaining = m.Remaining(s);
        // Detour is told just when the agent crosses the limit. With a radius of 0.5 avoidance
        // goes off below 2 units and comes back on beyond that.
        if (bool close = remaining < s.params.radius * kCloseRadii; close != s.avoidanceOff) {
            s.avoidanceOff = close;
            dtCrowdAgentParams p = m.DetourParams(s);
            m.crowd->updateAgentParameters(s.crowdIndex, &p);
        }
        if (s.params.stoppingDistance <= 0.0f) continue;
        if (s.holding) {
            // Pushed well away from where it stopped: walk back.
            if (remaining > s.params.stoppingDistance + 2.0f * s.params.radius) m.Request(s);
            continue;
        }
        const dtCrowdAgent* ag = m.Agent(s);
        float speedSq = ag->vel[0] * ag->vel[0] + ag->vel[2] * ag->vel[2];
        // Braking distance is v squared over 2a. At speed 3.5 and acceleration 8 it is 12.25 / 16,
        // about 0.77, so with a stopping distance of 1 the agent starts to brake about 1.77 from
        // the end.
        float braking =
            s.params.maxAcceleration > 0.0f ? speedSq / (2.0f * s.params.maxAcceleration) : 0.0f;
        if (remaining <= s.params.stoppingDistance + braking) {
            const float zero[3] = {0.0f, 0.0f, 0.0f};
            // Asking for zero velocity replaces the move target, and the agent slows down within
            // its acceleration limit. Going back to the path takes a new Request.
            m.crowd->requestMoveVelocity(s.crowdIndex, zero);
            s.holding = true;
        }
    }

    m.crowd->update(dt, nullptr);

    for (Impl::Slot& s : m.slots) {
        if (!s.alive || s.crowdIndex < 0 || !s.hasDestination) continue;
        const dtCrowdAgent* ag = m.Agent(s);
        // Other target states mean the search is still running, so the request stays pending for
        // the next frame.
        if (s.pending) {
            if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
                s.pending = false;
            } else if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
                s.pending = false;
                s.failed = true;
            }
        }
        // Worked out anew each frame, so an agent pushed off its goal stops counting as arrived.
        // The slack matters when the stopping distance is 0, because the agent may not land
        // exactly on the end point.
        s.arrived = s.planned && !s.pending && !s.failed &&
                    m.Remaining(s) <= s.params.stoppingDistance + kArriveSlack;
    }
}

Vector3 NavCrowd::Position(NavAgentId id) const {
    if (!IsValid()) return {};
    const Impl::Slot* s = impl_->Find(id);
    return s ? impl_->PositionOf(*s) : Vector3{};
}

// A disabled agent has no Detour agent and reports zero, as does an unknown id.
Vector3 NavCrowd::Velocity(NavAgentId id) const {
    if (!IsValid()) return {};
    const Impl::Slot* s = impl_->Find(id);
    const dtCrowdAgent* ag = s ? impl_->Agent(*s) : nullptr;
    return ag ? FromDetour(ag->vel) : Vector3{};
}

float NavCrowd::RemainingDistance(NavAgentId id) const {
    if (!IsValid()) return 0.0f;
    const Impl::Slot* s = impl_->Find(id);
    return s ? impl_->Remaining(*s) : 0.0f;
}

bool NavCrowd::HasArrived(NavAgentId id) const {
    if (!IsValid()) return false;
    const Impl::Slot* s = impl_->Find(id);
    return s && s->arrived;
}

}  // namespace arena
