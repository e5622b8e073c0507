// The lobby over real ENet on loopback, with the room service in its own process.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "game/arena/stored_profile.h"
#include "game/player/spawn_char.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"
#include "platform/store/store_system.h"
#include "scenes/game_world.h"
#include "scenes/lobby/lobby_scenes.h"

namespace arena::testing {
namespace {

constexpr const char* kKey = "lobby-enet-test-key";

bool UdpPortFree(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

std::uint16_t FreePortPair() {
    std::mt19937 random(static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(time(nullptr)));
    for (int i = 0; i < 200; ++i) {
        auto port = static_cast<std::uint16_t>(20000 + random() % 40000);
        if (UdpPortFree(port) && UdpPortFree(static_cast<std::uint16_t>(port + 1))) return port;
    }
    return 0;
}

struct ServiceProcess {
    explicit ServiceProcess(std::uint16_t port) {
        pid = fork();
        if (pid == 0) {
            std::string p = std::to_string(port);
            setenv("ARENA_APP_KEY", kKey, 1);
            execl(ROOM_SERVICE_BINARY, "room-service", "--address", "127.0.0.1", "--port",
                  p.c_str(), "--workers", "2", "--log-level", "warn", "--stats-interval", "0",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~ServiceProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    pid_t pid = -1;
};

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
    ServiceProcess service(port);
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
               games[2]->world.SceneName() == "GameOnline" && games[0]->net->Players().size() == 3 &&
               games[0]->net->NicknameOf(games[2]->net->LocalActor()) == "Citra";
    }));
    std::string room = games[0]->net->Client()->RoomName();
    for (auto& g : games) EXPECT_EQ(g->net->Client()->RoomName(), room);
    EXPECT_TRUE(games[0]->net->IsMasterClient());
    EXPECT_FALSE(games[1]->net->IsMasterClient());
}

}  // namespace
}  // namespace arena::testing
