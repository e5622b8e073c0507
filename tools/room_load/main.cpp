// room-load: load and latency figures for the room service over real ENet on loopback.
//
//   room-load run      --service BIN [--relay] [--rooms 200] [--procs 8] [--seconds 20]
//                      [--service-cpu 0] [--port P]
//       starts the service (or the bare relay) pinned to one core, then bot processes on other
//       cores; prints service CPU and memory, message rates, latency percentiles, loss,
//       duplicates and reordering.
//   room-load latejoin --service BIN [--messages 10000] [--runs 9] [--port P]
//       a room with that many buffered messages; a joiner's time from its join request to
//       JoinComplete, median of the runs.
//   room-load bots     (started by run)   room-load relay (the bare relay; started by run)
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/room_client.h"
#include "platform/net/transport/enet_client_transport.h"
#include "server/enet/bare_relay.h"

namespace {

using namespace arena;
using Steady = std::chrono::steady_clock;

constexpr const char* kLoadKey = "room-load-key";  // a throwaway key for a local run
constexpr int kStatesPerSecond = 20;
constexpr size_t kStateBytes = 40;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch())
        .count();
}

std::map<std::string, std::string> ParseArgs(int argc, char** argv, int from) {
    std::map<std::string, std::string> m;
    for (int i = from; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (!flag.starts_with("--")) continue;
        const std::string key(flag.substr(2));
        if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) {
            m[key] = argv[++i];
        } else {
            m[key].assign(1, '1');  // a bare flag
        }
    }
    return m;
}

long Get(const std::map<std::string, std::string>& m, const std::string& k, long d) {
    auto it = m.find(k);
    return it == m.end() ? d : std::stol(it->second);
}

void PinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

