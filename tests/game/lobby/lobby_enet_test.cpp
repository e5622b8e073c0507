// The lobby over real ENet on loopback, with the room service in its own process.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/game/lobby/players_over_enet.h"

namespace arena::testing {
namespace {

constexpr const char* kKey = "lobby-enet-test-key";

TEST(LobbyOverEnet, PlayersMeetInOneRoomThroughTheRealService) {
    const std::uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    PlayersOverEnet players(port, kKey);
    players.Add("Ana");
    // The first player must be in the arena before the others are added, so that they find a room
    // to join instead of opening their own.
    ASSERT_TRUE(players.FirstInArena());
    players.Add("Budi");
    players.Add("Citra");
    // Each game learns of the others over the network, so the wait covers both sides: the joiners'
    // scenes, and the first player's count of three with Citra's nickname.
    ASSERT_TRUE(players.RunUntil([&] {
        return players[1].world.SceneName() == "GameOnline" &&
               players[2].world.SceneName() == "GameOnline" &&
               players[0].net->Players().size() == 3 &&
               players[0].net->NicknameOf(players[2].net->LocalActor()) == "Citra";
    }));
    const std::string room = players[0].net->Client()->RoomName();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(players[i].net->Client()->RoomName(), room);
    EXPECT_TRUE(players[0].net->IsMasterClient());
    EXPECT_FALSE(players[1].net->IsMasterClient());
}

}  // namespace
}  // namespace arena::testing
