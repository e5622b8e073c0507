// Another player's networked creations arriving in a whole game: the room's service (or
// anything posing as one) says the player joined the arena, then creates objects of every
// template the game registers, with fuzzed positions, rotations and creation arguments, sends
// room messages and state to them, and destroys them, while the world runs its frames.
// Nothing may crash; numbers the game refuses never reach it.
#include <deque>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "game/player/spawn_char.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"
#include "scenes/arena/game_online.h"
#include "scenes/game_world.h"

using namespace arena;
using namespace arena::net;

namespace {

// A connection with no network behind it: Poll hands over what the test has queued, while Send
// accepts and drops what the game sends. The queue belongs to the entry function and has to
// outlive the transport.
class ScriptedTransport final : public ClientTransport {
public:
    explicit ScriptedTransport(std::deque<ClientEvent>& events) : events_(events) {}
    bool Connect(std::string_view, uint16_t) override {
        // The connection is reported through the queue, so the session learns of it by polling and
        // not inside its own Connect call.
        events_.push_back({ClientEvent::Type::kConnected, Channel::kReliable, {}});
        return true;
    }
    bool Poll(ClientEvent& out) override {
        if (events_.empty()) return false;
        out = std::move(events_.front());
        events_.pop_front();
        return true;
    }
    bool Send(Channel, std::span<const uint8_t>) override { return true; }
    void Disconnect() override {}
    void Flush() override {}

private:
    std::deque<ClientEvent>& events_;
};

// Wraps one message as a received event, with state on the unreliable channel and the rest on the
// reliable one. A message that Encode refuses is dropped here, so fuzzed values beyond the wire's
// limits go no further.
void Deliver(std::deque<ClientEvent>& events, const wire::ServiceMessage& m) {
    ClientEvent e{
        ClientEvent::Type::kReceived,
        std::holds_alternative<wire::StateUpdate>(m) ? Channel::kUnreliable : Channel::kReliable,
        {}};
    if (wire::Encode(m, e.data)) events.push_back(std::move(e));
}

}  // namespace

// Plays one session per input: connect, join a room as actor 2 beside actor 1, then feed fuzzed
// events with a frame after each. The world, the queue and the session are built anew each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Declared before the world, so it is destroyed after it: the factory below and the transports
    // it makes refer to this queue.
    std::deque<ClientEvent> events;
    World world(1);
    scenes::SetUpGameWorld(world, {.inMemoryStore = true});
    game::SpawnChar::Offline.In(world) = false;
    const std::vector<std::string> templates = world.TemplateNames();
    auto* net = world.GetSystem<NetworkSystem>();
    net->SetTransportFactory([&events] { return std::make_unique<ScriptedTransport>(events); });
    NetworkSettings settings;
    settings.port = 7000;
    settings.appKey = "key";
    net->SetSettings(settings);
    net->ConnectUsingSettings();
    constexpr float kDt = 1.0f / 60.0f;
    world.Step(kDt);  // sends hello
    // The service's answers are queued in the order of a join, from the welcome to JoinComplete,
    // and wait there for the next frames.
    Deliver(events, wire::Welcome{wire::kProtocolVersion});
    Deliver(events, wire::RoomCount{1});
    wire::RoomJoined joined;
    joined.roomName = "fuzz";
    joined.maxPlayers = 5;
    // The game is actor 2 and not the master, so what actor 1 creates belongs to another player.
    joined.actor = 2;
    joined.masterActor = 1;
    joined.scene = scenes::kGameOnlineScene;
    // Lies 100,000 ids above the start of next, which grows by at most one a step, so the scripted
    // creations stay clear of the ids granted to this client.
    joined.idFirst = wire::kFirstNetworkedObjectId + 100000;
    joined.idCount = 1024;
    joined.players = {{1, "remote"}, {2, "me"}};
    Deliver(events, joined);
    Deliver(events, wire::JoinComplete{});
    world.Step(kDt);
    world.Step(kDt);

    ObjectId next = wire::kFirstNetworkedObjectId;
    ObjectId recent = 0;
    // Stops when the input is used up. The cap of 60 bounds the time per input: with up to 30
    // extra frames and one regular frame a step, the loop runs at most 60 * 31 = 1,860 frames.
    for (int step = 0; step < 60 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange<int>(0, 5)) {
            case 0:
            case 1: {
                // The empty test comes first because size() - 1 would wrap around on an empty
                // list.
                const std::string name =
                    templates.empty() || in.ConsumeBool()
                        ? fuzz::Name(in)
                        : templates[in.ConsumeIntegralInRange<size_t>(0, templates.size() - 1)];
                // Half of the creations take a fresh id; the others may repeat one in use. The
                // value is stored before Deliver, so recent can also name an object whose creation
                // was dropped.
                recent = in.ConsumeBool() ? next++ : fuzz::Id(in, recent);
                // Creators 0 to 3 cover both players in the room and two numbers that no player
                // has.
                Deliver(events,
                        wire::ObjectCreated{recent,
                                            name,
                                            in.ConsumeIntegralInRange<ActorNumber>(0, 3),
                                            {fuzz::Number(in), fuzz::Number(in), fuzz::Number(in)},
                                            {fuzz::Number(in), fuzz::Number(in), fuzz::Number(in),
                                             fuzz::Number(in)},
                                            fuzz::Args(in)});
                break;
            }
            case 2:
                Deliver(events, wire::RoomMessage{fuzz::Id(in, recent), fuzz::Name(in),
                                                  in.ConsumeIntegralInRange<ActorNumber>(0, 3),
                                                  fuzz::Args(in)});
                break;
            case 3:
                Deliver(events,
                        wire::StateUpdate{
                            fuzz::Id(in, recent), in.ConsumeIntegralInRange<ActorNumber>(0, 3),
                            in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 256))});
                break;
            case 4:
                Deliver(events, wire::ObjectDestroyed{fuzz::Id(in, recent)});
                break;
            default:
                // Lets up to half a second of game time (30 / 60) pass with nothing new arriving.
                for (int i = in.ConsumeIntegralInRange(1, 30); i > 0; --i) world.Step(kDt);
        }
        world.Step(kDt);
    }
    return 0;
}
