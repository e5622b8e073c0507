// A game whose frames stop (a phone in the background, a full-screen advertisement) keeps its
// place in the room while its connection is serviced, over real ENet with the room service in
// its own process, for longer than the service's peer time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "game/arena/stored_profile.h"
#include "game/player/spawn_char.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_identity.h"
#include "platform/net/engine/network_system.h"
#include "platform/store/store_system.h"
#include "scenes/game_world.h"
#include "scenes/lobby/lobby_scenes.h"
#include "tests/server/service_process.h"

namespace arena::testing {
namespace {

constexpr const char* kKey = "pause-in-room-test-key";
using Clock = std::chrono::steady_clock;

struct PlayerGame {
    PlayerGame(std::uint16_t port, const std::string& name) {
        scenes::SetUpGameWorld(world, {.inMemoryStore = true});
        if (!world.HasScene("GameOnline")) world.RegisterScene("GameOnline", [](World&) {});
        world.RegisterTemplate("Kotak", [](SceneObject& o) {
            o.SetTag("Kotak");
            o.AddComponent<net::NetworkIdentity>();
        });
        game::SpawnChar::Offline.In(world) = false;
        net::NetworkSettings s;
        s.port = port;
        s.appKey = kKey;
        net = world.GetSystem<net::NetworkSystem>();
        net->SetSettings(s);
        game::profile::SetSavedNama(world.GetSystem<store::StoreSystem>()->Store(), name);
        world.LoadSceneNow(scenes::kConnectScene);
    }
    bool InArena() const { return world.SceneName() == "GameOnline" && net->Client()->InRoom(); }
    std::vector<SceneObject*> BoxList() {
        std::vector<SceneObject*> out;
        world.FindAllWithTag("Kotak", out);
        return out;
    }
    int Boxes() { return static_cast<int>(BoxList().size()); }
    World world;
    net::NetworkSystem* net = nullptr;
};

TEST(PauseInRoom, AServicedConnectionOutlastsThePeerTimeOutAndCatchesUpInOrder) {
    const std::uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    ServiceProcess service(port, kKey);
    std::vector<std::unique_ptr<PlayerGame>> games;
    auto step = [](PlayerGame& g) { g.world.Step(1.0f / 60.0f); };
    auto runUntil = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done() && Clock::now() < deadline) {
            for (auto& g : games) step(*g);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    games.push_back(std::make_unique<PlayerGame>(port, "Ana"));
    ASSERT_TRUE(runUntil(
        [&] {
            PlayerGame& g = *games[0];
            if (g.net->Client() && g.net->Client()->state() == net::SessionState::kDisconnected)
                g.net->ConnectUsingSettings();  // the service may still be binding
            return g.InArena();
        },
        std::chrono::seconds(10)));
    games.push_back(std::make_unique<PlayerGame>(port, "Budi"));
    games.push_back(std::make_unique<PlayerGame>(port, "Citra"));
    ASSERT_TRUE(runUntil(
        [&] {
            return games[1]->InArena() && games[2]->InArena() &&
                   games[0]->net->Players().size() == 3;
        },
        std::chrono::seconds(10)));
    PlayerGame& active = *games[0];
    PlayerGame& paused = *games[1];     // its loop keeps the connection serviced
    PlayerGame& neglected = *games[2];  // its loop does nothing: the control

    // Longer than the service's longest peer time-out (5 s): the neglected game is dropped.
    const auto resume = Clock::now() + std::chrono::milliseconds(7000);
    int made = 0;
    while (Clock::now() < resume) {
        step(active);
        if (made < 3 && Clock::now() > resume - std::chrono::milliseconds(6000 - 1500 * made)) {
            ASSERT_NE(active.net->Instantiate("Kotak", {static_cast<float>(made), 0, 0}, {}),
                      nullptr);
            ++made;
        }
        paused.net->KeepConnectionAlive();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    ASSERT_EQ(made, 3);
    EXPECT_EQ(paused.Boxes(), 0) << "nothing reaches the game while it is paused";

    ASSERT_TRUE(runUntil([&] { return paused.Boxes() == 3 && active.net->Players().size() == 2; },
                         std::chrono::seconds(10)));
    EXPECT_TRUE(paused.net->Client()->InRoom());
    EXPECT_EQ(paused.world.SceneName(), "GameOnline");
    auto boxes = paused.BoxList();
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
