// A game whose frames stop (a phone in the background, a full-screen advertisement) keeps its
// place in the room while its connection is serviced, over real ENet with the room service in
// its own process, for longer than the service's peer time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/core/world.h"
#include "platform/net/engine/network_identity.h"
#include "tests/game/lobby/players_over_enet.h"

namespace arena::testing {
namespace {

constexpr const char* kKey = "pause-in-room-test-key";
using Clock = std::chrono::steady_clock;

std::vector<SceneObject*> Boxes(PlayerOverEnet& p) {
    std::vector<SceneObject*> out;
    p.world.FindAllWithTag("Kotak", out);
    return out;
}

TEST(PauseInRoom, AServicedConnectionOutlastsThePeerTimeOutAndCatchesUpInOrder) {
    const std::uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    // Peer time-outs shortened from their 10 / 30 s, so that the control drops within the test.
    PlayersOverEnet players(port, kKey, {2000, 5000});
    auto boxTemplate = [](World& w) {
        w.RegisterTemplate("Kotak", [](SceneObject& o) {
            o.SetTag("Kotak");
            o.AddComponent<net::NetworkIdentity>();
        });
    };
    players.Add("Ana", boxTemplate);
    ASSERT_TRUE(players.FirstInArena());
    players.Add("Budi", boxTemplate);
    players.Add("Citra", boxTemplate);
    ASSERT_TRUE(players.RunUntil([&] {
        return players[1].InArena() && players[2].InArena() &&
               players[0].net->Players().size() == 3;
    }));
    PlayerOverEnet& active = players[0];
    PlayerOverEnet& paused = players[1];     // its loop keeps the connection serviced
    PlayerOverEnet& neglected = players[2];  // its loop does nothing: the control

    // Twice the service's longest peer time-out (5 s), so the neglected game is surely dropped
    // before it steps again, on a loaded machine too.
    const auto resume = Clock::now() + std::chrono::milliseconds(10000);
    int made = 0;
    while (Clock::now() < resume) {
        active.Step();
        if (made < 3 && Clock::now() > resume - std::chrono::milliseconds(9000 - 3000 * made)) {
            ASSERT_NE(active.net->Instantiate("Kotak", {static_cast<float>(made), 0, 0}, {}),
                      nullptr);
            ++made;
        }
        paused.net->KeepConnectionAlive();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    ASSERT_EQ(made, 3);
    EXPECT_TRUE(Boxes(paused).empty()) << "nothing reaches the game while it is paused";

    ASSERT_TRUE(players.RunUntil(
        [&] { return Boxes(paused).size() == 3 && active.net->Players().size() == 2; }));
    EXPECT_TRUE(paused.net->Client()->InRoom());
    EXPECT_EQ(paused.world.SceneName(), "GameOnline");
    auto boxes = Boxes(paused);
    ASSERT_EQ(boxes.size(), 3u);
    for (int i = 0; i < 3; ++i)  // created in the order they were sent
        EXPECT_FLOAT_EQ(boxes[static_cast<std::size_t>(i)]->Position().x, static_cast<float>(i));
    // The active player still sees the paused one; the neglected one timed out.
    bool seesPaused = false;
    for (const auto& p : active.net->Players())
        seesPaused = seesPaused || p.actor == paused.net->LocalActor();
    EXPECT_TRUE(seesPaused);
    EXPECT_FALSE(neglected.net->Client()->InRoom());
}

}  // namespace
}  // namespace arena::testing
