/*
 * Drives a real room service and its clients inside one test thread, with an in-memory network in
 * place of sockets. Nothing advances by itself: a test makes a request on a client, then calls
 * Step, which alternates client polls with service updates until requests and replies have
 * crossed. What a session reports lands in its Recorder, which the test then inspects. Raw clients
 * bypass the session layer and go through the same network, but Step does not poll them, so a test
 * pumps them itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/net/room_client.h"
#include "platform/net/transport/memory_network.h"
#include "server/core/room_service.h"

namespace arena::testing {

// Records every report of one session, in order.
class Recorder final : public net::RoomListener {
public:
    void OnRoomEvent(const net::RoomEvent& e) override { events.push_back(e); }

    // Copies out the reports of one type, oldest first, and leaves the record as it was.
    template <class T>
    std::vector<T> All() const {
        std::vector<T> out;
        for (const auto& e : events) {
            if (auto* v = std::get_if<T>(&e)) out.push_back(*v);
        }
        return out;
    }
    template <class T>
    bool Has() const {
        return !All<T>().empty();
    }
    // Searches from the newest report backwards. The reference points into events, so it is good
    // only until the next report arrives or Clear is called; with no report of that type it
    // throws, which fails the test.
    template <class T>
    const T& Last() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (auto* v = std::get_if<T>(&*it)) return *v;
        }
        throw std::runtime_error("no such report");
    }
    void Clear() { events.clear(); }

    std::vector<net::RoomEvent> events;
};

// The client is given the address of recorder, so a Player must stay where it was built; the
// fixture therefore holds players by unique_ptr.
struct Player {
    explicit Player(net::MemoryNetwork& network)
        : client(std::make_unique<net::MemoryClientTransport>(network)) {
        client.SetListener(&recorder);
    }
    net::RoomClient client;
    Recorder recorder;
    bool paused = false;  // a paused player does not poll: its queue at the service grows
};

inline constexpr uint16_t kPort = 7000;
inline constexpr const char* kAppKey = "test-application-key";

// Appends every message of a frame from the service that decodes.
inline void DecodeServiceFrame(std::span<const uint8_t> frame,
                               std::vector<net::wire::ServiceMessage>& out) {
    net::wire::FrameReader reader(frame);
    std::span<const uint8_t> body;
    net::wire::ServiceMessage m;
    // A message that fails to decode is skipped and reading goes on with the next, so out may gain
    // fewer entries than the frame has messages.
    while (reader.Next(body)) {
        if (net::wire::DecodeServiceMessage(body, m) == net::wire::WireError::kNone) {
            out.push_back(m);
        }
    }
}

// One service on an in-memory network, and players stepped with it in one thread.
class RoomFixture : public ::testing::Test {
protected:
    explicit RoomFixture(server::ServiceSettings settings = DefaultSettings())
        : directory_(server::DirectorySettings{{kPort}, 100, 10'000'000, 7}),
          transport_(network_, kPort),
          service_(std::move(settings), transport_, network_, directory_) {}

    static server::ServiceSettings DefaultSettings() {
        server::ServiceSettings s;
        s.appKey = kAppKey;
        return s;
    }

    Player& AddPlayer(const std::string& nickname = "",
                      uint16_t protocolVersion = net::wire::kProtocolVersion) {
        // The vector may reallocate as players join, but it moves only the pointers, so references
        // returned earlier stay valid.
        players_.push_back(std::make_unique<Player>(network_));
        Player& p = *players_.back();
        net::ConnectSettings cs;
        cs.protocolVersion = protocolVersion;
        cs.port = kPort;
        cs.appKey = kAppKey;
        cs.nickname = nickname;
        // EXPECT rather than ASSERT, because ASSERT macros need a function returning void. After a
        // failure the player is still returned and the test runs on.
        EXPECT_TRUE(p.client.Connect(cs));
        Step();
        EXPECT_EQ(p.client.state(), net::SessionState::kConnectedToMaster);
        return p;
    }

    // Runs service and sessions until nothing moves (bounded).
    void Step(int rounds = 8) {
        // Runs the full number of rounds with no early exit. With the default 8, an unpaused
        // player is polled 9 times and the service updated 8 times.
        for (int i = 0; i < rounds; ++i) {
            for (auto& p : players_) {
                if (!p->paused) p->client.Poll();
            }
            service_.Update();
        }
        // The loop ends on a service update, so this last poll delivers what that update sent.
        for (auto& p : players_) {
            if (!p->paused) p->client.Poll();
        }
    }

    Player& CreateRoomWith(const std::string& room, const std::string& nickname = "") {
        Player& p = AddPlayer(nickname);
        EXPECT_TRUE(p.client.CreateRoom(room, 5, true));
        Step();
        EXPECT_TRUE(p.client.InRoom());
        return p;
    }

    Player& JoinRandom(const std::string& nickname = "",
                       uint16_t protocolVersion = net::wire::kProtocolVersion) {
        Player& p = AddPlayer(nickname, protocolVersion);
        // Only the sending of the request is checked. Whether the player got into a room is left
        // to the test, so this also serves cases where the join is refused.
        EXPECT_TRUE(p.client.JoinRandomRoom());
        Step();
        return p;
    }

    // A transport speaking raw bytes, for what a well-behaved session never sends.
    struct RawClient {
        explicit RawClient(net::MemoryNetwork& n) : transport(n) {}
        // Drains the transport's waiting events. Messages pile up in received across calls, and
        // disconnected stays set once seen.
        void Pump() {
            net::ClientEvent e;
            while (transport.Poll(e)) {
                if (e.type == net::ClientEvent::Type::kDisconnected) disconnected = true;
                if (e.type == net::ClientEvent::Type::kReceived)
                    DecodeServiceFrame(e.data, received);
            }
        }
        void SendMessage(const net::wire::ClientMessage& m,
                         net::Channel ch = net::Channel::kReliable) {
            std::vector<uint8_t> bytes;
            // On an encoding failure ASSERT records it and returns from this method only: nothing
            // is sent, and the calling test continues.
            ASSERT_TRUE(net::wire::Encode(m, bytes));
            transport.Send(ch, bytes);
        }
        // Gives the first Closing received, or null. The pointer is into received, so a later Pump
        // that adds messages can invalidate it.
        const net::wire::Closing* Closing() const {
            for (const auto& m : received) {
                if (auto* c = std::get_if<net::wire::Closing>(&m)) return c;
            }
            return nullptr;
        }
        net::MemoryClientTransport transport;
        std::vector<net::wire::ServiceMessage> received;
        bool disconnected = false;
    };

    // Connects a raw client and says hello; the service has it on the master after this.
    std::unique_ptr<RawClient> AddRaw(bool hello = true) {
        auto raw = std::make_unique<RawClient>(network_);
        raw->transport.Connect("127.0.0.1", kPort);
        raw->Pump();
        // The service has to take in the connection before the hello is sent, and needs another
        // update afterwards to handle it. With hello false the client is left connected but
        // unannounced.
        service_.Update();
        if (hello)
            raw->SendMessage(net::wire::Hello{net::wire::kProtocolVersion, kAppKey, "raw", 0});
        service_.Update();
        raw->Pump();
        return raw;
    }

    // Declaration order matters: the transport is built on the network, and the service on all
    // three before it. Destruction runs in reverse, so players go first, while the network they
    // use still exists.
    net::MemoryNetwork network_;
    server::RoomDirectory directory_;
    net::MemoryServerTransport transport_;
    server::RoomService service_;
    std::vector<std::unique_ptr<Player>> players_;
};

}  // namespace arena::testing
