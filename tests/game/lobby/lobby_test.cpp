#include <gtest/gtest.h>

#include <algorithm>

#include "game/arena/stored_profile.h"
#include "game/lobby/join_room.h"
#include "platform/store/store_system.h"
#include "tests/game/players_in_room.h"

namespace arena::testing {
namespace {

class LobbyTest : public PlayersInRoom {
protected:
    static std::string RoomOf(Game& g) { return g.net->Client()->RoomName(); }
};

TEST_F(LobbyTest, EmptyServiceMakesTheLobbyCreateARoomAndEnterTheArena) {
    Game& a = Join("Ana", 2);
    EXPECT_EQ(a.world.SceneName(), "GameOnline");
    ASSERT_TRUE(a.net->InRoom());
    EXPECT_TRUE(a.net->IsMasterClient());
    std::string room = RoomOf(a);
    EXPECT_EQ(room.size(), 15u);
    EXPECT_TRUE(std::all_of(room.begin(), room.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }));
    EXPECT_TRUE(a.world.GetLog().Has("Join Room"));
    auto& store = a.world.GetSystem<store::StoreSystem>()->Store();
    EXPECT_EQ(game::profile::SavedSkin(store), 2);
    EXPECT_EQ(a.net->NickName(), "Ana");
}

TEST_F(LobbyTest, SecondPlayerJoinsTheFirstOnesRoomWithItsNameAndSkin) {
    Game& a = Join("Ana");
    Game& b = Join("Budi", 3);
    ASSERT_TRUE(b.net->InRoom());
    EXPECT_EQ(RoomOf(b), RoomOf(a));
    EXPECT_FALSE(b.net->IsMasterClient());
    EXPECT_EQ(b.world.SceneName(), "GameOnline");
    EXPECT_EQ(game::profile::SavedSkin(b.world.GetSystem<store::StoreSystem>()->Store()), 3);
    Frame(3);
    EXPECT_EQ(a.net->NicknameOf(b.net->LocalActor()), "Budi");
}

TEST_F(LobbyTest, FreshInstallationJoinsWithAnEmptyNickname) {
    Game& a = Join("");
    EXPECT_TRUE(a.net->InRoom());
    EXPECT_EQ(a.net->NickName(), "");
}

TEST_F(LobbyTest, SixthPlayerFindsTheRoomFullAndOpensItsOwn) {
    Game& first = Join("p1");
    for (int i = 2; i <= 5; ++i) Join("p" + std::to_string(i));
    for (auto& g : games_) ASSERT_EQ(RoomOf(*g), RoomOf(first));
    Game& sixth = Join("p6");
    EXPECT_TRUE(sixth.world.GetLog().Has("Join Room Failed"));
    ASSERT_TRUE(sixth.net->InRoom());
    EXPECT_NE(RoomOf(sixth), RoomOf(first));
    EXPECT_TRUE(sixth.net->IsMasterClient());
    EXPECT_EQ(sixth.world.SceneName(), "GameOnline");
}

// Games started with one seed (every window's default) still draw rooms of their own: a sixth
// player whose seed matches the full room's creator used to draw that room's name and fail.
TEST_F(LobbyTest, GamesOfOneSeedDrawRoomNamesOfTheirOwn) {
    const auto sameSeed = [](World& w) { w.GetRandom().Seed(1); };
    Game& first = Join("p1", 0, sameSeed);
    for (int i = 2; i <= 5; ++i) Join("p" + std::to_string(i), 0, sameSeed);
    for (auto& g : games_) ASSERT_EQ(RoomOf(*g), RoomOf(first));
    Game& sixth = Join("p6", 0, sameSeed);
    ASSERT_TRUE(sixth.net->InRoom());
    EXPECT_NE(RoomOf(sixth), RoomOf(first));
    EXPECT_EQ(sixth.world.SceneName(), "GameOnline");
}

// The room service refuses a nickname over its byte limit: a long name stored by an older build
// was seen by its owner and by nobody else. It is cut at a character boundary, the same for all.
TEST_F(LobbyTest, ANameOverTheNicknameLimitIsOneNameForEveryPlayer) {
    const std::string stored = std::string(31, 'a') + "\xC3\xA9" + "bbbb";  // 37 bytes
    const std::string shown = std::string(31, 'a');  // the two-byte character would straddle 32
    Game& a = Join("Ana");
    Game& b = Join("", 0, [&](World& w) {
        w.GetSystem<store::StoreSystem>()->Store().SetString("SavedNama", stored);
    });
    Frame(3);
    EXPECT_EQ(b.net->NickName(), shown);
    EXPECT_EQ(a.net->NicknameOf(b.net->LocalActor()), shown);
    EXPECT_EQ(b.net->NicknameOf(b.net->LocalActor()), shown);
}

}  // namespace
}  // namespace arena::testing
