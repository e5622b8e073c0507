// A room of five players on the real room service (in-memory transport): five worlds set up as
// the game sets them up, each entering "GameOnline" through the lobby. Every player walks in a
// circle with the on-screen joystick and holds the fire button with the pistol; the master
// client lays out 40 shared pick-ups and 60 enemies that chase the players (their health and
// the players' are raised so that none dies in the run). One player's world is measured: the
// master client's (which drives the enemies' agents and sensors) or another player's (whose
// enemy copies follow the master's state sync). Its whole frame holds its own character, the
// four remote copies, the bullets of all five, the pick-ups and the enemies. The other worlds
// and the service run outside the timing.
//
// The yardstick: the same number of agents on the plain libraries in the same run (one
// btDiscreteDynamicsWorld, one dtCrowd, the sensors as broadphase queries and shape tests;
// bench/engine's RawArena at N = 60, which also steers 60 spheres).
//
// A second run strips the game's components from the same objects once the room is in full
// swing (bullets in flight, pick-ups laid out), which leaves what the engine alone costs.
//
// --trace_allocs records a backtrace of every allocation of the measured world's frames and
// prints the sites, split into frames that created or destroyed no object and the others.

#include <benchmark/benchmark.h>
#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "bench/engine/raw_arena.h"
#include "bench/support/alloc_counter.h"
#include "game/common/room_path.h"
#include "game/enemies/en_control_online.h"
#include "game/enemies/sistem_spawn_area.h"
#include "game/enemies/spawner_musuh_online.h"
#include "game/player/fungsi_tombol.h"
#include "game/player/player_control.h"
#include "game/weapons/weapon_manager.h"
#include "platform/core/system.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/net/engine/network_system.h"
#include "platform/net/transport/memory_network.h"
#include "platform/physics/bullet_memory.h"
#include "platform/ui/virtual_joystick.h"
#include "scenes/arena/areas.h"
#include "scenes/arena/enemies.h"
#include "scenes/arena/game_online.h"
#include "scenes/arena/pickups.h"
#include "scenes/arena/weapons.h"
#include "scenes/game_world.h"
#include "server/core/room_directory.h"
#include "server/core/room_service.h"
#include "tests/game/room_entry.h"

