// The room service's own work per relayed message, with the transport taken out: frames are
// handed to the service as a socket transport would, and what it sends is only counted. The
// load tool (tools/room_load) measures the same over real ENet, with the kernel's share.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/net/clock.h"
#include "platform/net/wire/limits.h"
#include "platform/net/wire/messages.h"
#include "server/core/room_service.h"

namespace arena {
namespace {

namespace wire = net::wire;

constexpr const char* kKey = "bench-key";

// Takes what the service sends and keeps only the counts.
class CountingTransport final : public net::ServerTransport {
public:
    bool Poll(net::ServerEvent&, int) override { return false; }
    bool Send(net::ConnectionId, net::Channel, std::span<const uint8_t> data) override {
        ++packets;
        bytes += data.size();
        return true;
    }
    void Disconnect(net::ConnectionId) override { ++disconnects; }
    size_t PendingBytes(net::ConnectionId) const override { return 0; }
    void Flush() override {}

    uint64_t packets = 0, bytes = 0, disconnects = 0;
};

class FixedClock final : public net::Clock {
public:
    int64_t NowMicros() const override { return now; }
    int64_t now = 1'000'000;
};

// A room of five on one service; connection 1 is the master and owns object kObject.
struct BenchRoom {
    static constexpr net::ObjectId kObject = wire::kFirstNetworkedObjectId;

    explicit BenchRoom(server::ServiceLimits limits = Unlimited())
        : directory(server::DirectorySettings{{7000}, 100, 10'000'000, 7}),
          service(Settings(limits), transport, clock, directory) {
        for (net::ConnectionId c = 1; c <= 5; ++c) {
            Connect(c);
            if (c == 1) {
                Receive(c, net::Channel::kReliable, Frame(wire::CreateRoom{"bench", 5, true}));
            } else {
                Receive(c, net::Channel::kReliable, Frame(wire::JoinRandomRoom{}));
            }
        }
        Receive(1, net::Channel::kReliable,
                Frame(wire::Instantiate{kObject, "Player", {}, {}, {}}));
        service.Tick();
    }

    static server::ServiceLimits Unlimited() {
        server::ServiceLimits l;
        l.reliableMessagesPerSecond = l.reliableMessagesBurst = 1e12;
        l.reliableBytesPerSecond = l.reliableBytesBurst = 1e15;
        l.unreliableMessagesPerSecond = l.unreliableMessagesBurst = 1e12;
        l.maxCachedMessages = 1'000'000;
        l.maxCacheBytes = size_t{1} << 30;
        return l;
    }
    static server::ServiceSettings Settings(const server::ServiceLimits& limits) {
        server::ServiceSettings s;
        s.appKey = kKey;
        s.limits = limits;
        return s;
    }
    static std::vector<uint8_t> Frame(const wire::ClientMessage& m) {
        std::vector<uint8_t> bytes;
        wire::Encode(m, bytes);
        return bytes;
    }

    void Connect(net::ConnectionId c) {
        net::ServerEvent e;
        e.type = net::ServerEvent::Type::kConnected;
        e.connection = c;
        service.HandleEvent(e);
        Receive(c, net::Channel::kReliable,
                Frame(wire::Hello{wire::kProtocolVersion, kKey, "p" + std::to_string(c), 0}));
    }
    void Receive(net::ConnectionId c, net::Channel ch, const std::vector<uint8_t>& frame) {
        event.type = net::ServerEvent::Type::kReceived;
        event.connection = c;
        event.channel = ch;
        event.data.assign(frame.begin(), frame.end());
        service.HandleEvent(event);
    }

    CountingTransport transport;
    FixedClock clock;
    server::RoomDirectory directory;
    server::RoomService service;
    net::ServerEvent event;
};

void Report(benchmark::State& state, const BenchRoom& room, uint64_t packetsBefore,
            uint64_t allocations, double relayedPerIteration) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["allocs_per_msg"] = benchmark::Counter(allocations / n);
    state.counters["packets_out_per_msg"] =
        benchmark::Counter(static_cast<double>(room.transport.packets - packetsBefore) / n);
    state.SetItemsProcessed(static_cast<int64_t>(n * relayedPerIteration));
}

// Player 1 sends `frame` once an iteration and the service ticks, after 100 unmeasured rounds.
void RelayEach(benchmark::State& state, BenchRoom& room, net::Channel channel,
               const std::vector<uint8_t>& frame) {
    for (int i = 0; i < 100; ++i) room.Receive(1, channel, frame), room.service.Tick();
    const uint64_t packets = room.transport.packets;
    bench::AllocationScope allocs;
    for (auto _ : state) {
        room.Receive(1, channel, frame);
        room.service.Tick();
    }
    Report(state, room, packets, allocs.Count(), 1);
}

// One state update in, four out: the bulk of a room's traffic.
void BM_RelayState(benchmark::State& state) {
    BenchRoom room;
    const auto frame = BenchRoom::Frame(wire::SendState{BenchRoom::kObject, net::Bytes(40, 7)});
    RelayEach(state, room, net::Channel::kUnreliable, frame);
}
BENCHMARK(BM_RelayState);

// A room message that late joiners need not see.
void BM_RelayUnbufferedMessage(benchmark::State& state) {
    BenchRoom room;
    const auto frame = BenchRoom::Frame(wire::SendRoomMessage{
        BenchRoom::kObject, "Hit", 0, 0, {int32_t{3}, std::string("abcdefghijkl")}});
    RelayEach(state, room, net::Channel::kReliable, frame);
}
BENCHMARK(BM_RelayUnbufferedMessage);

// A buffered restatement that replaces the previous one: the cache stays one entry long.
void BM_RelayReplacingMessage(benchmark::State& state) {
    BenchRoom room;
    const auto frame =
        BenchRoom::Frame(wire::SendRoomMessage{BenchRoom::kObject,
                                               "SetSkin",
                                               net::kMessageBuffered | net::kMessageReplaces,
                                               0,
                                               {int32_t{4}}});
    RelayEach(state, room, net::Channel::kReliable, frame);
}
BENCHMARK(BM_RelayReplacingMessage);

// A late joiner of a room with 10,000 buffered messages: the service's side of the replay,
// from the join request to the last frame handed to the transport; then it leaves.
void BM_LateJoinReplay10k(benchmark::State& state) {
    BenchRoom room;
    for (int32_t i = 0; i < 10000; ++i) {
        room.Receive(
            1, net::Channel::kReliable,
            BenchRoom::Frame(wire::SendRoomMessage{
                BenchRoom::kObject, "Score", net::kMessageBuffered, 0, {i, std::string(8, 's')}}));
        if (i % 64 == 63) room.service.Tick();
    }
    room.service.Tick();
    // Player 5 leaves, so that the room has a seat for the joiner.
    room.Receive(5, net::Channel::kReliable, BenchRoom::Frame(wire::LeaveRoom{}));
    room.service.Tick();
    const auto join = BenchRoom::Frame(wire::JoinRandomRoom{});
    const auto leave = BenchRoom::Frame(wire::LeaveRoom{});
    const uint64_t bytes = room.transport.bytes;
    for (auto _ : state) {
        room.Receive(5, net::Channel::kReliable, join);
        room.service.Tick();
        state.PauseTiming();
        room.Receive(5, net::Channel::kReliable, leave);
        room.service.Tick();
        state.ResumeTiming();
    }
    state.counters["replay_bytes"] =
        benchmark::Counter(static_cast<double>(room.transport.bytes - bytes) /
                           static_cast<double>(state.iterations()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_LateJoinReplay10k)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace arena

BENCHMARK_MAIN();
