// room-load: load and late-join figures for the room service over real ENet on loopback.
// See Usage() or docs/room-service.md. Bots run in their own processes, pinned to other cores
// than the service's, so that they are not what is measured.
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/room_client.h"
#include "platform/net/transport/enet_client_transport.h"
#include "server/enet/bare_relay.h"
#include "tools/room_load/load_common.h"

namespace {

using namespace arena;
using namespace arena::load;

// A message goes to the other four bots of its room, which is the factor Print uses for the
// expected deliveries.
constexpr int kBotsPerRoom = 5;
constexpr int kStatesPerSecond = 20;
// The first 16 bytes carry a sequence number and a send time on the service path; the remainder is
// filler that brings the payload to size.
constexpr size_t kStateBytes = 40;
constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kDrainNs = kSecond;  // bots keep listening this long after the last send

const char* Usage() {
    return "usage: room-load MODE [--flags]\n\n"
           "  run       bots against the room service (or --relay: the bare ENet relay)\n"
           "  compare   the same traffic against the bare relay and the service, alternately,\n"
           "            --trials times; medians and the service's CPU per message as a ratio\n"
           "  latejoin  a room with --messages buffered messages; a joiner's time from its join\n"
           "            request to the end of its replay, --runs times\n"
           "  memory    --connections clients (100), each in a room of its own, fill their\n"
           "            room's cache until the service stops them; its resident size at the\n"
           "            peak and once every room has closed\n"
           "  joins     --clients sessions (200) over --nodes (3) join, stay --stay-ms (0) and\n"
           "            join again, --rate joins a second in all (1000), polled by --threads\n"
           "            (4); a join's time to its JoinComplete, by path\n"
           "\n"
           "  --rooms N (20)  --procs N bot processes (2)  --seconds N of traffic (3)\n"
           "  --nodes N services sharing a directory in a redis-server of the run's own (1);\n"
           "            bot processes spread over them  --redis-cpu N pins Redis\n"
           "  --workers N service worker hosts (1)  --service-cpu N pins the service, each\n"
           "            worker to its own core from N (not pinned; --no-pin-workers: the\n"
           "            process to those cores, its threads free among them)  --first-port-only: "
           "every\n"
           "            bot's first connection to the first worker (else spread over them)\n"
           "  --service PATH (the room-service beside this tool's build)  --port P\n"
           "  --max-peers N ENet peer slots of each host (its share of the bots x 1.5 + 16)\n"
           "  --pin-bots (one core each)\n"
           "  --service-log  the service's own log and figure lines on standard error\n"
           "  --messages N (10000)  --runs N (9)  --trials N (3)\n\n"
           "The full load: room-load compare --rooms 200 --procs 8 --seconds 20\n"
           "Each bot sends 20 state updates of 40 bytes and 1 buffered room message a second.\n";
}

// A random application key for this run, handed to the service and bots in the environment.
void SetRunKey() {
    // Draws 32 hex digits. The environment passes through fork and exec, so the service and the
    // bot processes started later read the same key without it appearing among their arguments.
    std::random_device entropy;
    char key[33];
    for (int i = 0; i < 32; ++i) key[i] = "0123456789abcdef"[entropy() % 16];
    key[32] = 0;
    setenv("ARENA_APP_KEY", key, 1);
}

std::string RunKey() {
    const char* k = std::getenv("ARENA_APP_KEY");
    return k ? k : "";
}

std::string ServicePath(const Args& a) {
    if (a.count("service")) return a.at("service");
    std::string self = SelfPath();  // build/<preset>/tools/room_load/room-load
    // Cuts three path components, file name first: build/x/tools/room_load/room-load becomes
    // build/x, to which the service's own path is added. An explicit --service skips this.
    for (int i = 0; i < 3 && !self.empty(); ++i) self.resize(self.rfind('/'));
    return self + "/apps/room_service/room-service";
}

uint16_t DefaultPort() {
    // Spreads concurrent runs over ports 40000 to 59999 by process id: 123456 gives 40000 + 3456 =
    // 43456. The value stays the same within a process, so successive trials of one comparison
    // reuse it.
    return static_cast<uint16_t>(40000 + getpid() % 20000);
}

// ---- Start and stop between the orchestrator and the bot processes ----

// A bot process reports it is ready on `readyFd`, then polls while it waits for the start
// time on `goFd` (non-blocking).
struct Gate {
    int readyFd = -1;
    int goFd = -1;
    void Ready() const {
        // One byte stands for one bot process; the orchestrator counts bytes and does not look at
        // their value.
        const char c = 1;
        if (write(readyFd, &c, 1) != 1) std::perror("room-load: ready");
    }
    bool StartTime(int64_t& startNs) const {
        // An empty pipe makes the non-blocking read fail, which reads as "not yet". The
        // orchestrator writes one 8-byte value per process and a process stops reading after its
        // first, so none takes another's. Writes this small are atomic on a pipe.
        return read(goFd, &startNs, sizeof startNs) == static_cast<ssize_t>(sizeof startNs);
    }
};

Gate GateFrom(const Args& a) {
    Gate g{static_cast<int>(GetLong(a, "ready-fd", -1)), static_cast<int>(GetLong(a, "go-fd", -1))};
    // Without O_NONBLOCK the wait for the start time would block in read, and the bots'
    // connections would go unpolled until it arrived. The existing flags are read first so that
    // they are kept.
    fcntl(g.goFd, F_SETFL, fcntl(g.goFd, F_GETFL) | O_NONBLOCK);
    return g;
}

// ---- Bots on the room service ----

struct ServiceBot final : net::RoomListener {
    net::RoomClient client{std::make_unique<net::EnetClientTransport>()};
    // Shared by the bots of this process. They run on one thread, so the counts need no lock.
    Tally* tally = nullptr;
    // The receiver's half of the stream key in the tally, unique within the process.
    uint64_t index = 0;
    // Until the start time is known this maximum makes every send time look too early, so messages
    // that arrive while joining or waiting are left out of the tally.
    int64_t startNs = INT64_MAX;
    // Zero means that this bot has no object, and the send loop then skips it.
    net::ObjectId object = 0;
    bool creator = false;
    std::string room;
    int64_t beatSeq = 0, stateSeq = 0;
    bool complete = false;
    // Zero means no retry is due; otherwise it is the time on the NowNs clock after which to ask
    // for a room again.
    int64_t retryAt = 0;