namespace {

using namespace arena;

constexpr int kPlayers = 5;
constexpr int kPickUps = 40;
constexpr int kFrames = 1000;
// Ten seconds of play before measuring: every player has begun firing, the bullets' three-
// second lives have turned over, and the physics' pair arrays have grown to the crowd.
constexpr int kWarmUpFrames = 600;
// The players press fire one after another, so that their reloads do not fall together.
constexpr int kFireStagger = 58;
constexpr float kDt = 1.0f / 60.0f;
constexpr std::uint16_t kPort = 7100;
constexpr const char* kAppKey = "bench-key";
// The measured player: the master client (0) or another (2), by the benchmark's argument.
int g_measured = 2;
constexpr int kEnemies = 60;
constexpr float kEnemyRing = 18.0f;
// A lap of the walking circle, and where each player walks (clear of crates, hazards and
// the pick-ups), with the camera turned so that each fires toward its nearest wall.
constexpr float kLapSeconds = 3.0f;
struct Lane {
    Vector3 centre;
    float cameraAngle;
};
constexpr Lane kLanes[kPlayers] = {
    {{-22, 0.05f, -21}, 0.0f}, {{22, 0.05f, -8}, -90.0f}, {{-22, 0.05f, 8}, 90.0f},
    {{8, 0.05f, 22}, 180.0f},  {{-5, 0.05f, 24}, 180.0f},
};
constexpr float kPickUpRing = 10.0f;  // the pick-ups stand on a ring round the centre
const char* const kPickUpKinds[] = {scenes::kKoin, scenes::kGem, scenes::kBintang,
                                    scenes::kAmunisiPistol, scenes::kAmunisiSenapan};
const char* const kBulletTags[] = {scenes::kPeluruPistol, scenes::kPeluruSenapan};

// --- allocation counting ----------------------------------------------------------------------

// Bullet's blocks come from the engine's block pool, as in the game's programs: what Bullet
// still takes from the heap goes through operator new and is counted with the rest.
std::uint64_t AllAllocations() {
    return bench::AllocationCount();
}

// Added after the game's facilities: its OnPollEvents runs just before the fixed steps and its
// OnFixedStep just after the physics step (the only facility with a fixed step), so what is
// allocated between them is the physics step with the contact calls it delivers.
class PhaseProbe final : public System {
public:
    void OnPollEvents(World&) override { mark_ = bench::AllocationCount(); }
    void OnFixedStep(World&, float) override {
        const std::uint64_t now = bench::AllocationCount();
        fixedStep_ += now - mark_;
        mark_ = now;
    }
    std::uint64_t FixedStepAllocations() const { return fixedStep_; }

private:
    std::uint64_t mark_ = 0;
    std::uint64_t fixedStep_ = 0;
};

// The in-memory transport stands in for ENet here; what it allocates (its packet queues) is
// the test network's, not the game's, and is counted apart.
std::uint64_t g_transportAllocations = 0;
class CountedTransport final : public net::ClientTransport {
public:
    explicit CountedTransport(net::MemoryNetwork& network) : inner_(network) {}
    bool Connect(std::string_view host, uint16_t port) override {
        return Count([&] { return inner_.Connect(host, port); });
    }
    bool Poll(net::ClientEvent& out) override {
        return Count([&] { return inner_.Poll(out); });
    }
    bool Send(net::Channel ch, std::span<const uint8_t> data) override {
        return Count([&] { return inner_.Send(ch, data); });
    }
    void Disconnect() override {
        Count([&] {
            inner_.Disconnect();
            return true;
        });
    }
    void Flush() override {
        Count([&] {
            inner_.Flush();
            return true;
        });
    }

private:
    template <class F>
    bool Count(F&& f) {
        const std::uint64_t before = bench::AllocationCount();
        const bool ok = f();
        g_transportAllocations += bench::AllocationCount() - before;
        return ok;
    }
    net::MemoryClientTransport inner_;
};

// --- allocation sites (--trace_allocs) --------------------------------------------------------

constexpr int kTraceDepth = 40;
struct TraceRecord {
    int depth = 0;
    void* frames[kTraceDepth];
};
bool g_traceRequested = false;
std::vector<TraceRecord> g_trace;
std::size_t g_traceCount = 0;
std::size_t g_traceDropped = 0;
bool g_tracing = false;
thread_local bool t_inHook = false;

void TraceHook(std::uint64_t) {
    if (!g_tracing || t_inHook) return;
    t_inHook = true;
    if (g_traceCount < g_trace.size()) {
        TraceRecord& r = g_trace[g_traceCount++];
        r.depth = backtrace(r.frames, kTraceDepth);
    } else {
        ++g_traceDropped;
    }
    t_inHook = false;
}

using Stack = std::vector<void*>;
struct Sites {
    std::map<Stack, std::uint64_t> counts;
    int frames = 0;
    void Take(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            ++counts[Stack(g_trace[i].frames, g_trace[i].frames + g_trace[i].depth)];
    }
};

std::string Symbol(void* address) {
    char** names = backtrace_symbols(&address, 1);
    std::string line = names ? names[0] : "?";
    std::free(names);
    // "module(mangled+0x12) [0x...]": demangle the name when there is one.
    const auto open = line.find('(');
    const auto plus = line.find('+', open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return line;
    const std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    char* d = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : mangled;
    std::free(d);
    return out;
}

bool Contains(const std::string& s, std::string_view part) {
    return s.find(part) != std::string::npos;
}

// Who an allocation belongs to: the innermost frame that is the physics or navigation
// facility (or their libraries), or the game's code; engine frames in between do not decide.
const char* Owner(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        if (Contains(n, "arena::physics") || Contains(n, "arena::Rigidbody") ||
            Contains(n, "arena::Collider") || Contains(n, "libBullet") || n.rfind("bt", 0) == 0 ||
            Contains(n, "arena::Nav") || Contains(n, "libDetour") || Contains(n, "libRecast") ||
            n.rfind("dt", 0) == 0)
            return "physics/nav";
        if (Contains(n, "arena::net::Memory") || Contains(n, "CountedTransport"))
            return "transport";
        if (Contains(n, "arena::game::")) return "game";
    }
    return "engine";
}

bool Noise(const std::string& n) {
    return Contains(n, "operator new") || Contains(n, "TraceHook") || Contains(n, "Count(") ||
           Contains(n, "alloc_counter") || n.rfind("std::", 0) == 0 ||
           n.rfind("void std::", 0) == 0 || Contains(n, "__gnu_cxx") ||
           Contains(n, "arena_room_bench(+");
}

void PrintSites(const char* title, const Sites& sites) {
    std::uint64_t total = 0;
    for (const auto& [stack, n] : sites.counts) total += n;
    std::printf("\n== %s: %d frames, %.2f allocations a frame ==\n", title, sites.frames,
                sites.frames ? double(total) / sites.frames : 0.0);
    std::vector<std::pair<std::uint64_t, const Stack*>> order;
    for (const auto& [stack, n] : sites.counts) order.push_back({n, &stack});
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::map<std::string, std::uint64_t> byOwner;
    int shown = 0;
    for (const auto& [n, stack] : order) {
        std::vector<std::string> names;
        for (void* a : *stack) names.push_back(Symbol(a));
        std::vector<std::string> kept;
        for (const std::string& s : names)
            if (!Noise(s)) kept.push_back(s);
        const char* owner = Owner(kept);
        byOwner[owner] += n;
        if (shown++ >= 30) continue;
        std::printf("%8.3f/frame  [%s]\n", double(n) / sites.frames, owner);
        for (std::size_t i = 0; i < kept.size() && i < 7; ++i)
            std::printf("      %s\n", kept[i].substr(0, 150).c_str());
    }
    for (const auto& [owner, n] : byOwner)
        std::printf("  %-12s %.3f a frame\n", owner.c_str(), double(n) / sites.frames);
}

// --- the room ---------------------------------------------------------------------------------

std::size_t CountTagged(World& w, const char* const* tags, std::size_t n,
                        std::vector<SceneObject*>& scratch) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        scratch.clear();
        w.FindAllWithTag(tags[i], scratch);
        count += scratch.size();
    }
    return count;
}

