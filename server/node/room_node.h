#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/clock.h"
#include "server/core/log.h"
#include "server/core/room_directory.h"
#include "server/core/room_service.h"
#include "server/enet/enet_server_transport.h"
#include "server/node/node_settings.h"

namespace arena::server {

class RedisDirectory;

// The room service on every core: worker k runs its own ENet host on port + k and its own
// RoomService, so a room's traffic stays on one thread and one socket. The workers share the
// room directory, and each answers a client's first connection from it; a client whose room
// is on another worker is sent on to that worker's port.
class RoomNode {
public:
    struct Figures {
        uint64_t rooms = 0;
        uint64_t players = 0;
        uint64_t connections = 0;
        uint64_t messagesIn = 0;
        uint64_t messagesOut = 0;
        uint64_t bytesIn = 0;
        uint64_t bytesOut = 0;
        uint64_t kicked = 0;
        uint64_t dropped = 0;  // by the service: naming a gone object, or state from a non-holder
        uint64_t unsent = 0;   // state updates queued to ENet and never sent
    };

    // Binds every port and starts the workers; null with `error` if a port cannot be bound.
    static std::unique_ptr<RoomNode> Start(const NodeSettings& settings, Logger& logger,
                                           std::string& error);
    ~RoomNode();

    // Tells every client why, lets that go out, and joins the workers.
    void Stop(const std::string& reason);
    Figures Sum() const;
    int workerCount() const { return static_cast<int>(workers_.size()); }

private:
    struct Worker {
        std::unique_ptr<EnetServerTransport> transport;
        std::unique_ptr<RoomService> service;
        std::thread thread;
    };

    RoomNode() = default;
    void Run(Worker& w);

    net::SteadyClock clock_;
    std::unique_ptr<Directory> directory_;
    RedisDirectory* redis_ = nullptr;  // directory_, when it is shared in Redis
    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<bool> stop_{false};
    std::string stopReason_;
    Logger* logger_ = nullptr;
};

}  // namespace arena::server
