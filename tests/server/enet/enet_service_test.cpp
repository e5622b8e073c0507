// The service as its own process over real ENet on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "tests/server/enet_fixture.h"

namespace arena::testing {
namespace {

// Plays whole sessions against a room service running as its own process, with real ENet clients
// on loopback. The fixture starts a fresh service for each of its tests, and Connect hands out
// players that have already reached the master. Nothing gets into a player's recorder until that
// player is polled, so a step sends, pumps until the awaited event is recorded, and only then
// asserts. The last test stands outside the fixture and starts the process itself, because there
// the service has to fail.
TEST_F(EnetServiceTest, RoomLifeOverLoopback) {
    EnetPlayer& a = Connect("A");
    ASSERT_TRUE(a.client.CreateRoom("abcdefghij12345", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return a.recorder.Has<net::JoinComplete>(); }));
    ASSERT_TRUE(a.client.LoadScene("GameOnline"));
    const net::ObjectId enemy = a.client.Instantiate("Musuh", {1, 0, 2}, {}, {int32_t{50}});
    for (int i = 0; i < 200; ++i) a.client.SendRoomMessage(enemy, "Tertembak", {int32_t{1}});
    a.client.SendRoomMessage(enemy, "SetSkin", {int32_t{1}}, {true, true, 0, true});
    a.client.SendRoomMessage(enemy, "SetSkin", {int32_t{4}}, {true, true, 0, true});

    // Joiners arrive at the master port; rooms may sit on either worker.
    EnetPlayer& b = Connect("B");
    ASSERT_TRUE(b.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has<net::JoinComplete>(); }));
    EXPECT_EQ(b.client.RoomName(), "abcdefghij12345");
    EXPECT_EQ(b.client.Scene(), "GameOnline");
    EXPECT_EQ(b.recorder.All<net::ObjectCreated>().size(), 1u);
    const auto messages = b.recorder.All<net::RoomMessage>();
    // The 200 hits were sent with default options and are replayed in full. Both SetSkin messages
    // were sent as replacing, so only the later one is left: 200 + 1 = 201, with the value 4 last.
    ASSERT_EQ(messages.size(), 201u);
    EXPECT_EQ(messages.back().name, "SetSkin");
    EXPECT_EQ(std::get<int32_t>(messages.back().args[0]), 4);

    // State goes one way, from the owner only.
    ASSERT_TRUE(a.client.SendState(enemy, std::vector<uint8_t>(40, 3)));
    ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has<net::StateUpdate>(); }));

    // A second room, then the master of the first leaves.
    EnetPlayer& c = Connect("C");
    ASSERT_TRUE(c.client.CreateRoom("second", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return c.client.InRoom(); }));
    a.client.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has<net::MasterChanged>(); }));
    EXPECT_TRUE(b.client.IsMasterClient());
    // There is no separate wait here: the enemy's destruction has to be recorded by the time
    // MasterChanged is.
    EXPECT_EQ(b.recorder.Last<net::ObjectDestroyed>().objectId, enemy);

    // A clean stop tells every client why.
    EXPECT_EQ(WEXITSTATUS(service_->Terminate()), 0);
    ASSERT_TRUE(PumpUntil([&] {
        return b.recorder.Has<net::Disconnected>() && c.recorder.Has<net::Disconnected>();
    }));
    for (EnetPlayer* p : {&b, &c}) {
        EXPECT_EQ(p->recorder.Last<net::Disconnected>().cause, net::DisconnectCause::kService);
        EXPECT_EQ(p->recorder.Last<net::Disconnected>().code, net::CloseCode::kShutdown);
    }
}

TEST_F(EnetServiceTest, MalformedFrameCutsOnlyItsSender) {
    EnetPlayer& a = Connect("A");
    ASSERT_TRUE(a.client.CreateRoom("room", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));

    // A raw ENet client that sends a frame the session would never build.
    net::EnetClientTransport raw;
    ASSERT_TRUE(raw.Connect("127.0.0.1", port_));
    net::ClientEvent e;
    bool connected = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The raw client is not one of the fixture's players, so PumpUntil would not poll it. These
    // loops drive it by hand and bound each wait to five seconds.
    while (!connected && std::chrono::steady_clock::now() < until) {
        while (raw.Poll(e)) connected |= e.type == net::ClientEvent::Type::kConnected;
    }
    ASSERT_TRUE(connected);
    std::vector<uint8_t> garbage = {0xff, 0x0f, 4, 1, 2, 3};
    garbage.resize(3000, 0xee);
    ASSERT_TRUE(raw.Send(net::Channel::kReliable, garbage));
    raw.Flush();
    bool cut = false;
    const auto until2 = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!cut && std::chrono::steady_clock::now() < until2) {
        while (raw.Poll(e)) cut |= e.type == net::ClientEvent::Type::kDisconnected;
        // A is serviced in the same loop, so a disconnect that wrongly hit it would show in its
        // state.
        a.client.Poll();
    }
    EXPECT_TRUE(cut);
    // InRoom() alone reads what the client believes; an answered request shows that the service
    // still serves A.
    a.client.GetRoomCount();
    ASSERT_TRUE(PumpUntil([&] { return a.recorder.Has<net::RoomCountReport>(); }));
    EXPECT_TRUE(a.client.InRoom());
}

TEST_F(EnetServiceTest, InterruptStopsCleanlyAndTellsClients) {
    EnetPlayer& a = Connect("A");
    ASSERT_TRUE(a.client.CreateRoom("room", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
    const int status = service_->Terminate(SIGINT);
    // WEXITSTATUS has a meaning only when WIFEXITED holds. On Linux a process killed by SIGINT
    // leaves the raw status 2, whose WEXITSTATUS would also be 0.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(PumpUntil([&] { return a.recorder.Has<net::Disconnected>(); }));
    EXPECT_EQ(a.recorder.Last<net::Disconnected>().code, net::CloseCode::kShutdown);
}

TEST(EnetServiceProcessTest, WithoutAnApplicationKeyItDoesNotStart) {
    const uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    ServiceProcess service(port, nullptr);
    // It exits by itself with a usage error; the signal only ends a service that did not.
    std::optional<int> status;
    // 500 checks 10 ms apart give the process about five seconds to end.
    for (int i = 0; i < 500 && !status; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = service.ExitStatusIfDone();
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    EXPECT_TRUE(UdpPortFree(port));
}

}  // namespace
}  // namespace arena::testing