    void OnRoomEvent(const net::RoomEvent& e) override {
        if (auto* m = std::get_if<net::RoomMessage>(&e)) {
            // A bot's own beat is not a delivery, and the expected total counts four receivers per
            // beat. Messages without the number and time arguments are skipped as well.
            if (m->sender == client.MyActor() || m->args.size() < 2) return;
            const auto* seq = std::get_if<int32_t>(&m->args[0]);
            const auto* ts = std::get_if<net::Bytes>(&m->args[1]);
            if (!seq || !ts || ts->size() < 8) return;
            // Receiver index goes in the high half and the sender's object in the low half: index
            // 2 and object 7 give 8589934599. Each receiver thus follows each sender's sequence
            // separately, and object ids have to fit in 32 bits to keep the keys apart.
            tally->OnBeat(index << 32 | m->objectId, *seq, static_cast<int64_t>(GetU64(ts->data())),
                          startNs);
        } else if (auto* s = std::get_if<net::StateUpdate>(&e)) {
            // The sequence number is in bytes 0 to 7 and the send time in bytes 8 to 15, so a
            // shorter payload cannot be read.
            if (s->payload.size() < 16) return;
            tally->OnState(index << 32 | s->objectId,
                           static_cast<int64_t>(GetU64(s->payload.data())),
                           static_cast<int64_t>(GetU64(s->payload.data() + 8)), startNs);
        } else if (std::holds_alternative<net::JoinComplete>(e)) {
            complete = true;
        } else if (std::holds_alternative<net::ConnectedToMaster>(e)) {
            // The creator opens a room under a chosen name; the others take whichever open room
            // they are given, so a joiner may land in a room other than the one stored in its own
            // field.
            if (creator)
                client.CreateRoom(room, kBotsPerRoom, true);
            else
                client.JoinRandomRoom();
        } else if (std::holds_alternative<net::JoinFailed>(e)) {
            // Sets a time 100 ms ahead instead of asking again at once; the connect loop sends the
            // new request when that time has passed.
            retryAt = NowNs() + 100'000'000;  // the creators are not all there yet
        } else if (auto* d = std::get_if<net::Disconnected>(&e)) {
            // The bots' own Disconnect at the end of the run is no fault of the service, so it is
            // not counted as a cut.
            if (d->cause != net::DisconnectCause::kClient) {
                ++tally->disconnects;
                std::fprintf(stderr, "room-load: bot cut: %s\n", d->reason.c_str());
            }
        }
    }
};

// Connects its share of the bots, gives those in a room an object, reports ready and waits for the
// common start time. It then sends on schedule, listens through the drain time and writes its
// tally to --out. Bots that failed to get a room do not stop the run; they show up as the
// difference between botsInRoom and bots.
int RunServiceBots(const Args& a) {
    const auto port = static_cast<uint16_t>(GetLong(a, "port", 0));
    const long rooms = GetLong(a, "rooms", 1), first = GetLong(a, "first-room", 0);
    const int64_t seconds = GetLong(a, "seconds", 3);
    const Gate gate = GateFrom(a);
    Tally tally;
    std::vector<std::unique_ptr<ServiceBot>> bots;
    for (long r = 0; r < rooms; ++r) {
        for (int i = 0; i < kBotsPerRoom; ++i) {
            auto b = std::make_unique<ServiceBot>();
            b->tally = &tally;
            b->index = bots.size();
            b->creator = i == 0;
            // Numbering continues from --first-room, so names do not clash between bot processes.
            // Measure looks up the same "load" names in the directory.
            b->room = "load" + std::to_string(first + r);
            // The listener is registered by address. Holding bots through unique_ptr keeps that
            // address fixed while the vector grows.
            b->client.SetListener(b.get());
            bots.push_back(std::move(b));
        }
    }
    net::ConnectSettings cs;
    cs.port = port;
    cs.portCount = static_cast<uint16_t>(GetLong(a, "port-count", 1));
    cs.appKey = RunKey();
    cs.nickname = "bot";
    // Creators first, so that every joiner finds an open room.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& b : bots) {
            // Pass 0 connects the creators and pass 1 the joiners.
            if (b->creator == (pass == 0)) b->client.Connect(cs);
        }
        // Each pass gets its own 10 seconds. When they run out, the process goes on with the bots
        // that made it instead of hanging the run.
        const int64_t until = NowNs() + 10 * kSecond;
        bool all = false;
        while (!all && NowNs() < until) {
            all = true;
            // Polls both kinds in both passes, so creators stay serviced while the joiners arrive.
            for (auto& b : bots) {
                b->client.Poll();
                // A retry is cleared before the new request; if that fails too, the JoinFailed
                // handler sets the next one.
                if (b->retryAt && NowNs() > b->retryAt && !b->client.InRoom()) {
                    b->retryAt = 0;
                    b->client.JoinRandomRoom();
                }
                // Just the bots of the current pass decide when it ends, since in pass 0 the
                // joiners have not been told to connect.
                if (b->creator == (pass == 0)) all &= b->complete;
            }
            // Many bot processes joining at once must not spin the cores the nodes need.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    for (auto& b : bots) {
        if (b->client.InRoom()) b->object = b->client.Instantiate("LoadBot", {}, {}, {});
    }
    // Comes after the objects are made, so setup traffic is mostly behind the bots before the
    // orchestrator picks a start time.
    gate.Ready();
    int64_t startNs = 0;
    while (!gate.StartTime(startNs)) {
        for (auto& b : bots) b->client.Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const int64_t stopNs = startNs + seconds * kSecond;
    // From here on the listener counts messages, but just those stamped at or after the common
    // start.
    for (auto& b : bots) b->startNs = startNs;

    // Players are not in step: each bot's phase is drawn over its period.
    const int64_t statePeriod = kSecond / kStatesPerSecond;
    std::vector<int64_t> nextState(bots.size()), nextBeat(bots.size());
    // The seed depends on the first room alone, so a repeated run draws the same phases while
    // processes with different first rooms draw others. RunRelayBots uses the same seed and draw
    // order, which gives both targets the same schedule.
    std::mt19937_64 phase(static_cast<uint64_t>(first) * 977 + 1);
    for (size_t i = 0; i < bots.size(); ++i) {
        // At 20 states a second the period is 50 ms, so a bot's first state falls within the first
        // 50 ms and its first beat within the first second.
        nextState[i] = startNs + static_cast<int64_t>(phase() % statePeriod);
        nextBeat[i] = startNs + static_cast<int64_t>(phase() % kSecond);
    }
    std::vector<uint8_t> payload(kStateBytes, 0xab);
    // Between rounds the process sleeps until its next send, at most a millisecond (which
    // bounds what the wait adds to a measured latency), so a bot process does not hold a core
    // and a run's capacity does not depend on where the bots run.
    constexpr int64_t kMaxNapNs = 1'000'000;
    while (NowNs() < stopNs + kDrainNs) {
        const int64_t before = NowNs();
        int64_t next = before + kMaxNapNs;
        for (size_t i = 0; i < bots.size(); ++i) {
            // After the stop time, and for bots without an object, nothing is due, so their
            // schedule must not shorten the nap. Otherwise a send time left in the past would make
            // the loop spin through the drain.
            if (bots[i]->object && before < stopNs) {
                next = std::min({next, nextState[i], nextBeat[i]});
            }
        }
        // When a send is already overdue, next lies at or before the present and the round starts
        // without sleeping.
        if (next > before) std::this_thread::sleep_for(std::chrono::nanoseconds(next - before));
        const int64_t now = NowNs();
        for (size_t i = 0; i < bots.size(); ++i) {
            ServiceBot& b = *bots[i];
            if (now >= startNs && now < stopNs && b.object) {
                if (now >= nextState[i]) {
                    // Steps from the planned time, not from the present, so delays do not lower
                    // the rate. A bot 120 ms behind on a 50 ms period sends one state per round
                    // until its plan is ahead of the clock again.
                    nextState[i] += statePeriod;
                    // The number is used up even if SendState refuses the update, so a refused
                    // send shows as a gap at the receivers although statesSent does not count it.
                    PutU64(payload.data(), static_cast<uint64_t>(++b.stateSeq));
                    // Reads the clock again, because work for earlier bots in this round would
                    // otherwise be counted as delivery time.
                    PutU64(payload.data() + 8, static_cast<uint64_t>(NowNs()));
                    if (b.client.SendState(b.object, payload)) ++tally.statesSent;
                }
                if (now >= nextBeat[i]) {
                    nextBeat[i] += kSecond;
                    net::Bytes ts(8);
                    PutU64(ts.data(), static_cast<uint64_t>(NowNs()));
                    // The argument order is what the listener expects: a 32-bit number first and
                    // the 8-byte send time second. The text is padding.
                    if (b.client.SendRoomMessage(
                            b.object, "Beat",
                            {static_cast<int32_t>(++b.beatSeq), ts, std::string(12, 'x')})) {
                        ++tally.beatsSent;
                    }
                }
            }
            // Runs for every bot in every round, including the drain, so arrivals are picked up
            // and timed without waiting for that bot's next send.
            b.client.Poll();
        }
    }
    tally.bots = bots.size();
    // Must come before the disconnects below, after which the bots would no longer be in a room.
    for (auto& b : bots) tally.botsInRoom += b->client.InRoom();
    for (auto& b : bots) b->client.Disconnect();
    // The exit status tells whether the figures could be written; the orchestrator finds out by
    // reading the file.
    return tally.Write(GetString(a, "out", "")) ? 0 : 1;
}

// ---- Bots on the bare relay: the same traffic as raw packets of the same sizes ----

int RunRelayBots(const Args& a) {
    const auto port = static_cast<uint16_t>(GetLong(a, "port", 0));
    const long rooms = GetLong(a, "rooms", 1), first = GetLong(a, "first-room", 0);
    const int64_t seconds = GetLong(a, "seconds", 3);
    const Gate gate = GateFrom(a);
    // Bots are numbered across the rooms in blocks of five: 0 to 4 share the first room, 5 to 9
    // the second.
    const size_t count = static_cast<size_t>(rooms * kBotsPerRoom);
    Tally tally;
    std::vector<std::unique_ptr<net::EnetClientTransport>> bots;
    std::vector<bool> up(count, false);
    net::ClientEvent e;
    for (size_t i = 0; i < count; ++i) {
        bots.push_back(std::make_unique<net::EnetClientTransport>());
        bots.back()->Connect("127.0.0.1", port);
    }
    const int64_t until = NowNs() + 10 * kSecond;
    size_t connected = 0;
    while (connected < count && NowNs() < until) {
        for (size_t i = 0; i < count; ++i) {
            while (bots[i]->Poll(e)) {
                // The flag in up keeps a repeated connect event from counting a bot twice, which
                // could end the wait before the others are connected.
                if (e.type != net::ClientEvent::Type::kConnected || up[i]) continue;
                up[i] = true;
                ++connected;
                uint8_t room[4];
                const auto index =
                    static_cast<uint32_t>(first + static_cast<long>(i) / kBotsPerRoom);
                // The first reliable packet after connecting is the room number in four bytes.
                // With first 10, bot 7 sends 10 + 7 / 5 = 11.
                std::memcpy(room, &index, 4);
                bots[i]->Send(net::Channel::kReliable, room);
                bots[i]->Flush();
            }
        }
    }
    gate.Ready();
    int64_t startNs = 0;
    while (!gate.StartTime(startNs)) {
        // Events are thrown away here, but polling has to go on so that the connections stay
        // serviced until the start.
        for (auto& t : bots) {
            while (t->Poll(e)) {
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const int64_t stopNs = startNs + seconds * kSecond;
    const int64_t statePeriod = kSecond / kStatesPerSecond;
    std::vector<int64_t> nextState(count), nextBeat(count), stateSeq(count), beatSeq(count);
    // Same seed and same order of draws as in RunServiceBots, so bot i has the same phases on both
    // targets and a comparison is not skewed by different bursts.
    std::mt19937_64 phase(static_cast<uint64_t>(first) * 977 + 1);
    for (size_t i = 0; i < count; ++i) {
        nextState[i] = startNs + static_cast<int64_t>(phase() % statePeriod);
        nextBeat[i] = startNs + static_cast<int64_t>(phase() % kSecond);
    }
    // u64 sender, u64 sequence, u64 send time, padded to the sizes of the service's messages.
    std::vector<uint8_t> state(kStateBytes + 12, 0), beat(48, 0);
    while (NowNs() < stopNs + kDrainNs) {
        const int64_t now = NowNs();
        for (size_t i = 0; i < count; ++i) {
            auto& t = *bots[i];
            // Bots that did not connect in time are left out of the sending, and they also stay
            // out of botsInRoom.
            if (now >= startNs && now < stopNs && up[i]) {
                bool sent = false;
                if (now >= nextState[i]) {
                    nextState[i] += statePeriod;
                    PutU64(state.data(), i);
                    PutU64(state.data() + 8, static_cast<uint64_t>(++stateSeq[i]));
                    PutU64(state.data() + 16, static_cast<uint64_t>(NowNs()));
                    if (t.Send(net::Channel::kUnreliable, state)) ++tally.statesSent;
                    sent = true;
                }
                if (now >= nextBeat[i]) {
                    nextBeat[i] += kSecond;
                    PutU64(beat.data(), i);
                    PutU64(beat.data() + 8, static_cast<uint64_t>(++beatSeq[i]));
                    PutU64(beat.data() + 16, static_cast<uint64_t>(NowNs()));
                    if (t.Send(net::Channel::kReliable, beat)) ++tally.beatsSent;
                    sent = true;
                }
                // One flush covers a state and a beat that fall due in the same round.
                if (sent) t.Flush();
            }
            while (t.Poll(e)) {
                // Three 64-bit values are read below, so a packet under 24 bytes is dropped.
                if (e.type != net::ClientEvent::Type::kReceived || e.data.size() < 24) continue;
                // The sender number is local to the process. That is enough to keep streams apart,
                // because a room's five bots run in one process.
                const uint64_t stream = i << 32 | GetU64(e.data.data());
                const auto seq = static_cast<int64_t>(GetU64(e.data.data() + 8));
                const auto sentNs = static_cast<int64_t>(GetU64(e.data.data() + 16));
                // The packets carry no type field; the channel they arrive on tells beats from
                // states.
                if (e.channel == net::Channel::kReliable)
                    tally.OnBeat(stream, seq, sentNs, startNs);
                else
                    tally.OnState(stream, seq, sentNs, startNs);
            }
        }
    }
    tally.bots = count;
    tally.botsInRoom = connected;
    for (auto& t : bots) t->Disconnect();
    return tally.Write(GetString(a, "out", "")) ? 0 : 1;
}

// Set from the SIGTERM handler and watched by the relay's loop, hence atomic.
std::atomic<bool> gStop{false};

// Runs in a child process that Measure starts from this same executable. It serves until
// Cluster::Stop sends SIGTERM, then returns normally.
int RunRelay(const Args& a) {
    std::string error;
    auto relay =
        server::BareRelay::Create("127.0.0.1", static_cast<uint16_t>(GetLong(a, "port", 0)),
                                  static_cast<size_t>(GetLong(a, "max-peers", 4095)), &error);
    if (!relay) {
        std::fprintf(stderr, "room-load relay: %s\n", error.c_str());
        return 1;
    }
    signal(SIGTERM, [](int) { gStop = true; });
    relay->Run(gStop);
    return 0;
}

// ---- One measured run ----

struct Figures {
    bool relay = false;
    long rooms = 0;
    double cpu = 0;  // cores used by the service over the measured window
    // Read from the first server alone, even when several nodes run.
    long rssKiB = 0;
    // Beats and states received by the bots, divided by the nominal seconds of traffic; deliveries
    // during the drain are included.
    double deliveredPerSecond = 0;
    // Cores used divided by deliveries a second: 0.5 cores at 50,000 a second is 10 microseconds
    // per message.
    double cpuMicrosPerMessage = 0;
    Tally tally;
    double beatP50 = 0, beatP99 = 0, beatMax = 0, stateP50 = 0, stateP99 = 0;
    std::vector<double> nodeCpu;  // each node's share of `cpu`, with --nodes
    std::vector<long> nodeRooms;  // the rooms whose bots reached each node
    // Stays -1 when no Redis was started, which also tells Print to leave out the line of node
    // figures.
    double redisCpu = -1;         // the shared directory's, with --nodes
};

// The services of a run: one, or --nodes N sharing a directory in a redis-server of the run's
// own on port + 1000; node k on port + k * (workers + 1), pinned to the `workers` cores from
// --service-cpu + k * workers.
struct Cluster {
    std::vector<pid_t> servers;
    pid_t redis = -1;
    void Stop() {
        // Signals the whole group before waiting, so the nodes shut down side by side and the wait
        // is about as long as the slowest. Redis goes last, so the directory is still there while
        // the nodes close.
        for (pid_t s : servers) kill(s, SIGTERM);
        for (pid_t s : servers) waitpid(s, nullptr, 0);
        if (redis > 0) {
            kill(redis, SIGTERM);
            waitpid(redis, nullptr, 0);
        }
        // Forgetting the process ids makes a second Stop do nothing, where it could otherwise
        // signal unrelated processes that got the same ids. The waits above also collect the
        // children's exit status.
        servers.clear();
        redis = -1;
    }
};

// Returns as soon as the processes are forked, without checking that the nodes listen; callers
// pause before connecting. maxConnections applies to each node, and dir is the working directory
// of Redis. With one node there is no Redis and no shared directory.
Cluster StartNodes(const Args& a, long nodes, long workers, long port, long maxConnections,
                   const std::string& dir) {
    Cluster c;
    const long serviceCpu = GetLong(a, "service-cpu", -1);
    const std::string redisPort = std::to_string(port + 1000);
    if (nodes > 1) {
        // The append-only file is off and the log goes to /dev/null, so Redis leaves dir without
        // those files. The caller later removes dir with rmdir, which works just on an empty
        // directory.
        c.redis = Spawn({GetString(a, "redis-server", "/usr/bin/redis-server"), "--port", redisPort,
                         "--bind", "127.0.0.1", "--save", "", "--appendonly", "no", "--dir", dir,
                         "--logfile", "/dev/null"},
                        static_cast<int>(GetLong(a, "redis-cpu", -1)));
        // The nodes refuse to start without it: wait (bounded) until it answers.
        const int64_t until = NowNs() + 10 * kSecond;
        // Each try waits 50 ms and then allows 200 ms to connect. After 10 seconds the nodes are
        // started anyway.
        for (bool up = false; !up && NowNs() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const timeval tv{0, 200'000};
            redisContext* r = redisConnectWithTimeout("127.0.0.1", std::stoi(redisPort), tv);
            // hiredis may return no context at all or one with err set, and the command may return
            // no reply. Each case counts as not up, and whatever was allocated is freed before the
            // next try.
            auto* pong = r && !r->err ? static_cast<redisReply*>(redisCommand(r, "PING")) : nullptr;
            up = pong && pong->type == REDIS_REPLY_STATUS;
            if (pong) freeReplyObject(pong);
            if (r) redisFree(r);
        }
    }
    for (long k = 0; k < nodes; ++k) {
        // Ports step by workers + 1. From port 40000 with two workers, node 0 gets 40000 and node
        // 1 gets 40003.
        std::vector<std::string> args = {ServicePath(a),
                                         "--address",
                                         "127.0.0.1",
                                         "--port",
                                         std::to_string(port + k * (workers + 1)),
                                         "--workers",
                                         std::to_string(workers),
                                         "--max-connections",
                                         std::to_string(maxConnections),
                                         "--log-level",
                                         a.count("service-log") ? "info" : "warn",
                                         "--stats-interval",
                                         a.count("service-log") ? "5" : "0"};
        if (nodes > 1) {
            args.insert(args.end(), {"--redis-url", "redis://127.0.0.1:" + redisPort, "--node-id",
                                     "node" + std::to_string(k)});
        }
        // Each worker on a core of its own: node k on the `workers` cores from
        // --service-cpu + k * workers.
        if (serviceCpu >= 0 && workers > 1 && !a.count("no-pin-workers")) {
            // With a single worker this is not needed, since the affinity set by Spawn already
            // leaves the process one core.
            args.insert(args.end(), {"--pin-workers", "1"});
        }
        // From --service-cpu 2 with two workers, node 1 gets cores 4 and 5. The -1 leaves the node
        // unpinned.
        c.servers.push_back(Spawn(args,
                                  serviceCpu >= 0 ? static_cast<int>(serviceCpu + k * workers) : -1,
                                  static_cast<int>(workers)));
    }
    return c;
}

// Runs one full trial: start the target, start the bots, release them at a common time, sample
// CPU, then collect the tallies. Pass a fresh Figures, because node figures are appended and
// tallies are added to what it holds. False means that the setup failed; lost bots or missing
// tallies still give true.
bool Measure(const Args& a, bool relay, Figures& f) {
    const long rooms = GetLong(a, "rooms", 20);
    // No more processes than rooms, so that with at least one room none is started without work.
    const long procs = std::clamp(GetLong(a, "procs", 2), 1L, std::max(1L, rooms));
    const long seconds = std::max(1L, GetLong(a, "seconds", 3));
    const long serviceCpu = GetLong(a, "service-cpu", -1);
    const long workers = GetLong(a, "workers", 1);
    const std::string port = std::to_string(GetLong(a, "port", DefaultPort()));
    // ENet walks every peer slot of a host on each service call, so each worker gets the
    // slots its share of the bots needs: all of them when every first connection passes
    // through the first worker, else half as many again as its share (arrivals take a seat
    // where they land when they can, so few are in two places at once).
    const long nodeCount = relay ? 1 : std::clamp(GetLong(a, "nodes", 1), 1L, 16L);
    const long botCount = rooms * kBotsPerRoom;
    // Division rounded up. 200 rooms make 1000 bots; over four workers the share is 250, the slots
    // are min(1000, 375) = 375, and the peer limit becomes 391.
    const long share = (botCount + nodeCount * workers - 1) / (nodeCount * workers);
    const long slots = relay || a.count("first-port-only") || workers == 1
                           ? botCount
                           : std::min(botCount, share * 3 / 2);
    const std::string maxPeers = std::to_string(GetLong(a, "max-peers", slots + 16));
    const long cores = std::max(2L, sysconf(_SC_NPROCESSORS_ONLN));
    const bool pinBots = a.count("pin-bots") > 0;
    // The bots' figures go to a directory of this run's own, not to guessable names in /tmp.
    char dir[] = "/tmp/room-load-XXXXXX";
    // mkdtemp fills in the X's in place and creates the directory for this user alone, so dir has
    // to be a writable array and not a literal.
    if (!mkdtemp(dir)) {
        std::perror("room-load");
        return false;
    }

    // With --nodes N, N services share a directory in a redis-server of this run's own; each
    // bot process talks to one node, so the rooms spread over the nodes.
    const long nodes = relay ? 1 : std::clamp(GetLong(a, "nodes", 1), 1L, 16L);
    const long nodeStride = workers + 1;
    // Bots spread their first connections over the workers' ports, unless --first-port-only
    // sends them all through the first worker, as before.
    const long portCount = a.count("first-port-only") ? 1 : workers;
    const std::string redisPort = std::to_string(std::stol(port) + 1000);
    Cluster cluster;
    if (relay) {
        // The relay is this executable again in another mode, so it is pinned, measured and
        // stopped through the same Cluster as a real node.
        cluster.servers.push_back(
            Spawn({SelfPath(), "relay", "--port", port, "--max-peers", maxPeers},
                  static_cast<int>(serviceCpu)));
    } else {
        // Takes off the 16 slots added above, so the service is given the connection limit itself:
        // 391 becomes 375.
        cluster = StartNodes(a, nodes, workers, std::stol(port), std::stol(maxPeers) - 16, dir);
    }
    std::vector<pid_t>& servers = cluster.servers;
    const pid_t redis = cluster.redis;
    const pid_t server = servers.front();
    // A fixed pause for the servers to start listening. A server that is slower than this is met
    // by the bots' own connect wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto stopAll = [&] { cluster.Stop(); };

    // Made after the service started, so that only the bots hold their ends.
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) {
        std::perror("room-load");
        stopAll();
        return false;
    }
    std::vector<pid_t> bots;
    std::vector<std::string> outs;
    long firstRoom = 0;
    f.nodeRooms.assign(static_cast<size_t>(nodes), 0);
    for (long p = 0; p < procs; ++p) {
        // The first processes take the remainder: 20 rooms over 3 processes make 7, 7 and 6.
        const long share = rooms / procs + (p < rooms % procs ? 1 : 0);
        const std::string botPort = std::to_string(std::stol(port) + (p % nodes) * nodeStride);
        // A first estimate from where the bots connect. With Redis it is replaced after the run by
        // what the directory says.
        f.nodeRooms[static_cast<size_t>(p % nodes)] += share;
        outs.push_back(std::string(dir) + "/" + std::to_string(p));
        // Pinned bots cannot move off a core that something else is using: only on request.
        const long serviceCores = relay ? 1 : nodes * workers;
        int cpu =
            pinBots ? static_cast<int>((std::max(serviceCpu, 0L) + serviceCores + p) % cores) : -1;
        // The modulo can wrap a bot back onto a service core. With 8 cores and the service on 2
        // and 3, bot process 6 gets (2 + 2 + 6) % 8 = 2 and is moved to core 4.
        if (cpu >= 0 && cpu >= serviceCpu && cpu < serviceCpu + serviceCores)
            cpu = static_cast<int>((serviceCpu + serviceCores) % cores);
        bots.push_back(Spawn(
            {SelfPath(), relay ? "relay-bots" : "bots", "--port", botPort, "--port-count",
             std::to_string(portCount), "--rooms", std::to_string(share), "--first-room",
             std::to_string(firstRoom), "--seconds", std::to_string(seconds), "--ready-fd",
             std::to_string(ready[1]), "--go-fd", std::to_string(go[0]), "--out", outs.back()},
            cpu));
        firstRoom += share;
    }
    // The orchestrator must give up its own write end. Otherwise the read below would block
    // forever if the bot processes died, instead of seeing the end of the pipe.
    close(ready[1]);
    close(go[0]);
    for (long p = 0; p < procs; ++p) {
        char c;
        // Waits for one byte per process, in whatever order they come. End of file means that no
        // writer is left, so waiting longer is pointless.
        if (read(ready[0], &c, 1) != 1) break;
    }
    // Lies 300 ms ahead so that the processes can read it before it passes. The steady clock is
    // common to processes on one Linux machine, so a single value starts them together.
    const int64_t startNs = NowNs() + 300'000'000;
    for (long p = 0; p < procs; ++p) {
        // A pipe hands each byte to one reader, so the value is written once per process.
        if (write(go[1], &startNs, sizeof startNs) != static_cast<ssize_t>(sizeof startNs)) break;
    }
    close(ready[0]);
    close(go[1]);

    // The service's CPU over the steady part of the run.
    const int64_t warm = std::min<int64_t>(kSecond, seconds * kSecond / 4);
    const int64_t stopNs = startNs + seconds * kSecond;
    while (NowNs() < startNs + warm) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<double> cpu0;
    for (pid_t s : servers) cpu0.push_back(CpuSeconds(s));
    const double redis0 = redis > 0 ? CpuSeconds(redis) : 0;
    // The loop below wakes in steps of 5 ms, so CPU is divided by the time that really passed, not
    // by the planned length.
    const int64_t t0 = NowNs();
    while (NowNs() < stopNs) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double window = (NowNs() - t0) / 1e9;
    f.cpu = 0;
    for (size_t k = 0; k < servers.size(); ++k) {
        f.nodeCpu.push_back((CpuSeconds(servers[k]) - cpu0[k]) / window);
        f.cpu += f.nodeCpu.back();
    }
    if (redis > 0) {
        f.redisCpu = (CpuSeconds(redis) - redis0) / window;
        // Where each room lives, from the directory itself: a room may sit on another node
        // than the one its bots reached.
        f.nodeRooms.assign(static_cast<size_t>(nodes), 0);
        // Asked after the CPU samples are taken, so these lookups do not add to the Redis figure.
        const timeval tv{1, 0};
        if (redisContext* c = redisConnectWithTimeout("127.0.0.1", std::stoi(redisPort), tv)) {
            for (long r = 0; !c->err && r < rooms; ++r) {
                auto* reply =
                    static_cast<redisReply*>(redisCommand(c, "HGET arena:room:load%ld node", r));
                if (!reply) break;
                // Stays -1 when the room has no entry or the value has another form. Such rooms
                // are not counted, so the node totals may add up to less than the number of rooms.
                long k = -1;
                if (reply->type == REDIS_REPLY_STRING) std::sscanf(reply->str, "node%ld", &k);
                if (k >= 0 && k < nodes) ++f.nodeRooms[static_cast<size_t>(k)];
                freeReplyObject(reply);
            }
            redisFree(c);
        }
    }
    // Read while the bots are in their drain time and before the service is stopped, since the
    // figure comes from the live process.
    f.rssKiB = RssKiB(server);
    // The bots write their tallies just before they exit, so they are waited for first. Stopping
    // the service earlier would also cut them off and add to the disconnects.
    for (pid_t b : bots) waitpid(b, nullptr, 0);
    stopAll();

    f.relay = relay;
    f.rooms = rooms;
    for (const auto& o : outs) {
        Tally t;
        // A process without readable figures is reported and the run goes on, so its bots are
        // missing from the printed totals.
        if (!t.Read(o)) std::fprintf(stderr, "room-load: no figures from %s\n", o.c_str());
        f.tally.Merge(t);
        // The files have to go before rmdir, which refuses a directory that is not empty.
        std::remove(o.c_str());
    }
    rmdir(dir);
    Tally& t = f.tally;
    f.deliveredPerSecond =
        static_cast<double>(t.beatsReceived + t.statesReceived) / static_cast<double>(seconds);
    // The check avoids a division by zero when nothing was delivered.
    f.cpuMicrosPerMessage = f.deliveredPerSecond > 0 ? f.cpu * 1e6 / f.deliveredPerSecond : 0;
    f.beatP50 = Percentile(t.beatLatencyMs, 0.5);
    f.beatP99 = Percentile(t.beatLatencyMs, 0.99);
    f.beatMax = Percentile(t.beatLatencyMs, 1.0);
    f.stateP50 = Percentile(t.stateLatencyMs, 0.5);
    f.stateP99 = Percentile(t.stateLatencyMs, 0.99);
    return true;
}

void Print(const Figures& f) {
    const Tally& t = f.tally;
    // Each beat should reach the four other bots: 1000 sent gives 4000 expected. The printed
    // states use the same factor, though some of those may be lost on the unreliable channel.
    const uint64_t expected = t.beatsSent * (kBotsPerRoom - 1);
    std::printf(
        "%-12s rooms=%ld bots=%llu/%llu cpu=%.1f%% rss=%ldKiB delivered=%.0f/s "
        "cpu_per_msg=%.2fus | beats sent=%llu received=%llu/%llu gaps=%llu dup=%llu "
        "reordered=%llu p50=%.2fms p99=%.2fms max=%.2fms | states received=%llu/%llu "
        "p50=%.2fms p99=%.2fms | cut=%llu\n",
        f.relay ? "bare-relay" : "room-service", f.rooms,
        static_cast<unsigned long long>(t.botsInRoom), static_cast<unsigned long long>(t.bots),
        f.cpu * 100, f.rssKiB, f.deliveredPerSecond, f.cpuMicrosPerMessage,
        static_cast<unsigned long long>(t.beatsSent),
        static_cast<unsigned long long>(t.beatsReceived), static_cast<unsigned long long>(expected),
        static_cast<unsigned long long>(t.beatGaps),
        static_cast<unsigned long long>(t.beatDuplicates),
        static_cast<unsigned long long>(t.beatReorders), f.beatP50, f.beatP99, f.beatMax,
        static_cast<unsigned long long>(t.statesReceived),
        static_cast<unsigned long long>(t.statesSent * (kBotsPerRoom - 1)), f.stateP50, f.stateP99,
        static_cast<unsigned long long>(t.disconnects));
    if (f.redisCpu >= 0) {
        std::printf("  nodes:");
        for (size_t k = 0; k < f.nodeCpu.size(); ++k) {
            std::printf(" node%zu cpu=%.1f%% rooms=%ld", k, f.nodeCpu[k] * 100, f.nodeRooms[k]);
        }
        // Redis use is shown in cores and relative to the nodes' sum: 0.02 cores beside 0.5 is 4%.
        std::printf(" | redis cpu=%.2f%% (%.2f%% of the nodes')\n", f.redisCpu * 100,
                    f.cpu > 0 ? f.redisCpu / f.cpu * 100 : 0);
    }
    // Shows a trial's line at once when the output goes to a file or pipe, where stdio would hold
    // it back until later.
    std::fflush(stdout);
}

int Run(const Args& a) {
    Figures f;
    if (!Measure(a, a.count("relay") > 0, f)) return 1;
    Print(f);
    return 0;
}

// Takes a copy, so the caller's order is kept. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int Compare(const Args& a) {
    const long trials = std::max(1L, GetLong(a, "trials", 3));
    std::vector<double> relayCost, serviceCost, relayCpu, serviceCpu;
    for (long i = 0; i < trials; ++i) {
        // Alternate which goes first, so that drift on the machine hits both alike.
        for (bool relay : {i % 2 == 0, i % 2 != 0}) {
            // A new one per run, because Measure adds to the tallies it finds. A failed setup ends
            // the whole comparison without a median.
            Figures f;
            if (!Measure(a, relay, f)) return 1;
            Print(f);
            (relay ? relayCost : serviceCost).push_back(f.cpuMicrosPerMessage);
            (relay ? relayCpu : serviceCpu).push_back(f.cpu);
        }
    }
    // The two ratios are inverses: 4 us for the relay and 6 us for the service print as 1.50 and
    // 0.67x. A zero median prints 0 in place of a division.
    const double r = Median(relayCost), s = Median(serviceCost);
    std::printf(
        "median cpu per delivered message: bare relay %.2fus, room service %.2fus; "
        "service/relay %.2f (the service relays %.2fx the bare relay's rate per core); "
        "median cpu: relay %.1f%%, service %.1f%%\n",
        r, s, r > 0 ? s / r : 0, s > 0 ? r / s : 0, Median(relayCpu) * 100,
        Median(serviceCpu) * 100);
    return 0;
}

// ---- Late join ----

struct JoinSpy final : net::RoomListener {
    // Doubles as the next number expected, since the filler counts its messages from 0.
    size_t messages = 0;
    bool inOrder = true;
    bool complete = false;
    bool connected = false;
    void OnRoomEvent(const net::RoomEvent& e) override {
        if (auto* m = std::get_if<net::RoomMessage>(&e)) {
            const auto* i = m->args.empty() ? nullptr : std::get_if<int32_t>(&m->args[0]);
            // The &= makes one failure stick. With 0, 1, 3 the third message is compared with 2
            // and the flag stays false; a message without a leading number fails too.
            inOrder &= i && *i == static_cast<int32_t>(messages);
            ++messages;
        }
        if (std::holds_alternative<net::JoinComplete>(e)) complete = true;
        if (std::holds_alternative<net::ConnectedToMaster>(e)) connected = true;
    }
};

int LateJoin(const Args& a) {
    const long messages = GetLong(a, "messages", 10000), runs = std::max(1L, GetLong(a, "runs", 9));
    const auto port = static_cast<uint16_t>(GetLong(a, "port", DefaultPort()));
    // The filler sends its messages as fast as it can: the rate limits step aside for it.
    const pid_t server = Spawn({ServicePath(a),
                                "--address",
                                "127.0.0.1",
                                "--port",
                                std::to_string(port),
                                "--workers",
                                "1",
                                "--log-level",
                                "warn",
                                "--stats-interval",
                                "0",
                                "--reliable-burst",
                                "1000000",
                                "--reliable-rate",
                                "1000000",
                                "--reliable-bytes-burst",
                                "100000000",
                                "--reliable-bytes-rate",
                                "100000000",
                                "--max-cached-messages",
                                std::to_string(std::max(messages, 1L))},
                               static_cast<int>(GetLong(a, "service-cpu", -1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    net::ConnectSettings cs;
    cs.port = port;
    cs.appKey = RunKey();

    JoinSpy fillerSpy;
    net::RoomClient filler(std::make_unique<net::EnetClientTransport>());
    filler.SetListener(&fillerSpy);
    filler.Connect(cs);
    // One 5-second limit covers both waits, for the connection and for the room. If the first wait
    // runs out, the second ends at once and the error branch follows.
    const int64_t until = NowNs() + 5 * kSecond;
    while (!fillerSpy.connected && NowNs() < until) filler.Poll();
    filler.CreateRoom("cached", kBotsPerRoom, true);
    while (!fillerSpy.complete && NowNs() < until) filler.Poll();
    if (!fillerSpy.complete) {
        std::fprintf(stderr, "room-load: the service did not answer on port %u\n", port);
        // This early return has to stop and collect the service itself, or it would keep running
        // on the port.
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        return 1;
    }
    const net::ObjectId id = filler.Instantiate("LoadBot", {}, {}, {});
    for (long i = 0; i < messages; ++i) {
        // The number starts at 0 and rises by one, which is what JoinSpy checks.
        filler.SendRoomMessage(id, "Score", {static_cast<int32_t>(i), std::string(8, 's')});
        // Polls after messages 255, 511 and so on, so the connection is serviced during a long
        // fill without a poll per message.
        if (i % 256 == 255) filler.Poll();
    }
    // At least 400 ms of polling, so that queued messages can reach the room before the first
    // joiner asks for it. A message still under way would make that replay come up short.
    for (int i = 0; i < 200; ++i) {
        filler.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<float> times;
    bool allGood = true;
    for (long r = 0; r < runs; ++r) {
        JoinSpy spy;
        net::RoomClient joiner(std::make_unique<net::EnetClientTransport>());
        joiner.SetListener(&spy);
        joiner.Connect(cs);
        while (!spy.connected) {
            joiner.Poll();
            filler.Poll();
        }
        // The clock starts once the joiner is connected, so the figure covers the join and the
        // replay but not the connection handshake.
        const int64_t t0 = NowNs();
        joiner.JoinRandomRoom();
        while (!spy.complete && NowNs() - t0 < 5 * kSecond) {
            joiner.Poll();
            // The filler is polled as well: its connection has to stay alive, because it is the
            // room's standing member between joiners.
            filler.Poll();
        }
        const float ms = static_cast<float>((NowNs() - t0) / 1e6);
        times.push_back(ms);
        // A quick join with lost, extra or reordered messages does not pass. The time is still
        // listed, but the exit status turns to failure.
        const bool good =
            spy.complete && spy.inOrder && spy.messages == static_cast<size_t>(messages);
        allGood &= good;
        std::printf("run %ld: %.2f ms, %zu of %ld buffered messages%s\n", r + 1, ms, spy.messages,
                    messages, good ? ", in order" : " (INCOMPLETE OR OUT OF ORDER)");
        joiner.Disconnect();
        // Gives the service about 40 ms to handle the departure before the next joiner connects,
        // so that runs do not overlap.
        for (int i = 0; i < 20; ++i) {
            filler.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::printf(
        "late join of a room with %ld buffered messages: median %.2f ms (min %.2f, max "
        "%.2f) over %ld runs\n",
        messages, Percentile(times, 0.5), Percentile(times, 0.0), Percentile(times, 1.0), runs);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return allGood ? 0 : 1;
}

// The flags are set and stay set, so the loops in Memory can test them at any later time.
struct FillSpy final : net::RoomListener {
    bool connected = false, joined = false, cut = false, refused = false;
    void OnRoomEvent(const net::RoomEvent& e) override {
        if (std::holds_alternative<net::ConnectedToMaster>(e)) connected = true;
        if (std::holds_alternative<net::JoinComplete>(e)) joined = true;
        if (std::holds_alternative<net::Disconnected>(e)) cut = true;
        if (std::holds_alternative<net::JoinFailed>(e)) refused = true;
    }
};

// The memory attack: many clients, each filling a room of its own with buffered messages.
int Memory(const Args& a) {
    const long count = std::clamp(GetLong(a, "connections", 100), 1L, 1000L);
    const auto port = static_cast<uint16_t>(GetLong(a, "port", DefaultPort()));
    // Rate limits step aside so that the fill takes seconds, not minutes.
    const pid_t server =
        Spawn({ServicePath(a), "--address", "127.0.0.1", "--port", std::to_string(port),
               "--workers", "1", "--log-level", "error", "--stats-interval", "0",
               "--reliable-burst", "1000000", "--reliable-rate", "1000000",
               "--reliable-bytes-burst", "100000000", "--reliable-bytes-rate", "100000000"},
              -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The baseline before any client connects, and also the starting value of the peak.
    const long before = RssKiB(server);
    net::ConnectSettings cs;
    cs.port = port;
    cs.appKey = RunKey();
    struct Filler {
        // Declared before the client, so it is destroyed after it and the client's listener
        // pointer stays valid until the client is gone.
        FillSpy spy;
        std::unique_ptr<net::RoomClient> client;
        net::ObjectId id = 0;
        long sent = 0;
    };
    std::vector<std::unique_ptr<Filler>> fillers;
    for (long i = 0; i < count; ++i) {
        auto f = std::make_unique<Filler>();
        f->client = std::make_unique<net::RoomClient>(std::make_unique<net::EnetClientTransport>());
        f->client->SetListener(&f->spy);
        f->client->Connect(cs);
        fillers.push_back(std::move(f));
    }
    const auto pumpAll = [&] {
        for (auto& f : fillers) f->client->Poll();
    };
    int64_t until = NowNs() + 10 * kSecond;
    // Ends early when everyone is connected; after 10 seconds the run goes on with those that are.
    while (NowNs() < until) {
        pumpAll();
        bool all = true;
        for (auto& f : fillers) all &= f->spy.connected;
        if (all) break;
    }
    for (long i = 0; i < count; ++i) {
        fillers[i]->client->CreateRoom("fill" + std::to_string(i), kBotsPerRoom, true);
    }
    until = NowNs() + 10 * kSecond;
    while (NowNs() < until) {
        pumpAll();
        bool all = true;
        // Joined, refused and cut are the three ways a request can end here, so one refused client
        // does not hold up the wait.
        for (auto& f : fillers) all &= f->spy.joined || f->spy.refused || f->spy.cut;
        if (all) break;
    }
    for (auto& f : fillers) {
        if (f->spy.joined) f->id = f->client->Instantiate("Filler", {}, {});
    }
    // Each sends up to 5 MiB (past the room's default bound), in rounds.
    const net::Bytes blob(1000, 0x5a);
    // Each message carries three blobs of 1000 bytes, so this is 5242880 / 3000 = 1747 messages, a
    // little under 5 MiB of blob data.
    constexpr long kMessages = 5 * 1024 * 1024 / 3000;
    long peak = before;
    until = NowNs() + 120 * kSecond;
    // Ends when a full round finds no one left to send, or after two minutes.
    for (bool busy = true; busy && NowNs() < until;) {
        busy = false;
        for (auto& f : fillers) {
            // A client that the service has cut is no longer in its room and drops out here, so
            // its unsent messages do not keep the loop busy.
            if (!f->client->InRoom() || f->sent >= kMessages) continue;
            busy = true;
            // At most 32 messages, 96,000 blob bytes, before the next client has its turn. The
            // rooms thus grow together, and the peak shows them full at the same time.
            for (int k = 0; k < 32 && f->sent < kMessages; ++k, ++f->sent) {
                f->client->SendRoomMessage(f->id, "Isi",
                                           {static_cast<int32_t>(f->sent), blob, blob, blob});
            }
            f->client->Poll();
        }
        // Sampled once per round, so a shorter spike between two rounds can go unseen.
        peak = std::max(peak, RssKiB(server));
    }
    // At least a second more of polling lets data still queued in the clients reach the service
    // before the last peak sample.
    for (int i = 0; i < 500; ++i) {
        pumpAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    peak = std::max(peak, RssKiB(server));
    long cut = 0, refused = 0;
    for (auto& f : fillers) {
        // Counted before the disconnects below, because FillSpy sets cut for a Disconnected event
        // of whatever cause, the client's own included.
        cut += f->spy.cut ? 1 : 0;
        refused += f->spy.refused ? 1 : 0;
    }
    for (auto& f : fillers) f->client->Disconnect();
    // Two seconds for the service to close the rooms and give memory back before the final sample.
    for (int i = 0; i < 40; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long after = RssKiB(server);
    std::printf(
        "memory: %ld connections, one room each; service rss %.1f MiB at start, %.1f MiB at the "
        "peak, %.1f MiB after every room closed; %ld cut, %ld refused a room\n",
        count, before / 1024.0, peak / 1024.0, after / 1024.0, cut, refused);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 0;
}

}  // namespace

// ---- Joins through the directory ----

// --clients sessions spread over the nodes, together --rate joins a second: each joins a
// random room (or creates one when none has a seat), stays --stay-ms in it (0: leaves once
// in), and joins again on its turn. A join's time runs from the request to its JoinComplete,
// redirects included. The sessions are polled by --threads threads, so that one loop over
// every session does not add its own length to the figures.
int Joins(const Args& a) {
    const long nodes = std::clamp(GetLong(a, "nodes", 3), 1L, 16L);
    const long workers = GetLong(a, "workers", 1);
    const long clients = std::max(1L, GetLong(a, "clients", 200));
    const double rate = std::max(1.0, static_cast<double>(GetLong(a, "rate", 1000)));
    const long seconds = std::max(1L, GetLong(a, "seconds", 10));
    // Not more threads than sessions, so each thread has at least one to poll.
    const long threads = std::clamp(GetLong(a, "threads", 4), 1L, clients);
    const int64_t stayNs = std::max(0L, GetLong(a, "stay-ms", 0)) * 1'000'000;
    const long port = GetLong(a, "port", DefaultPort());
    char dir[] = "/tmp/room-load-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    // The limit holds per node and exceeds the number of sessions, so redirects may gather them on
    // one node without reaching it.
    Cluster cluster = StartNodes(a, nodes, workers, port, clients + 100, dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // What one thread's sessions measured: join times by path.
    struct Figures {
        // Every join goes into all and into exactly one of the other three, so their sizes add up
        // to the total.
        std::vector<float> all, direct, redirected, created;
        uint64_t failures = 0, asked = 0;
    };
    struct Joiner final : net::RoomListener {
        net::RoomClient client{std::make_unique<net::EnetClientTransport>()};
        // Times on the NowNs clock: when the pending join was asked for, when the next turn comes,
        // and when to leave the room. A zero leaveNs means that no leave is due.
        int64_t askedNs = 0, nextNs = 0, leaveNs = 0;
        int64_t stayNs = 0;
        long created = 0;
        bool creating = false, redirected = false;
        // Room names are this prefix and a running number. The closing "x" keeps sessions apart:
        // session 1's room 12 is j1x12, session 11's room 2 is j11x2.
        std::string prefix;
        Figures* figures = nullptr;
        void OnRoomEvent(const net::RoomEvent& e) override {
            if (std::holds_alternative<net::JoinComplete>(e)) {
                // Measured from the first request, so a join that ended in creating a room
                // includes the time of the refused random join.
                const auto ms = static_cast<float>((NowNs() - askedNs) / 1e6);
                // Created is tested first, so a join that was both created and redirected is
                // listed under created.
                figures->all.push_back(ms);
                (creating     ? figures->created
                 : redirected ? figures->redirected
                              : figures->direct)
                    .push_back(ms);
                if (stayNs == 0) {
                    client.LeaveRoom();
                } else {
                    leaveNs = NowNs() + stayNs;
                }
            } else if (auto* f = std::get_if<net::JoinFailed>(&e)) {
                // Having no free room is an expected answer and leads to one attempt at creating a
                // room. A failure during that attempt, or for another reason, counts as failed,
                // and the session tries again at its next turn.
                if (f->code == net::JoinFailCode::kNoRoomAvailable && !creating) {
                    creating = true;
                    client.CreateRoom(prefix + std::to_string(++created), kBotsPerRoom, true);
                } else {
                    ++figures->failures;
                }
            }
        }
        void Ask() {
            askedNs = NowNs();
            // Both flags describe the current join alone, so they are cleared before the request
            // goes out.
            creating = redirected = false;
            client.JoinRandomRoom();
        }
        void Step(int64_t period) {
            const int64_t now = NowNs();
            // The redirect is noticed by looking at the state once per step, and it is remembered
            // because the state has moved on by the time the join completes.
            if (client.state() == net::SessionState::kRedirecting) redirected = true;
            if (leaveNs && now >= leaveNs && client.InRoom()) {
                leaveNs = 0;
                client.LeaveRoom();
            }
            // A session still in a room or in the middle of a join keeps its turn until it is
            // free. nextNs moves by whole periods, so a late session asks again soon and the total
            // rate is held where possible.
            if (now >= nextNs && client.state() == net::SessionState::kConnectedToMaster) {
                nextNs += period;
                Ask();
                ++figures->asked;
            }
            client.Poll();
        }
    };
    // Sized before the sessions take pointers into it; growing it later would leave those pointers
    // dangling.
    std::vector<Figures> figures(static_cast<size_t>(threads));
    std::vector<std::unique_ptr<Joiner>> joiners;
    // Each session's share of the total rate: 200 sessions at 1000 joins a second ask every 200
    // ms.
    const int64_t period = static_cast<int64_t>(clients * 1e9 / rate);
    for (long i = 0; i < clients; ++i) {
        auto j = std::make_unique<Joiner>();
        j->prefix = "j" + std::to_string(i) + "x";
        // The same split as in the polling threads below, so one thread alone writes to a given
        // Figures and no lock is needed.
        j->figures = &figures[static_cast<size_t>(i % threads)];
        j->stayNs = stayNs;
        j->client.SetListener(j.get());
        net::ConnectSettings cs;
        // Sessions take the nodes in turn, using the port spacing of StartNodes.
        cs.port = static_cast<uint16_t>(port + (i % nodes) * (workers + 1));
        cs.portCount = static_cast<uint16_t>(a.count("first-port-only") ? 1 : workers);
        cs.appKey = RunKey();
        cs.nickname = "joiner";
        j->client.Connect(cs);
        joiners.push_back(std::move(j));
    }
    const int64_t connectUntil = NowNs() + 10 * kSecond;
    auto allConnected = [&] {
        for (auto& j : joiners) {
            if (j->client.state() != net::SessionState::kConnectedToMaster) return false;
        }
        return true;
    };
    // Sessions that are not connected after 10 seconds stay in the run and begin asking if they
    // connect later.
    while (!allConnected() && NowNs() < connectUntil) {
        for (auto& j : joiners) j->client.Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const int64_t startNs = NowNs();
    // Spreads the first requests over one period. With 200 sessions and 200 ms they are 1 ms
    // apart, so session 50 starts at 50 ms.
    for (long i = 0; i < clients; ++i) joiners[i]->nextNs = startNs + period * i / clients;
    const double cpu0 = [&] {
        double sum = 0;
        for (pid_t p : cluster.servers) sum += CpuSeconds(p);
        return sum;
    }();
    const double redis0 = cluster.redis > 0 ? CpuSeconds(cluster.redis) : 0;
    std::vector<std::thread> pollers;
    for (long t = 0; t < threads; ++t) {
        // t is copied, since the loop changes it while the threads start. The rest is captured by
        // reference, which holds because the threads are joined before this function returns.
        pollers.emplace_back([&, t] {
            while (NowNs() < startNs + seconds * kSecond) {
                // Thread 1 of 4 polls sessions 1, 5, 9 and so on, so no session is touched by two
                // threads.
                for (long i = t; i < clients; i += threads) joiners[i]->Step(period);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }
    // The lists may be read once the threads have ended, not before.
    for (auto& p : pollers) p.join();
    const double window = (NowNs() - startNs) / 1e9;
    double cpu = 0;
    // Read before the cluster is stopped, because a collected process no longer has its figures in
    // /proc.
    for (pid_t p : cluster.servers) cpu += CpuSeconds(p);
    cpu -= cpu0;
    const double redisCpu = cluster.redis > 0 ? CpuSeconds(cluster.redis) - redis0 : 0;
    cluster.Stop();
    rmdir(dir);
    Figures sum;
    for (Figures& f : figures) {
        // Percentiles cannot be combined from per-thread ones, so the samples themselves are
        // brought together first.
        sum.all.insert(sum.all.end(), f.all.begin(), f.all.end());
        sum.direct.insert(sum.direct.end(), f.direct.begin(), f.direct.end());
        sum.redirected.insert(sum.redirected.end(), f.redirected.begin(), f.redirected.end());
        sum.created.insert(sum.created.end(), f.created.begin(), f.created.end());
        sum.failures += f.failures;
        sum.asked += f.asked;
    }
    std::printf(
        "joins nodes=%ld clients=%ld stay=%ldms asked=%llu (%.0f/s) joined=%zu failed=%llu "
        "p50=%.2fms p99=%.2fms max=%.2fms | nodes cpu=%.1f%% redis cpu=%.1f%% (%.1f%% of the "
        "nodes')\n",
        nodes, clients, static_cast<long>(stayNs / 1'000'000),
        static_cast<unsigned long long>(sum.asked), sum.asked / window, sum.all.size(),
        static_cast<unsigned long long>(sum.failures), Percentile(sum.all, 0.5),
        Percentile(sum.all, 0.99), Percentile(sum.all, 1.0), cpu / window * 100,
        redisCpu / window * 100, cpu > 0 ? redisCpu / cpu * 100 : 0);
    // Pointers are passed because Percentile reorders its argument. A path that was not taken
    // prints 0 samples and zero times.
    for (auto [name, v] : {std::pair{"in a room of the asked worker", &sum.direct},
                           std::pair{"redirected", &sum.redirected},
                           std::pair{"none free: created", &sum.created}}) {
        std::printf("  %-30s %6zu  p50=%.2fms p99=%.2fms max=%.2fms\n", name, v->size(),
                    Percentile(*v, 0.5), Percentile(*v, 0.99), Percentile(*v, 1.0));
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) == "--help") {
        // A call without a mode is an error, with usage on standard error and status 2; a request
        // for help prints to standard output with status 0.
        std::fputs(Usage(), argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string mode = argv[1];
    const Args args = ParseArgs(argc, argv, 2);
    // If a bot process dies early, writing the start time to its pipe then returns an error that
    // Measure can handle, where SIGPIPE would end the orchestrator and leave the servers running.
    signal(SIGPIPE, SIG_IGN);
    // The child modes are handled before SetRunKey, so they keep the key inherited from the
    // orchestrator. A new key here would differ from the one the service was started with.
    if (mode == "bots") return RunServiceBots(args);
    if (mode == "relay-bots") return RunRelayBots(args);
    if (mode == "relay") return RunRelay(args);
    SetRunKey();
    if (mode == "run") return Run(args);
    if (mode == "compare") return Compare(args);
    if (mode == "latejoin") return LateJoin(args);
    if (mode == "memory") return Memory(args);
    if (mode == "joins") return Joins(args);
    std::fprintf(stderr, "room-load: unknown mode %s\n%s", mode.c_str(), Usage());
    return 2;
}