class ArenaRoom {
public:
    ArenaRoom()
        : directory_(server::DirectorySettings{{kPort}, 100, 10'000'000, 7}),
          transport_(network_, kPort),
          service_(Settings(), transport_, network_, directory_) {}

    // Everyone in, the pick-ups out, everyone walking and firing.
    bool Start() {
        for (int i = 0; i < kPlayers; ++i)
            if (!Join(i)) return false;
        Frame(30);
        for (int i = 0; i < kPlayers; ++i) {
            World& w = *worlds_[std::size_t(i)];
            WorldScope scope(w);
            game::PlayerControl* me = Local(w);
            auto* buttons = w.FindObjectOfType<game::FungsiTombol>();
            auto* stick = w.FindObjectOfType<VirtualJoystick>();
            if (!me || !buttons || !stick || !me->WM) return false;
            me->Object().SetPosition(kLanes[i].centre);
            me->CameraAngle = kLanes[i].cameraAngle;
            buttons->GantiSenjata(0);  // the pistol
            // Enough rounds in reserve for the whole run; the pistol still reloads every ten.
            me->WM->Tembakan[0].Peluru.y = 1e6f;
            fireFrame_[std::size_t(i)] = frame_ + 70 + i * kFireStagger;
            stickCentre_[std::size_t(i)] = stick->CentreScreenPosition();
            stickRadius_[std::size_t(i)] = stick->RadiusPixels();
            w.GetSystem<InputSystem>()->Pending().TouchDown(1, stickCentre_[std::size_t(i)]);
        }
        // The pick-ups come once the other games' copies have followed the characters to
        // their lanes: a copy gliding there from its spawn point would sweep some up.
        Frame(60);
        {
            World& master = *worlds_[0];
            WorldScope scope(master);
            auto* net = master.GetSystem<net::NetworkSystem>();
            if (!net->IsMasterClient()) return false;
            for (int i = 0; i < kPickUps; ++i) {
                const float a = 360.0f * float(i) / kPickUps;
                const Vector3 at =
                    Quaternion::AngleAxis(a, Vector3::Up()) * Vector3{0, 0, kPickUpRing};
                net->Instantiate(kPickUpKinds[i % std::size(kPickUpKinds)], at,
                                 Quaternion::Identity());
            }
        }
        // The enemies, in a ring clear of the lanes, a few a frame (the service limits each
        // player's rate); the waves and the enemy area keep still so that the count stays.
        for (int i = 0; i < kEnemies; ++i) {
            World& master = *worlds_[0];
            WorldScope scope(master);
            const float a = 360.0f * (float(i) + 0.5f) / kEnemies;
            const Vector3 at =
                Quaternion::AngleAxis(a, Vector3::Up()) * Vector3{0, 0.05f, kEnemyRing};
            game::RoomPath::CreateForRoom(master, i % 2 ? scenes::kMusuhKuat : scenes::kMusuhCepat,
                                          at, Quaternion::Identity());
            if (i % 4 == 3) Frame();
        }
        for (auto& w : worlds_) {
            WorldScope scope(*w);
            if (auto* spawner = game::SpawnerMusuhOnline::instance->Get())
                spawner->WaktuSpawn = {1e9f};
            std::vector<game::SistemSpawnArea*> areas;
            w->FindObjectsOfType(areas);
            for (game::SistemSpawnArea* area : areas)
                if (area->Component::Object().Name() == scenes::kSpawnerMusuhArea) {
                    area->BatasMusuh = 0;
                    for (const auto& made : area->Object)
                        if (made) game::RoomPath::Destroy(*w, *made);
                }
        }
        Frame(3);
        for (auto& w : worlds_) {
            WorldScope scope(*w);
            std::vector<game::En_Control_Online*> enemies;
            w->FindObjectsOfType(enemies);
            for (game::En_Control_Online* e : enemies) {
                e->HP = 1'000'000'000;
                e->BarangDrop.clear();
            }
            if (game::PlayerControl* me = Local(*w)) me->HP = 1'000'000'000;
        }
        Frame(2);
        return true;
    }

