#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/log.h"
#include "server/core/service_settings.h"

namespace arena::server {

// ENet's most peers a host, less the headroom a worker keeps to tell extra clients it is full.
inline constexpr size_t kPeerHeadroom = 16;
inline constexpr size_t kMaxConnectionsPerWorker = 4095 - kPeerHeadroom;

// Everything the room-service process is told, from a key=value file and from flags.
struct NodeSettings {
    std::string address = "0.0.0.0";
    uint16_t port = 7000;     // the master port; workers take the ports after it
    int workers = 0;          // 0: one per core
    bool pinWorkers = false;  // worker k on the k-th core the process may run on
    LogLevel logLevel = LogLevel::kInfo;
    double statsIntervalSeconds = 5;
    size_t maxRooms = 10000;
    uint32_t peerTimeoutMinMs = 10000;  // ENet's peer time-outs, as the game's defaults
    uint32_t peerTimeoutMaxMs = 30000;
    ServiceSettings service;
    // Several nodes: the room directory they share in Redis. No redis_host: this process
    // keeps its own directory, as a single node.
    std::string redisHost;
    uint16_t redisPort = 6379;
    int redisDatabase = 0;
    std::string redisPassword;  // from redis_password_file; never logged
    std::string nodeId;         // default: public_host:port
    std::string publicHost;     // default: address, unless that is 0.0.0.0
};

// Fills the defaults that depend on other settings and checks the ones that go together.
bool FinishSettings(NodeSettings& s, std::string& error);

// Reads `key = value` lines; '#' starts a comment. Returns false with `error` on the first
// unknown key or bad value.
bool LoadSettingsFile(const std::string& path, NodeSettings& s, std::string& error);
bool ParseSettingsText(std::string_view text, NodeSettings& s, std::string& error);
// Flags are the keys with '-' for '_': --port 7000, --app-key-file PATH, --config FILE.
// Flags win over the file whatever their order. Sets `help` when --help is given.
bool ParseFlags(const std::vector<std::string>& args, NodeSettings& s, bool& help,
                std::string& error);
std::string HelpText();

}  // namespace arena::server
