// The lobby over real ENet on loopback, with the room service in its own process.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "game/arena/stored_profile.h"
#include "game/player/spawn_char.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"
#include "platform/store/store_system.h"
#include "scenes/game_world.h"
#include "scenes/lobby/lobby_scenes.h"
#include "tests/server/service_process.h"

namespace arena::testing {
namespace {

constexpr const char* kKey = "lobby-enet-test-key";

struct PlayerGame {
    PlayerGame(std::uint16_t port, const std::string& name) {
        scenes::SetUpGameWorld(world, {.inMemoryStore = true});
        if (!world.HasScene("GameOnline")) world.RegisterScene("GameOnline", [](World&) {});
        game::SpawnChar::Offline.In(world) = false;  // the menu's online switch
        net::NetworkSettings s;
        s.port = port;
        s.appKey = kKey;
        net = world.GetSystem<net::NetworkSystem>();
        net->SetSettings(s);
        game::profile::SetSavedNama(world.GetSystem<store::StoreSystem>()->Store(), name);
        world.LoadSceneNow(scenes::kConnectScene);
    }
    World world;
    net::NetworkSystem* net = nullptr;
};

TEST(LobbyOverEnet, PlayersMeetInOneRoomThroughTheRealService) {
    std::uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    ServiceProcess service(port, kKey);
    std::vector<std::unique_ptr<PlayerGame>> games;
    auto runUntil = [&](const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            for (auto& g : games) g->world.Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    // The service may take a moment to bind: the first player retries its connection.
    games.push_back(std::make_unique<PlayerGame>(port, "Ana"));
    ASSERT_TRUE(runUntil([&] {
        PlayerGame& g = *games[0];
        if (g.net->Client() && g.net->Client()->state() == net::SessionState::kDisconnected)
            g.net->ConnectUsingSettings();
        return g.world.SceneName() == "GameOnline";
    }));
    games.push_back(std::make_unique<PlayerGame>(port, "Budi"));
    games.push_back(std::make_unique<PlayerGame>(port, "Citra"));
    ASSERT_TRUE(runUntil([&] {
        return games[1]->world.SceneName() == "GameOnline" &&
               games[2]->world.SceneName() == "GameOnline" &&
               games[0]->net->Players().size() == 3 &&
               games[0]->net->NicknameOf(games[2]->net->LocalActor()) == "Citra";
    }));
    std::string room = games[0]->net->Client()->RoomName();
    for (auto& g : games) EXPECT_EQ(g->net->Client()->RoomName(), room);
    EXPECT_TRUE(games[0]->net->IsMasterClient());
    EXPECT_FALSE(games[1]->net->IsMasterClient());
}

}  // namespace
}  // namespace arena::testing