    // Every game's components of the game itself go; the objects stay as they are.
    void StripGame() {
        for (auto& w : worlds_) {
            WorldScope scope(*w);
            std::vector<Component*> doomed;
            for (const auto& o : w->Objects())
                for (const auto& c : o->Components())
                    if (std::string_view(typeid(*c).name()).rfind("N5arena4game", 0) == 0)
                        doomed.push_back(c.get());
            for (Component* c : doomed) w->Destroy(*c);
        }
        Frame(2);
    }

    // One frame of every world with the service between them; `measure` wraps the measured
    // world's step.
    void Frame(int frames = 1, const std::function<void(World&)>& measure = {}) {
        for (int f = 0; f < frames; ++f) {
            ++frame_;
            for (int i = 0; i < int(worlds_.size()); ++i) {
                World& w = *worlds_[std::size_t(i)];
                Walk(i);
                if (measure && i == g_measured)
                    measure(w);
                else
                    w.Step(kDt);
                service_.Update();
            }
            network_.Advance(16'667);
        }
    }

    World& Measured() { return *worlds_[std::size_t(g_measured)]; }

    // ARENA_BENCH_LOG: where everyone is during the warm-up.
    void PrintState(int frame) {
        World& w = Measured();
        WorldScope scope(w);
        std::vector<game::PlayerControl*> all;
        w.FindObjectsOfType(all);
        std::vector<SceneObject*> scratch;
        std::fprintf(stderr, "frame %d: %zu objects, in room %d, bullets %zu, pick-ups %zu\n",
                     frame, w.ObjectCount(), w.GetSystem<net::NetworkSystem>()->InRoom(),
                     CountTagged(w, kBulletTags, std::size(kBulletTags), scratch),
                     CountTagged(w, kPickUpKinds, std::size(kPickUpKinds), scratch));
        if (std::getenv("ARENA_BENCH_LOG_PICKUPS"))
            for (const char* tag : kPickUpKinds) {
                scratch.clear();
                w.FindAllWithTag(tag, scratch);
                for (SceneObject* o : scratch)
                    std::fprintf(stderr, "  %s at %.1f %.1f %.1f\n", tag, o->Position().x,
                                 o->Position().y, o->Position().z);
            }
        for (game::PlayerControl* pc : all) {
            const Vector3 p = pc->Object().Position();
            std::fprintf(stderr, "  HP %d%s at %.1f %.1f %.1f\n", pc->HP,
                         pc->IsLocal() ? " (own)" : "", p.x, p.y, p.z);
        }
    }
    std::size_t PlayerCount() const { return worlds_.size(); }

    static game::PlayerControl* Local(World& w) {
        std::vector<game::PlayerControl*> all;
        w.FindObjectsOfType(all);
        for (game::PlayerControl* pc : all)
            if (pc->IsLocal()) return pc;
        return nullptr;
    }

private:
    static server::ServiceSettings Settings() {
        server::ServiceSettings s;
        s.appKey = kAppKey;
        // A master that drives 60 enemies sends their poses 20 times a second each, about
        // 1,300 state messages a second with its own (the default per-player rate is 2,500);
        // the bench's own bounds keep its figures clear of every limit.
        s.limits.unreliableMessagesPerSecond = 4000;
        s.limits.unreliableMessagesBurst = 8000;
        s.limits.reliableMessagesPerSecond = 400;
        s.limits.reliableMessagesBurst = 1200;
        return s;
    }

    bool Join(int i) {
        worlds_.push_back(std::make_unique<World>(std::uint64_t(i + 1)));
        World& w = *worlds_.back();
        testing::SetUpRoomPlayer(w, "Pemain" + std::to_string(i));
        if (std::getenv("ARENA_BENCH_LOG")) w.GetLog().SetEcho(true, LogLevel::Debug);
        if (i == g_measured) w.AddSystem<PhaseProbe>();
        auto* net = w.GetSystem<net::NetworkSystem>();
        net->SetTransportFactory([this] { return std::make_unique<CountedTransport>(network_); });
        net::NetworkSettings s;
        s.port = kPort;
        s.appKey = kAppKey;
        net->SetSettings(s);
        if (!testing::EnterThroughLobby(w, i % 4, [this] { Frame(); })) return false;
        Frame(20);
        return true;
    }

    // The thumb goes round the stick: a circle of the stick's radius, one lap per kLapSeconds.
    void Walk(int i) {
        if (stickRadius_[std::size_t(i)] <= 0.0f) return;
        if (frame_ == fireFrame_[std::size_t(i)]) {
            World& w = *worlds_[std::size_t(i)];
            WorldScope scope(w);
            // Held down from here on.
            if (auto* buttons = w.FindObjectOfType<game::FungsiTombol>()) buttons->Btn_Tembak();
        }
        const float a = 6.2831853f * (float(frame_) * kDt / kLapSeconds + 0.2f * float(i));
        const Vector2 at = stickCentre_[std::size_t(i)] + Vector2{std::cos(a), std::sin(a)} *
                                                              (0.9f * stickRadius_[std::size_t(i)]);
        worlds_[std::size_t(i)]->GetSystem<InputSystem>()->Pending().TouchMove(1, at);
    }

    net::MemoryNetwork network_;
    server::RoomDirectory directory_;
    net::MemoryServerTransport transport_;
    server::RoomService service_;
    std::vector<std::unique_ptr<World>> worlds_;
    Vector2 stickCentre_[kPlayers]{};
    float stickRadius_[kPlayers]{};
    std::int64_t fireFrame_[kPlayers]{};
    std::int64_t frame_ = 0;
};

// The last object's id and the object count before and after a frame tell whether the frame
// created or destroyed any object.
struct ObjectMark {
    std::size_t count = 0;
    std::uint64_t lastId = 0;
    static ObjectMark Of(const World& w) {
        return {w.ObjectCount(), w.Objects().empty() ? 0 : w.Objects().back()->Id()};
    }
    bool operator==(const ObjectMark&) const = default;
};

void RunRoom(benchmark::State& state, bool stripped) {
    ArenaRoom room;
    if (!room.Start()) {
        state.SkipWithError("the room did not fill");
        return;
    }
    for (int k = 0; k < kWarmUpFrames; ++k) {
        room.Frame();
        if (std::getenv("ARENA_BENCH_LOG") && k % 60 == 0) room.PrintState(k);
    }
    if (stripped) room.StripGame();
    World& w = room.Measured();
    auto* probe = w.GetSystem<PhaseProbe>();

    std::vector<SceneObject*> scratch;
    scratch.reserve(4096);
    std::vector<double> micros;
    micros.reserve(kFrames * 2);
    std::vector<game::PlayerControl*> characters;
    characters.reserve(64);
    double bullets = 0, pickUps = 0;
    std::uint64_t total = 0, fixedStart = probe->FixedStepAllocations();
    std::uint64_t quietFrames = 0, quietTotal = 0, quietPhysics = 0, quietTransport = 0,
                  transport = 0;
    const bool trace = g_traceRequested && !stripped;
    Sites quietSites, busySites;
    if (trace) {
        g_trace.resize(1 << 18);
        bench::SetAllocationHook(&TraceHook);
    }

    for (auto _ : state) {
        room.Frame(1, [&](World& world) {
            const ObjectMark before = ObjectMark::Of(world);
            const std::uint64_t fixedBefore = probe->FixedStepAllocations();
            const std::uint64_t transportBefore = g_transportAllocations;
            g_traceCount = 0;
            g_tracing = trace;
            const std::uint64_t allBefore = AllAllocations();
            const auto t0 = std::chrono::steady_clock::now();
            world.Step(kDt);
            const auto t1 = std::chrono::steady_clock::now();
            const std::uint64_t n = AllAllocations() - allBefore;
            g_tracing = false;
            const double seconds = std::chrono::duration<double>(t1 - t0).count();
            state.SetIterationTime(seconds);
            micros.push_back(seconds * 1e6);
            total += n;
            const std::uint64_t t = g_transportAllocations - transportBefore;
            transport += t;
            const bool quiet = ObjectMark::Of(world) == before;
            if (quiet) {
                ++quietFrames;
                quietTotal += n;
                quietPhysics += probe->FixedStepAllocations() - fixedBefore;
                quietTransport += t;
            }
            if (trace) {
                Sites& s = quiet ? quietSites : busySites;
                ++s.frames;
                s.Take(0, g_traceCount);
            }
        });
        bullets += double(CountTagged(w, kBulletTags, std::size(kBulletTags), scratch));
        pickUps += double(CountTagged(w, kPickUpKinds, std::size(kPickUpKinds), scratch));
    }
    if (trace) {
        bench::SetAllocationHook(nullptr);
        if (g_traceDropped)
            std::printf("(%zu allocations past the trace buffer)\n", g_traceDropped);
        PrintSites("frames that created or destroyed no object", quietSites);
        PrintSites("frames that created or destroyed objects", busySites);
    }

    const double frames = double(state.iterations());
    // Physics: the fixed step with its contact calls.
    const std::uint64_t physics = probe->FixedStepAllocations() - fixedStart;
    characters.clear();
    w.FindObjectsOfType(characters);
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros.empty() ? 0.0 : micros[std::size_t(q * double(micros.size() - 1))];
    };
    state.counters["allocs_per_frame"] = double(total) / frames;
    state.counters["physics_allocs_per_frame"] = double(physics) / frames;
    state.counters["transport_allocs_per_frame"] = double(transport) / frames;
    // Everything but physics, navigation and the test network: the game and the engine under it.
    state.counters["game_allocs_per_frame"] = double(total - physics - transport) / frames;
    state.counters["quiet_frame_share"] = double(quietFrames) / frames;
    state.counters["game_allocs_per_quiet_frame"] =
        quietFrames ? double(quietTotal - quietPhysics - quietTransport) / double(quietFrames)
                    : 0.0;
    state.counters["physics_allocs_per_quiet_frame"] =
        quietFrames ? double(quietPhysics) / double(quietFrames) : 0.0;
    state.counters["bullets"] = bullets / frames;
    state.counters["pickups"] = pickUps / frames;
    state.counters["characters"] = double(characters.size());
    std::vector<game::En_Control_Online*> enemies;
    w.FindObjectsOfType(enemies);
    state.counters["enemies"] = double(enemies.size());
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    WorldScope scope(w);
    if (game::PlayerControl* me = ArenaRoom::Local(w)) state.counters["hp"] = me->HP;
}

