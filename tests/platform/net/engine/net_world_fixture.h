#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"
#include "platform/net/transport/memory_network.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "server/core/room_directory.h"
#include "server/core/room_service.h"

namespace arena::testing {

inline constexpr std::uint16_t kServicePort = 7100;
inline constexpr const char* kTestAppKey = "engine-test-key";

// One player's whole game: a world with its networking layer on the in-memory network.
struct Game {
    explicit Game(std::uint64_t seed) : world(seed) {}

    // Uses the world's own networking layer (adding one, and physics, if the set-up did not).
    void Attach(net::MemoryNetwork& network) {
        if (!world.GetSystem<physics::PhysicsSystem>()) world.AddSystem<physics::PhysicsSystem>();
        net = world.GetSystem<net::NetworkSystem>();
        if (!net) net = &world.AddSystem<net::NetworkSystem>(world);
        net->SetTransportFactory(
            [&network] { return std::make_unique<net::MemoryClientTransport>(network); });
        net::NetworkSettings s;
        s.port = kServicePort;
        s.appKey = kTestAppKey;
        net->SetSettings(s);
    }
    World world;
    net::NetworkSystem* net = nullptr;
};

// A room service and several players' games side by side, stepped frame by frame.
class NetWorldFixture : public ::testing::Test {
protected:
    NetWorldFixture()
        : directory_(server::DirectorySettings{{kServicePort}, 100, 10'000'000, 7}),
          transport_(network_, kServicePort),
          service_(Settings(), transport_, network_, directory_) {}

    static server::ServiceSettings Settings() {
        server::ServiceSettings s;
        s.appKey = kTestAppKey;
        return s;
    }

    // `setup` adds facilities and registers templates and scenes before anything runs.
    template <class Setup>
    Game& AddGame(Setup&& setup) {
        games_.push_back(std::make_unique<Game>(games_.size() + 1));
        Game& g = *games_.back();
        setup(g.world);
        g.Attach(network_);
        return g;
    }

    // The engine's own road into a room, with no lobby: `g` connects, then makes the room
    // `room` (`create`) or joins a random one, three frames for each step.
    void Connect(Game& g) {
        EXPECT_TRUE(g.net->ConnectUsingSettings());
        Frame(3);
    }
    void EnterRoom(Game& g, bool create, const std::string& room) {
        if (create)
            EXPECT_TRUE(g.net->CreateRoom(room, 5, true));
        else
            EXPECT_TRUE(g.net->JoinRandomRoom());
        Frame(3);
    }

    // One frame of every game, with the service between them; time moves 1/60 s.
    void Frame(int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            for (auto& g : games_) {
                g->world.Step(1.0f / 60.0f);
                service_.Update();
            }
            network_.Advance(16'667);
        }
    }

    net::MemoryNetwork network_;
    server::RoomDirectory directory_;
    net::MemoryServerTransport transport_;
    server::RoomService service_;
    std::vector<std::unique_ptr<Game>> games_;
};

}  // namespace arena::testing
