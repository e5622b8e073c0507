// Players' games meeting through the lobby in a room of the room service in its own process,
// over real ENet on loopback. The including test target defines ROOM_SERVICE_BINARY.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"
#include "scenes/arena/game_online.h"
#include "scenes/lobby/lobby_scenes.h"
#include "tests/game/room_entry.h"
#include "tests/server/service_process.h"

namespace arena::testing {

// One player's game, on its way from the connect scene into the arena once stepped.
struct PlayerOverEnet {
    PlayerOverEnet(std::uint16_t port, const std::string& appKey, const std::string& name,
                   const std::function<void(World&)>& extra, net::NetworkSettings s = {}) {
        SetUpRoomPlayer(world, name);
        if (extra) extra(world);
        s.port = port;
        s.appKey = appKey;
        net = world.GetSystem<net::NetworkSystem>();
        net->SetSettings(s);
        world.LoadSceneNow(scenes::kConnectScene);
    }
    void Step() { world.Step(1.0f / 60.0f); }
    bool InArena() const {
        return world.SceneName() == scenes::kGameOnlineScene && net->Client() &&
               net->Client()->InRoom();
    }
    World world;
    net::NetworkSystem* net = nullptr;
};

// Peer time-outs other than the defaults, for the service and every player alike.
struct TimeOuts {
    std::uint32_t minMs = 0, maxMs = 0;
};

// The service's process on a free port and the players who meet there.
class PlayersOverEnet {
public:
    PlayersOverEnet(std::uint16_t port, std::string appKey, TimeOuts timeOuts = {})
        : port_(port),
          appKey_(std::move(appKey)),
          timeOuts_(timeOuts),
          service_(port, appKey_.c_str(), ServiceArgs(timeOuts)) {}

    PlayerOverEnet& Add(const std::string& name, const std::function<void(World&)>& extra = {}) {
        net::NetworkSettings s;
        if (timeOuts_.maxMs != 0) {
            s.peerTimeoutMinMs = timeOuts_.minMs;
            s.peerTimeoutMaxMs = timeOuts_.maxMs;
        }
        players_.push_back(std::make_unique<PlayerOverEnet>(port_, appKey_, name, extra, s));
        return *players_.back();
    }
    PlayerOverEnet& operator[](std::size_t i) { return *players_[i]; }
    ServiceProcess& Service() { return service_; }

    // Steps every game, with a breath between frames for the service's process, until `done`
    // or `limit` has passed.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::seconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            for (auto& p : players_) p->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // The first player into the arena: the service may take a moment to bind, so it retries
    // its connection meanwhile.
    bool FirstInArena() {
        PlayerOverEnet& first = *players_.front();
        return RunUntil([&] {
            if (first.net->Client() &&
                first.net->Client()->state() == net::SessionState::kDisconnected)
                first.net->ConnectUsingSettings();
            return first.InArena();
        });
    }

private:
    static std::vector<std::string> ServiceArgs(TimeOuts t) {
        if (t.maxMs == 0) return {};
        return {"--peer-timeout-min-ms", std::to_string(t.minMs), "--peer-timeout-max-ms",
                std::to_string(t.maxMs)};
    }

    std::uint16_t port_;
    std::string appKey_;
    TimeOuts timeOuts_;
    ServiceProcess service_;
    std::vector<std::unique_ptr<PlayerOverEnet>> players_;
};

}  // namespace arena::testing