void BM_ArenaRoomFrame(benchmark::State& state) {
    g_measured = 2;
    RunRoom(state, false);
}
void BM_ArenaRoomMasterFrame(benchmark::State& state) {
    g_measured = 0;
    RunRoom(state, false);
}
void BM_ArenaRoomEmptyWorld(benchmark::State& state) {
    g_measured = 2;
    RunRoom(state, true);
}
// The master's enemies on the plain libraries: 60 agents on one dtCrowd with their capsules,
// range-10 sensors and walk loops, 60 steered spheres, one Bullet world (bench/engine).
void BM_PlainEnemies(benchmark::State& state) {
    bench::RawArena raw(kEnemies);
    if (!raw.Ready()) {
        state.SkipWithError("the plain arena did not bake");
        return;
    }
    for (int k = 0; k < kWarmUpFrames; ++k) raw.Step();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        raw.Step();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}

BENCHMARK(BM_ArenaRoomMasterFrame)
    ->UseManualTime()
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEnemies)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaRoomFrame)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaRoomEmptyWorld)
    ->UseManualTime()
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the whole frame over the empty world's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void PrintRatio() const {
        auto whole = times_.find("BM_ArenaRoomFrame");
        auto empty = times_.find("BM_ArenaRoomEmptyWorld");
        auto master = times_.find("BM_ArenaRoomMasterFrame");
        auto plain = times_.find("BM_PlainEnemies");
        if (whole != times_.end() && empty != times_.end())
            std::printf(
                "room of %d: another player's whole frame %.1f us (%.1f%% of a 60 fps frame), "
                "empty world %.1f us, ratio %.2f\n",
                kPlayers, whole->second, whole->second / (1e6 / 60.0) * 100.0, empty->second,
                whole->second / empty->second);
        if (master != times_.end() && plain != times_.end())
            std::printf(
                "room of %d: the master's whole frame %.1f us (%.1f%% of a 60 fps frame), %d "
                "enemies on the plain libraries %.1f us, ratio %.2f\n",
                kPlayers, master->second, master->second / (1e6 / 60.0) * 100.0, kEnemies,
                plain->second, master->second / plain->second);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    physics::UseBulletBlockPool();  // as the game's programs do, before anything of Bullet
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace_allocs") == 0)
            g_traceRequested = true;
        else
            args.push_back(argv[i]);
    }
    if (g_traceRequested) {
        void* warm[4];
        backtrace(warm, 4);  // loads the unwinder before any frame is traced
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
