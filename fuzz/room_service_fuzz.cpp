// The room service's state machine fed frames from several connections at once: handshakes,
// matchmaking, rooms, objects, buffered and replacing messages, state, scenes, leaving and
// time passing, built from fuzzed messages or raw bytes, with its bounds sometimes tight.
// Whatever it sends must decode cleanly; nothing may crash.
#include <array>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "platform/net/transport/memory_network.h"
#include "server/core/room_service.h"

using namespace arena;
using namespace arena::net;

namespace {

constexpr uint16_t kPort = 7000;
constexpr const char* kKey = "fuzz-key";

// One connection to the service, with the two ids that make its requests plausible. Pump learns
// them from the service's messages, and ClientMessageFrom spends them.
struct Client {
    explicit Client(MemoryNetwork& n) : transport(n) {}
    MemoryClientTransport transport;
    ObjectId nextId = 0;  // the next id of its grant, as the service told it
    ObjectId lastObject = 0;

    // Drains the transport and checks each received frame against the limit of its channel. Until
    // it is called, the service's output stays unread.
    void Pump() {
        ClientEvent e;
        while (transport.Poll(e)) {
            if (e.type != ClientEvent::Type::kReceived) continue;
            fuzz::MustDecode<wire::ServiceMessage>(e.data,
                                                   e.channel == Channel::kReliable
                                                       ? wire::kMaxFrameBytes
                                                       : wire::kMaxUnreliableFrameBytes,
                                                   wire::DecodeServiceMessage);
            // MustDecode keeps its decoded messages to itself, so the frame is read a second time
            // to pick out the ids.
            wire::FrameReader reader(e.data);
            std::span<const uint8_t> body;
            wire::ServiceMessage m;
            while (reader.Next(body) &&
                   wire::DecodeServiceMessage(body, m) == wire::WireError::kNone) {
                // A join restarts nextId, while a separate grant is taken only if nextId is still
                // zero: with 40 in hand, a grant starting at 90 changes nothing.
                if (auto* j = std::get_if<wire::RoomJoined>(&m)) nextId = j->idFirst;
                if (auto* g = std::get_if<wire::IdGrant>(&m); g && nextId == 0) nextId = g->first;
                if (auto* c = std::get_if<wire::ObjectCreated>(&m)) lastObject = c->objectId;
            }
        }
    }
};

// Draws one request and sets ch to the channel it belongs on: unreliable for state, reliable for
// the others. The ids known to c are used often, so that requests get past the first checks.
wire::ClientMessage ClientMessageFrom(FuzzedDataProvider& in, Client& c, Channel& ch) {
    ch = Channel::kReliable;
    switch (in.ConsumeIntegralInRange<int>(0, 11)) {
        case 0:
            // Version and key are each right half of the time, so roughly one hello in four has
            // both right.
            return wire::Hello{
                in.ConsumeBool() ? wire::kProtocolVersion : in.ConsumeIntegral<uint16_t>(),
                in.ConsumeBool() ? std::string(kKey) : fuzz::Name(in), fuzz::Name(in),
                in.ConsumeBool() ? 0 : in.ConsumeIntegral<uint64_t>()};
        case 1:
            return wire::GetRoomCount{};
        case 2:
            return wire::JoinRandomRoom{};
        case 3:
            // Half of the names are room0 to room3, so that several clients ask for the same room.
            return wire::CreateRoom{in.ConsumeBool()
                                        ? "room" + std::to_string(in.ConsumeIntegral<uint8_t>() % 4)
                                        : fuzz::Name(in),
                                    in.ConsumeIntegralInRange<uint8_t>(0, 7), in.ConsumeBool()};
        case 4:
            return wire::LeaveRoom{};
        case 5:
            return wire::SetNickname{fuzz::Name(in)};
        case 6: {
            // An id counts as spent as soon as it is used: with nextId at 40, the request carries
            // 40 and nextId becomes 41. Zero means that no id has been granted yet, and it stays
            // zero.
            const ObjectId id = in.ConsumeBool() ? c.nextId : fuzz::Id(in, c.lastObject);
            if (id == c.nextId && c.nextId != 0) ++c.nextId;
            return wire::Instantiate{id,
                                     fuzz::Name(in),
                                     {fuzz::Number(in), fuzz::Number(in), fuzz::Number(in)},
                                     {0, 0, 0, 1},
                                     fuzz::Args(in)};
        }
        case 7:
            return wire::Destroy{fuzz::Id(in, c.lastObject)};
        case 8:
        case 9: {
            // Values 0 to 7 cover the combinations of the three lowest bits, and 8 sets the fourth
            // alone. The number of key arguments is non-zero only together with kMessageReplaces.
            const uint8_t flags = in.ConsumeIntegralInRange<uint8_t>(0, 8);
            const bool replaces = flags & kMessageReplaces;
            return wire::SendRoomMessage{
                fuzz::Id(in, c.lastObject), fuzz::Name(in), flags,
                replaces ? in.ConsumeIntegralInRange<uint8_t>(0, 3) : uint8_t{0}, fuzz::Args(in)};
        }
        case 10:
            ch = Channel::kUnreliable;
            return wire::SendState{fuzz::Id(in, c.lastObject),
                                   in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 300))};
        default:
            return wire::SetScene{fuzz::Name(in)};
    }
}

}  // namespace