pid_t Spawn(const std::vector<std::string>& args, int cpu, const char* env = nullptr) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (cpu >= 0) PinTo(cpu);
        if (env) putenv(const_cast<char*>(env));
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// CPU seconds used so far by a process, and its resident memory in KiB.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = s.rfind(')');
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15; ++i) {
        rest >> field;
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long RssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

double Percentile(std::vector<float>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// ---- What every bot counts ----

struct Tally {
    uint64_t beatsSent = 0, beatsReceived = 0, beatGaps = 0, beatDuplicates = 0, beatReorders = 0;
    uint64_t statesSent = 0, statesReceived = 0, stateGaps = 0, stateLate = 0;
    std::vector<float> beatLatencyMs, stateLatencyMs;

    // Per sender: the last sequence seen on each stream.
    std::map<uint64_t, int64_t> lastBeat, lastState;

    void OnBeat(uint64_t sender, int64_t seq, int64_t sentNs, int64_t startNs) {
        if (sentNs < startNs) return;  // from the join's replay, not the live stream
        ++beatsReceived;
        auto [it, fresh] = lastBeat.emplace(sender, seq);
        if (!fresh) {
            if (seq == it->second) ++beatDuplicates;
            else if (seq < it->second) ++beatReorders;
            else beatGaps += static_cast<uint64_t>(seq - it->second - 1);
            it->second = std::max(it->second, seq);
        }
        beatLatencyMs.push_back(static_cast<float>((NowNs() - sentNs) / 1e6));
    }
    void OnState(uint64_t sender, int64_t seq, int64_t sentNs, int64_t startNs) {
        if (sentNs < startNs) return;
        ++statesReceived;
        auto [it, fresh] = lastState.emplace(sender, seq);
        if (!fresh) {
            if (seq <= it->second) ++stateLate;
            else stateGaps += static_cast<uint64_t>(seq - it->second - 1);
            it->second = std::max(it->second, seq);
        }
        stateLatencyMs.push_back(static_cast<float>((NowNs() - sentNs) / 1e6));
    }
};

void PutU64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
uint64_t GetU64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// ---- Bots on the room service ----

struct ServiceBot final : net::RoomListener {
    net::RoomClient client{std::make_unique<net::EnetClientTransport>()};
    Tally* tally = nullptr;
    uint64_t index = 0;  // streams are counted per receiver and sender
    int64_t startNs = 0;
    net::ObjectId object = 0;
    bool creator = false;
    std::string room;
    int64_t beatSeq = 0, stateSeq = 0;
    bool complete = false;

    void OnRoomEvent(const net::RoomEvent& e) override {
        if (auto* m = std::get_if<net::RoomMessage>(&e)) {
            if (m->sender == client.MyActor() || m->args.size() < 2) return;
            const auto& ts = std::get<net::Bytes>(m->args[1]);
            tally->OnBeat(index << 32 | m->objectId, std::get<int32_t>(m->args[0]),
                          static_cast<int64_t>(GetU64(ts.data())), startNs);
        } else if (auto* s = std::get_if<net::StateUpdate>(&e)) {
            if (s->payload.size() < 16) return;
            tally->OnState(index << 32 | s->objectId,
                           static_cast<int64_t>(GetU64(s->payload.data())),
                           static_cast<int64_t>(GetU64(s->payload.data() + 8)), startNs);
        } else if (std::holds_alternative<net::JoinComplete>(e)) {
            complete = true;
        } else if (std::holds_alternative<net::ConnectedToMaster>(e)) {
            if (creator) client.CreateRoom(room, 5, true);
            else client.JoinRandomRoom();
        } else if (std::holds_alternative<net::JoinFailed>(e)) {
            retryAt = NowNs() + 100'000'000;  // the creators are not all there yet
        } else if (auto* d = std::get_if<net::Disconnected>(&e)) {
            std::fprintf(stderr, "bot disconnected: %s\n", d->reason.c_str());
        }
    }
    int64_t retryAt = 0;
};

int RunServiceBots(const std::map<std::string, std::string>& a) {
    const auto port = static_cast<uint16_t>(Get(a, "port", 7000));
    const long rooms = Get(a, "rooms", 25), first = Get(a, "first-room", 0);
    const int64_t startNs = Get(a, "start-ns", 0), stopNs = Get(a, "stop-ns", 0);
    Tally tally;
    std::vector<std::unique_ptr<ServiceBot>> bots;
    for (long r = 0; r < rooms; ++r) {
        for (int i = 0; i < 5; ++i) {
            auto b = std::make_unique<ServiceBot>();
            b->tally = &tally;
            b->index = bots.size();
            b->startNs = startNs;
            b->creator = i == 0;
            b->room = "load" + std::to_string(first + r);
            b->client.SetListener(b.get());
            bots.push_back(std::move(b));
        }
    }
    // Creators first, then the joiners.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& b : bots) {
            if (b->creator != (pass == 0)) continue;
            net::ConnectSettings cs;
            cs.port = port;
            cs.appKey = kLoadKey;
            cs.nickname = "bot";
            b->client.Connect(cs);
        }
        const int64_t until = NowNs() + 3'000'000'000;
        while (NowNs() < until) {
            bool all = true;
            for (auto& b : bots) {
                b->client.Poll();
                if (b->retryAt && NowNs() > b->retryAt && !b->client.InRoom()) {
                    b->retryAt = 0;
                    b->client.JoinRandomRoom();
                }
                if (b->creator == (pass == 0)) all &= b->complete;
            }
            if (all) break;
        }
    }
    // Offsets spread each bot's sends over its period.
    const int64_t statePeriod = 1'000'000'000 / kStatesPerSecond;
    std::vector<int64_t> nextState(bots.size()), nextBeat(bots.size());
    // Real players are not in step: each bot's phase is drawn over the whole period.
    std::mt19937_64 phase(static_cast<uint64_t>(first) * 977 + 1);
    for (size_t i = 0; i < bots.size(); ++i) {
        nextState[i] = startNs + static_cast<int64_t>(phase() % statePeriod);
        nextBeat[i] = startNs + static_cast<int64_t>(phase() % 1'000'000'000);
    }
    while (NowNs() < startNs) {
        for (auto& b : bots) b->client.Poll();
    }
    for (auto& b : bots) {
        if (b->client.InRoom()) b->object = b->client.Instantiate("Bot", {}, {}, {});
    }
    std::vector<uint8_t> payload(kStateBytes, 0xab);
    uint64_t loops = 0;
    while (NowNs() < stopNs + 1'000'000'000) {
        const int64_t now = NowNs();
        ++loops;
        for (size_t i = 0; i < bots.size(); ++i) {
            ServiceBot& b = *bots[i];
            if (now < stopNs && b.object) {
                if (now >= nextState[i]) {
                    nextState[i] += statePeriod;
                    PutU64(payload.data(), static_cast<uint64_t>(++b.stateSeq));
                    PutU64(payload.data() + 8, static_cast<uint64_t>(NowNs()));
                    if (b.client.SendState(b.object, payload)) ++tally.statesSent;
                }
                if (now >= nextBeat[i]) {
                    nextBeat[i] += 1'000'000'000;
                    net::Bytes ts(8);
                    PutU64(ts.data(), static_cast<uint64_t>(NowNs()));
                    if (b.client.SendRoomMessage(b.object, "Beat",
                                                 {static_cast<int32_t>(++b.beatSeq), ts,
                                                  std::string(12, 'x')})) {
                        ++tally.beatsSent;
                    }
                }
            }
            b.client.Poll();
        }
    }
    size_t inRoom = 0;
    for (auto& b : bots) inRoom += b->client.InRoom();
    std::fprintf(stderr, "bot loop: %.1f us\n", (stopNs + 1e9 - startNs) / 1e3 / loops);
    std::printf("RESULT bots=%zu in_room=%zu beats_sent=%llu beats_received=%llu beat_gaps=%llu "
                "beat_duplicates=%llu beat_reorders=%llu states_sent=%llu states_received=%llu "
                "state_gaps=%llu state_late=%llu\n",
                bots.size(), inRoom, (unsigned long long)tally.beatsSent,
                (unsigned long long)tally.beatsReceived, (unsigned long long)tally.beatGaps,
                (unsigned long long)tally.beatDuplicates, (unsigned long long)tally.beatReorders,
                (unsigned long long)tally.statesSent, (unsigned long long)tally.statesReceived,
                (unsigned long long)tally.stateGaps, (unsigned long long)tally.stateLate);
    const std::string out = a.count("out") ? a.at("out") : "";
    if (!out.empty()) {
        std::ofstream f(out, std::ios::binary);
        const uint64_t n = tally.beatLatencyMs.size(), m = tally.stateLatencyMs.size();
        f.write(reinterpret_cast<const char*>(&n), 8);
        f.write(reinterpret_cast<const char*>(tally.beatLatencyMs.data()), static_cast<long>(n * 4));
        f.write(reinterpret_cast<const char*>(&m), 8);
        f.write(reinterpret_cast<const char*>(tally.stateLatencyMs.data()), static_cast<long>(m * 4));
    }
    for (auto& b : bots) b->client.Disconnect();
    return 0;
}

// ---- Bots on the bare relay: the same traffic as raw packets ----

int RunRelayBots(const std::map<std::string, std::string>& a) {
    const auto port = static_cast<uint16_t>(Get(a, "port", 7000));
    const long count = Get(a, "rooms", 25) * 5;
    const int64_t startNs = Get(a, "start-ns", 0), stopNs = Get(a, "stop-ns", 0);
    const long firstBot = Get(a, "first-room", 0) * 5;
    Tally tally;
    std::vector<std::unique_ptr<net::EnetClientTransport>> bots;
    net::ClientEvent e;
    // One at a time, so the relay's rooms of five are this process's consecutive bots.
    for (long i = 0; i < count; ++i) {
        auto t = std::make_unique<net::EnetClientTransport>();
        t->Connect("127.0.0.1", port);
        bool up = false;
        const int64_t until = NowNs() + 2'000'000'000;
        while (!up && NowNs() < until) {
            while (t->Poll(e)) up |= e.type == net::ClientEvent::Type::kConnected;
        }
        bots.push_back(std::move(t));
    }
    const int64_t statePeriod = 1'000'000'000 / kStatesPerSecond;
    std::vector<int64_t> nextState(bots.size()), nextBeat(bots.size()), stateSeq(bots.size()),
        beatSeq(bots.size());
    std::mt19937_64 phase(static_cast<uint64_t>(firstBot) * 977 + 1);
    for (size_t i = 0; i < bots.size(); ++i) {
        nextState[i] = startNs + static_cast<int64_t>(phase() % statePeriod);
        nextBeat[i] = startNs + static_cast<int64_t>(phase() % 1'000'000'000);
    }
    // Wire: u64 sender, u64 seq, u64 sent ns, padding to the service traffic's sizes.
    std::vector<uint8_t> state(kStateBytes + 12, 0), beat(48, 0);
    while (NowNs() < stopNs + 1'000'000'000) {
        const int64_t now = NowNs();
        for (size_t i = 0; i < bots.size(); ++i) {
            auto& t = *bots[i];
            if (now >= startNs && now < stopNs) {
                if (now >= nextState[i]) {
                    nextState[i] += statePeriod;
                    PutU64(state.data(), firstBot + i);
                    PutU64(state.data() + 8, static_cast<uint64_t>(++stateSeq[i]));
                    PutU64(state.data() + 16, static_cast<uint64_t>(NowNs()));
                    if (t.Send(net::Channel::kUnreliable, state)) ++tally.statesSent;
                }
                if (now >= nextBeat[i]) {
                    nextBeat[i] += 1'000'000'000;
                    PutU64(beat.data(), firstBot + i);
                    PutU64(beat.data() + 8, static_cast<uint64_t>(++beatSeq[i]));
                    PutU64(beat.data() + 16, static_cast<uint64_t>(NowNs()));
                    if (t.Send(net::Channel::kReliable, beat)) ++tally.beatsSent;
                }
                t.Flush();
            }
            while (t.Poll(e)) {
                if (e.type != net::ClientEvent::Type::kReceived || e.data.size() < 24) continue;
                const uint64_t sender = i << 32 | GetU64(e.data.data());
                const auto seq = static_cast<int64_t>(GetU64(e.data.data() + 8));
                const auto sent = static_cast<int64_t>(GetU64(e.data.data() + 16));
                if (e.channel == net::Channel::kReliable) tally.OnBeat(sender, seq, sent, startNs);
                else tally.OnState(sender, seq, sent, startNs);
            }
        }
    }
    std::printf("RESULT bots=%zu in_room=%zu beats_sent=%llu beats_received=%llu beat_gaps=%llu "
                "beat_duplicates=%llu beat_reorders=%llu states_sent=%llu states_received=%llu "
                "state_gaps=%llu state_late=%llu\n",
                bots.size(), bots.size(), (unsigned long long)tally.beatsSent,
                (unsigned long long)tally.beatsReceived, (unsigned long long)tally.beatGaps,
                (unsigned long long)tally.beatDuplicates, (unsigned long long)tally.beatReorders,
                (unsigned long long)tally.statesSent, (unsigned long long)tally.statesReceived,
                (unsigned long long)tally.stateGaps, (unsigned long long)tally.stateLate);
    const std::string out = a.count("out") ? a.at("out") : "";
    if (!out.empty()) {
        std::ofstream f(out, std::ios::binary);
        const uint64_t n = tally.beatLatencyMs.size(), m = tally.stateLatencyMs.size();
        f.write(reinterpret_cast<const char*>(&n), 8);
        f.write(reinterpret_cast<const char*>(tally.beatLatencyMs.data()), static_cast<long>(n * 4));
        f.write(reinterpret_cast<const char*>(&m), 8);
        f.write(reinterpret_cast<const char*>(tally.stateLatencyMs.data()), static_cast<long>(m * 4));
    }
    return 0;
}

std::atomic<bool> gStop{false};

int RunRelay(const std::map<std::string, std::string>& a) {
    std::string error;
    auto relay = server::BareRelay::Create("127.0.0.1", static_cast<uint16_t>(Get(a, "port", 7000)),
                                           5, &error);
    if (!relay) {
        std::fprintf(stderr, "relay: %s\n", error.c_str());
        return 1;
    }
    signal(SIGTERM, [](int) { gStop = true; });
    relay->Run(gStop);
    return 0;
}

// ---- Orchestration ----

std::string Self() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

int Run(const std::map<std::string, std::string>& a) {
    const bool relay = a.count("relay") > 0;
    const long rooms = Get(a, "rooms", 200), procs = Get(a, "procs", 8);
    const long seconds = Get(a, "seconds", 20), serviceCpu = Get(a, "service-cpu", 0);
    const std::string port = std::to_string(Get(a, "port", 47000));
    const std::string service = a.count("service") ? a.at("service") : "";
    static std::string keyEnv = std::string("ARENA_APP_KEY=") + kLoadKey;
    pid_t server;
    if (relay) {
        server = Spawn({Self(), "relay", "--port", port}, static_cast<int>(serviceCpu));
    } else {
        server = Spawn({service, "--address", "127.0.0.1", "--port", port, "--workers", "1",
                        "--log-level", "warn", "--stats-interval", "0"},
                       static_cast<int>(serviceCpu), keyEnv.c_str());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const int64_t setupNs = relay ? 2'000'000'000 + rooms * 5 * 1'000'000 : 8'000'000'000;
    const int64_t startNs = NowNs() + setupNs;
    const int64_t stopNs = startNs + seconds * 1'000'000'000;
    std::vector<pid_t> bots;
    std::vector<std::string> outs;
    long firstRoom = 0;
    for (long p = 0; p < procs; ++p) {
        const long share = rooms / procs + (p < rooms % procs ? 1 : 0);
        outs.push_back("/tmp/room-load-" + std::to_string(getpid()) + "-" + std::to_string(p));
        bots.push_back(Spawn({Self(), relay ? "relay-bots" : "bots", "--port", port, "--rooms",
                              std::to_string(share), "--first-room", std::to_string(firstRoom),
                              "--start-ns", std::to_string(startNs), "--stop-ns",
                              std::to_string(stopNs), "--out", outs.back()},
                             static_cast<int>(1 + (serviceCpu + 1 + p) % (cores - 1))));
        firstRoom += share;
        // The bare relay groups peers by arrival: let each process connect all its bots first.
        if (relay) std::this_thread::sleep_for(std::chrono::milliseconds(share * 5 * 2 + 200));
    }
    while (NowNs() < startNs + 2'000'000'000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double cpu0 = CpuSeconds(server);
    const int64_t t0 = NowNs();
    while (NowNs() < stopNs) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double cpu = (CpuSeconds(server) - cpu0) / ((NowNs() - t0) / 1e9);
    const long rss = RssKiB(server);
    for (pid_t b : bots) waitpid(b, nullptr, 0);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    std::vector<float> beats, states;
    for (const auto& o : outs) {
        std::ifstream f(o, std::ios::binary);
        uint64_t n = 0;
        f.read(reinterpret_cast<char*>(&n), 8);
        std::vector<float> v(n);
        f.read(reinterpret_cast<char*>(v.data()), static_cast<long>(n * 4));
        beats.insert(beats.end(), v.begin(), v.end());
        f.read(reinterpret_cast<char*>(&n), 8);
        v.resize(n);
        f.read(reinterpret_cast<char*>(v.data()), static_cast<long>(n * 4));
        states.insert(states.end(), v.begin(), v.end());
        std::remove(o.c_str());
    }
    std::printf("SUMMARY %s rooms=%ld bots=%ld cpu=%.1f%% rss=%ldKiB delivered_per_s=%.0f "
                "delivered_per_cpu_s=%.0f beat_p50=%.2fms beat_p99=%.2fms beat_max=%.2fms "
                "state_p50=%.2fms state_p99=%.2fms\n",
                relay ? "bare-relay" : "room-service", rooms, rooms * 5, cpu * 100, rss,
                (beats.size() + states.size()) / static_cast<double>(seconds),
                (beats.size() + states.size()) / static_cast<double>(seconds) / std::max(cpu, 1e-3),
                Percentile(beats, 0.5), Percentile(beats, 0.99), Percentile(beats, 1.0),
                Percentile(states, 0.5), Percentile(states, 0.99));
    return 0;
}

// ---- Late join ----

struct JoinSpy final : net::RoomListener {
    size_t messages = 0;
    bool complete = false;
    bool connected = false;
    void OnRoomEvent(const net::RoomEvent& e) override {
        if (std::holds_alternative<net::RoomMessage>(e)) ++messages;
        if (std::holds_alternative<net::JoinComplete>(e)) complete = true;
        if (std::holds_alternative<net::ConnectedToMaster>(e)) connected = true;
    }
};

int LateJoin(const std::map<std::string, std::string>& a) {
    const long messages = Get(a, "messages", 10000), runs = Get(a, "runs", 9);
    const std::string port = std::to_string(Get(a, "port", 47100));
    static std::string keyEnv = std::string("ARENA_APP_KEY=") + kLoadKey;
    const pid_t server = Spawn({a.at("service"), "--address", "127.0.0.1", "--port", port,
                                "--workers", "1", "--log-level", "warn", "--stats-interval", "0",
                                "--reliable-burst", "1000000", "--reliable-rate", "1000000",
                                "--reliable-bytes-burst", "100000000", "--reliable-bytes-rate",
                                "100000000"},
                               0, keyEnv.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    net::ConnectSettings cs;
    cs.port = static_cast<uint16_t>(std::stoi(port));
    cs.appKey = kLoadKey;

    JoinSpy fillerSpy;
    net::RoomClient filler(std::make_unique<net::EnetClientTransport>());
    filler.SetListener(&fillerSpy);
    filler.Connect(cs);
    while (!fillerSpy.connected) filler.Poll();
    filler.CreateRoom("cached", 5, true);
    while (!fillerSpy.complete) filler.Poll();
    const net::ObjectId id = filler.Instantiate("Karakter", {}, {}, {});
    for (long i = 0; i < messages; ++i) {
        filler.SendRoomMessage(id, "TambahScoreGlobal", {static_cast<int32_t>(i)});
        if (i % 256 == 255) filler.Poll();
    }
    for (int i = 0; i < 200; ++i) {
        filler.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<float> times;
    for (long r = 0; r < runs; ++r) {
        JoinSpy spy;
        net::RoomClient joiner(std::make_unique<net::EnetClientTransport>());
        joiner.SetListener(&spy);
        joiner.Connect(cs);
        while (!spy.connected) {
            joiner.Poll();
            filler.Poll();
        }
        const int64_t t0 = NowNs();
        joiner.JoinRandomRoom();
        while (!spy.complete && NowNs() - t0 < 5'000'000'000) {
            joiner.Poll();
            filler.Poll();
        }
        const float ms = static_cast<float>((NowNs() - t0) / 1e6);
        times.push_back(ms);
        std::printf("run %ld: %.2f ms, %zu buffered messages received%s\n", r + 1, ms,
                    spy.messages, spy.complete ? "" : " (incomplete)");
        joiner.Disconnect();
        for (int i = 0; i < 20; ++i) {
            filler.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::printf("SUMMARY latejoin messages=%ld median=%.2fms min=%.2fms max=%.2fms\n", messages,
                Percentile(times, 0.5), Percentile(times, 0.0), Percentile(times, 1.0));
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: room-load run|latejoin|bots|relay-bots|relay [--flags]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const auto args = ParseArgs(argc, argv, 2);
    if (mode == "run") return Run(args);
    if (mode == "latejoin") return LateJoin(args);
    if (mode == "bots") return RunServiceBots(args);
    if (mode == "relay-bots") return RunRelayBots(args);
    if (mode == "relay") return RunRelay(args);
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
