// The client's session state machine fed what a service (or anything posing as one) may send:
// whole frames, raw or built from fuzzed messages, and transport events, interleaved with the
// game's requests. Whatever the session sends must decode cleanly; nothing may crash.
#include <deque>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "platform/net/room_client.h"

using namespace arena;
using namespace arena::net;

namespace {

// The client's end of a connection without a network. The test fills the public queue and sets
// connectWorks, the client drains the queue through Poll, and each frame the client sends is
// checked on the spot.
class ScriptedTransport final : public ClientTransport {
public:
    bool Connect(std::string_view, uint16_t) override {
        // Drops what was left from an earlier connection. No kConnected is queued here: that event
        // comes from the main loop, so it may arrive late, twice or not at all.
        events.clear();
        return connectWorks;
    }
    bool Poll(ClientEvent& out) override {
        if (events.empty()) return false;
        out = std::move(events.front());
        events.pop_front();
        return true;
    }
    bool Send(Channel ch, std::span<const uint8_t> data) override {
        // The size limit depends on the channel. A bad frame aborts inside the client's own call,
        // which leaves the method that sent it on the stack.
        fuzz::MustDecode<wire::ClientMessage>(
            std::vector<uint8_t>(data.begin(), data.end()),
            ch == Channel::kReliable ? wire::kMaxFrameBytes : wire::kMaxUnreliableFrameBytes,
            wire::DecodeClientMessage);
        return true;
    }
    void Disconnect() override { events.clear(); }
    void Flush() override {}

    std::deque<ClientEvent> events;
    bool connectWorks = true;
};

// Remembers the object the client last reported as created. The main loop feeds that id back, so
// later messages and requests can aim at an object the client has heard of.
struct Listener final : RoomListener {
    ObjectId lastObject = 0;
    void OnRoomEvent(const RoomEvent& e) override {
        if (auto* c = std::get_if<ObjectCreated>(&e)) lastObject = c->objectId;
    }
};

// Draws one of 19 kinds of message and fills it with fuzzed values. The result has the right
// shape, but its content and its moment can be senseless. Actor numbers stay within 0 to 6, so
// that they recur from one message to the next.
wire::ServiceMessage ServiceMessageFrom(FuzzedDataProvider& in, ObjectId recent) {
    switch (in.ConsumeIntegralInRange<int>(0, 18)) {
        case 0:
            // A random 16-bit version would be right once in 65,536 draws, so half of the welcomes
            // carry the right one on purpose.
            return wire::Welcome{in.ConsumeBool() ? wire::kProtocolVersion
                                                  : in.ConsumeIntegral<uint16_t>()};
        case 1:
            return wire::RoomCount{in.ConsumeIntegral<uint32_t>()};
        case 2:
            // The cast takes any 16-bit number, so the client also meets codes that the enum does
            // not name.
            return wire::JoinFailed{static_cast<JoinFailCode>(in.ConsumeIntegral<uint16_t>()),
                                    fuzz::Name(in)};
        case 3:
            return wire::Redirect{in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint64_t>()};
        case 4: {
            wire::RoomJoined j;
            j.roomName = fuzz::Name(in);
            j.maxPlayers = in.ConsumeIntegral<uint8_t>();
            j.open = in.ConsumeBool();
            j.actor = in.ConsumeIntegralInRange<ActorNumber>(0, 6);
            j.masterActor = in.ConsumeIntegralInRange<ActorNumber>(0, 6);
            j.scene = in.ConsumeBool() ? std::string() : fuzz::Name(in);
            // The first id lies within 255 of the start of the networked ids, while the count is
            // any 32-bit number. The range can be empty, or so long that first plus count no
            // longer fits in 32 bits.
            j.idFirst = wire::kFirstNetworkedObjectId + in.ConsumeIntegral<uint8_t>();
            j.idCount = in.ConsumeIntegral<uint32_t>();
            const size_t n = in.ConsumeIntegralInRange<size_t>(0, 6);
            // Players are drawn independently of the fields above, so the list may be empty,
            // repeat a number or lack the very actor and master just named.
            for (size_t i = 0; i < n; ++i)
                j.players.push_back({in.ConsumeIntegralInRange<ActorNumber>(0, 6), fuzz::Name(in)});
            return j;
        }
        case 5:
            return wire::IdGrant{in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegral<uint32_t>()};
        case 6:
            return wire::PlayerEntered{
                {in.ConsumeIntegralInRange<ActorNumber>(0, 6), fuzz::Name(in)}};
        case 7:
            return wire::PlayerLeft{in.ConsumeIntegralInRange<ActorNumber>(0, 6)};
        case 8:
            return wire::PlayerRenamed{
                {in.ConsumeIntegralInRange<ActorNumber>(0, 6), fuzz::Name(in)}};
        case 9:
            return wire::MasterChanged{in.ConsumeIntegralInRange<ActorNumber>(0, 6)};
        case 10:
            // The four rotation numbers are independent of each other, so the rotation is seldom
            // of unit length and can be all zeros.
            return wire::ObjectCreated{
                fuzz::Id(in, recent),
                fuzz::Name(in),
                in.ConsumeIntegralInRange<ActorNumber>(0, 6),
                {fuzz::Number(in), fuzz::Number(in), fuzz::Number(in)},
                {fuzz::Number(in), fuzz::Number(in), fuzz::Number(in), fuzz::Number(in)},
                fuzz::Args(in)};
        case 11:
            return wire::ObjectDestroyed{fuzz::Id(in, recent)};
        case 12:
            return wire::RoomMessage{fuzz::Id(in, recent), fuzz::Name(in),
                                     in.ConsumeIntegralInRange<ActorNumber>(0, 6), fuzz::Args(in)};
        case 13:
            return wire::StateUpdate{fuzz::Id(in, recent),
                                     in.ConsumeIntegralInRange<ActorNumber>(0, 6),
                                     in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 300))};
        case 14:
            return wire::SceneLoad{fuzz::Name(in)};
        case 15:
            return wire::JoinComplete{};
        case 16:
            // Both the kind and the code are cast from raw numbers, so a refusal may name a
            // request that was never made.
            return wire::Refused{static_cast<wire::MessageKind>(in.ConsumeIntegral<uint8_t>()),
                                 static_cast<RefuseCode>(in.ConsumeIntegral<uint16_t>()),
                                 fuzz::Name(in)};
        case 17:
            return wire::LeftRoom{};
        default:
            return wire::Closing{static_cast<CloseCode>(in.ConsumeIntegral<uint16_t>()),
                                 fuzz::Name(in)};
    }
}

}  // namespace