// Runs one service with up to six clients over a network in memory. Each step picks a client slot
// and an action, updates the service once and lets some of the clients read. Everything is built
// anew for each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    MemoryNetwork network;
    server::RoomDirectory directory(server::DirectorySettings{{kPort}, 8, 10'000'000, 7});
    MemoryServerTransport transport(network, kPort);
    server::ServiceSettings settings;
    settings.appKey = kKey;
    if (in.ConsumeBool()) {  // tight bounds, so that they are reached
        // Changed through a reference into settings, and so done before the service is constructed
        // from them.
        server::ServiceLimits& l = settings.limits;
        l.maxCachedMessages = in.ConsumeIntegralInRange<size_t>(1, 64);
        l.maxCachedObjects = in.ConsumeIntegralInRange<size_t>(1, 16);
        l.maxCacheBytes = in.ConsumeIntegralInRange<size_t>(64, 1 << 16);
        l.maxClientCacheBytes = in.ConsumeIntegralInRange<size_t>(64, 1 << 16);
        l.maxProcessCacheBytes = in.ConsumeIntegralInRange<size_t>(64, 1 << 17);
        l.maxClientBacklogBytes = in.ConsumeIntegralInRange<size_t>(256, 1 << 16);
        l.maxConnections = in.ConsumeIntegralInRange<size_t>(1, 6);
        l.idBlock = in.ConsumeIntegralInRange<uint32_t>(0, 8);
        l.reliableMessagesBurst = in.ConsumeIntegralInRange(1, 50);
        l.unreliableMessagesBurst = in.ConsumeIntegralInRange(1, 50);
    }
    server::RoomService service(settings, transport, network, directory);
    // A null slot is a client that is not connected, which is why the actions below test it first.
    // Declared last, the clients are destroyed before the service and the network they use.
    std::array<std::unique_ptr<Client>, 6> clients;
    for (int step = 0; step < 300 && in.remaining_bytes() > 0; ++step) {
        const size_t k = in.ConsumeIntegralInRange<size_t>(0, clients.size() - 1);
        std::unique_ptr<Client>& c = clients[k];
        switch (in.ConsumeIntegralInRange<int>(0, 9)) {
            case 0:
                // Replaces whoever held the slot without an explicit Disconnect, unlike the next
                // case. The new client starts with no ids.
                c = std::make_unique<Client>(network);
                c->transport.Connect("127.0.0.1", kPort);
                break;
            case 1:
                if (c) c->transport.Disconnect();
                c.reset();
                break;
            case 2:
                if (c) {
                    // Raw bytes on either channel, sent even if no handshake has taken place.
                    c->transport.Send(in.ConsumeBool() ? Channel::kReliable : Channel::kUnreliable,
                                      in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 9000)));
                }
                break;
            case 3:
            case 4:
            case 5:
            case 6:
                if (c) {
                    Channel ch = Channel::kReliable;
                    std::vector<uint8_t> frame;
                    const int n = in.ConsumeIntegralInRange(1, 3);
                    for (int i = 0; i < n; ++i) {
                        const wire::ClientMessage m = ClientMessageFrom(in, *c, ch);
                        std::vector<uint8_t> one;
                        // A message that does not encode or does not fit is skipped, though
                        // ClientMessageFrom may already have spent an id on it.
                        if (wire::Encode(m, one) &&
                            frame.size() + one.size() <= wire::kMaxFrameBytes)
                            frame.insert(frame.end(), one.begin(), one.end());
                    }
                    // The channel is that of the last message drawn, as each draw sets ch again:
                    // state followed by Destroy goes out reliably as one frame.
                    if (!frame.empty()) c->transport.Send(ch, frame);
                }
                break;
            case 7:
                // The loop moves the network's time only here, by an amount taken from the input,
                // so a replayed input sees the same times.
                network.Advance(in.ConsumeIntegralInRange<int64_t>(0, 70'000'000));
                break;
            // Draws 8 and 9 send nothing, so that the service also updates without a new request.
            default:
                break;
        }
        service.Update();
        // The bool is drawn only for occupied slots. Once the input is used up it comes out false,
        // so nobody reads in such a step.
        for (auto& other : clients)
            if (other && in.ConsumeBool()) other->Pump();  // one that does not read falls behind
    }
    // The service's parting messages are checked as well: each client still there reads to the
    // end, including those that had fallen behind.
    service.Shutdown("fuzz over");
    for (auto& c : clients)
        if (c) c->Pump();
    return 0;
}
