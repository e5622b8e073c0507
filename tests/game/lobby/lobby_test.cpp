#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/arena/stored_profile.h"
#include "game/lobby/join_room.h"
#include "game/player/spawn_char.h"
#include "platform/store/store_system.h"
#include "scenes/game_world.h"
#include "scenes/lobby/lobby_scenes.h"
#include "tests/platform/net/engine/net_world_fixture.h"

namespace arena::testing {
namespace {

class LobbyTest : public NetWorldFixture {
protected:
    // A player's game as the menu leaves it for online play: the connect scene loaded.
    Game& Start(const std::string& name = "", int skin = 0) {
        Game& g = AddGame([](World& w) {
            scenes::SetUpGameWorld(w, {.inMemoryStore = true});
            if (!w.HasScene("GameOnline")) w.RegisterScene("GameOnline", [](World&) {});
            game::SpawnChar::Offline.In(w) = false;  // the menu's online switch
        });
        auto& store = g.world.GetSystem<store::StoreSystem>()->Store();
        if (!name.empty()) game::profile::SetSavedNama(store, name);
        g.world.LoadSceneNow(scenes::kConnectScene);
        // The skin is chosen in the lobby before the join lands.
        RunUntil([&] { return g.world.SceneName() == scenes::kLobbyScene; });
        if (auto* d = g.world.Find("DropDownSkin")) d->GetComponent<Dropdown>()->SetValue(skin);
        RunUntil([&] { return g.world.SceneName() == "GameOnline"; });
        return g;
    }
    void RunUntil(const std::function<bool()>& done, int maxFrames = 120) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame();
    }
    static std::string RoomOf(Game& g) { return g.net->Client()->RoomName(); }
};

TEST_F(LobbyTest, EmptyServiceMakesTheLobbyCreateARoomAndEnterTheArena) {
    Game& a = Start("Ana", 2);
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
    Game& a = Start("Ana");
    Game& b = Start("Budi", 3);
    ASSERT_TRUE(b.net->InRoom());
    EXPECT_EQ(RoomOf(b), RoomOf(a));
    EXPECT_FALSE(b.net->IsMasterClient());
    EXPECT_EQ(b.world.SceneName(), "GameOnline");
    EXPECT_EQ(game::profile::SavedSkin(b.world.GetSystem<store::StoreSystem>()->Store()), 3);
    Frame(3);
    EXPECT_EQ(a.net->NicknameOf(b.net->LocalActor()), "Budi");
}

TEST_F(LobbyTest, FreshInstallationJoinsWithAnEmptyNickname) {
    Game& a = Start();
    EXPECT_TRUE(a.net->InRoom());
    EXPECT_EQ(a.net->NickName(), "");
}

TEST_F(LobbyTest, SixthPlayerFindsTheRoomFullAndOpensItsOwn) {
    Game& first = Start("p1");
    for (int i = 2; i <= 5; ++i) Start("p" + std::to_string(i));
    for (auto& g : games_) ASSERT_EQ(RoomOf(*g), RoomOf(first));
    Game& sixth = Start("p6");
    EXPECT_TRUE(sixth.world.GetLog().Has("Join Room Failed"));
    ASSERT_TRUE(sixth.net->InRoom());
    EXPECT_NE(RoomOf(sixth), RoomOf(first));
    EXPECT_TRUE(sixth.net->IsMasterClient());
    EXPECT_EQ(sixth.world.SceneName(), "GameOnline");
}

}  // namespace
}  // namespace arena::testing