// Runs one session with both sides driven by the input. Draws 0 to 5 act as the service and queue
// events, 6 lets the client read them, and the rest are requests from the game. Queued events wait
// until the client polls, so several can pile up and requests can slip in between.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    auto owned = std::make_unique<ScriptedTransport>();
    // Taken before ownership moves to the client. Moving a unique_ptr does not move the object, so
    // the reference holds for as long as the client keeps this transport.
    ScriptedTransport& transport = *owned;
    RoomClient client(std::move(owned));
    Listener listener;
    client.SetListener(&listener);
    ConnectSettings settings;
    settings.port = 7000;
    settings.appKey = "key";
    client.Connect(settings);
    // Ends at 200 steps or when the input is used up, whichever comes first.
    for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) {
        // Changes only once the listener has heard of a creation, so messages put into one frame
        // below all share the same recent id, even if that frame creates an object.
        const ObjectId recent = listener.lastObject;
        switch (in.ConsumeIntegralInRange<int>(0, 20)) {
            case 0:
                transport.events.push_back({ClientEvent::Type::kConnected, Channel::kReliable, {}});
                break;
            case 1:
                transport.events.push_back(
                    {ClientEvent::Type::kDisconnected, Channel::kReliable, {}});
                break;
            case 2: {  // a raw frame
                // Up to 9,000 arbitrary bytes on either channel, which exercises the splitting of
                // frames and the decoding before any session logic.
                ClientEvent e{ClientEvent::Type::kReceived,
                              in.ConsumeBool() ? Channel::kReliable : Channel::kUnreliable,
                              in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 9000))};
                transport.events.push_back(std::move(e));
                break;
            }
            case 3:
            case 4:
            case 5: {  // a frame of well-formed messages
                // Joins one to four encoded messages into one frame, so that the client also has
                // to handle several in a row from a single event.
                ClientEvent e{ClientEvent::Type::kReceived, Channel::kReliable, {}};
                const int n = in.ConsumeIntegralInRange(1, 4);
                for (int i = 0; i < n; ++i) {
                    std::vector<uint8_t> one;
                    const wire::ServiceMessage m = ServiceMessageFrom(in, recent);
                    // One state update moves the whole frame to the unreliable channel, along with
                    // any other messages it holds, so the client also sees those where they do not
                    // belong.
                    if (std::holds_alternative<wire::StateUpdate>(m))
                        e.channel = Channel::kUnreliable;
                    // A message that does not encode or would overfill the frame is left out, but
                    // a smaller one after it can still fit.
                    if (wire::Encode(m, one) && e.data.size() + one.size() <= wire::kMaxFrameBytes)
                        e.data.insert(e.data.end(), one.begin(), one.end());
                }
                // Nothing is queued when each message drawn was left out.
                if (!e.data.empty()) transport.events.push_back(std::move(e));
                break;
            }
            case 6:
                client.Poll();
                break;
            case 7:
                // Connects again in whatever state the session is, with no Disconnect first.
                // connectWorks keeps its value until the next such draw.
                settings.nickname = fuzz::Name(in);
                transport.connectWorks = in.ConsumeBool();
                client.Connect(settings);
                break;
            case 8:
                client.GetRoomCount();
                break;
            case 9:
                client.JoinRandomRoom();
                break;
            case 10:
                // The player limit runs from -1 to 7, to take in negative and zero requests.
                client.CreateRoom(fuzz::Name(in), in.ConsumeIntegralInRange(-1, 7),
                                  in.ConsumeBool());
                break;
            case 11:
                client.LeaveRoom();
                break;
            case 12:
                client.SetNickname(fuzz::Name(in));
                break;
            case 13:
                client.Instantiate(fuzz::Name(in), {fuzz::Number(in), 0, 0}, {}, fuzz::Args(in));
                break;
            case 14:
                client.Destroy(fuzz::Id(in, recent));
                break;
            case 15: {
                // The options are drawn independently, so odd mixes occur: replacing without
                // buffering, or a keyArgCount of up to 255 when Args gives 18 arguments at most.
                MessageOptions o;
                o.buffered = in.ConsumeBool();
                o.replaces = in.ConsumeBool();
                o.keyArgCount = in.ConsumeIntegral<uint8_t>();
                o.ownerOnly = in.ConsumeBool();
                client.SendRoomMessage(fuzz::Id(in, recent), fuzz::Name(in), fuzz::Args(in), o);
                break;
            }
            case 16:
                client.SendState(fuzz::Id(in, recent),
                                 in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 300)));
                break;
            case 17:
                client.LoadScene(fuzz::Name(in));
                break;
            case 18:
                client.KeepAlive();
                break;
            case 19:
                client.Flush();
                break;
            default:
                client.Disconnect();
        }
    }
    // Handles what was queued after the last poll, so that events from the final steps are not
    // lost.
    client.Poll();
    return 0;
}
