#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/wire/limits.h"

namespace arena::server {

// Every bound the service keeps. A client past one is disconnected with the reason; the room
// goes on without it.
struct ServiceLimits {
    // A full arena's master sends about 50 reliable messages in its busiest second (creations,
    // removals, kills): the default leaves it twice that and more.
    double reliableMessagesPerSecond = 200;
    double reliableMessagesBurst = 600;
    double reliableBytesPerSecond = 64 * 1024;
    double reliableBytesBurst = 256 * 1024;
    // State goes one message per networked object, each 20 times a second. The master of a
    // full arena sends for its character, its bullets (up to 30 in flight with the rifle held
    // down) and every enemy of the room (the wave's and the area's caps with five players, and
    // the dying): up to about 1,000 a second, measured. The default holds that with headroom
    // (and a master of 60 enemies); a flood far beyond it is still cut.
    double unreliableMessagesPerSecond = 2500;
    double unreliableMessagesBurst = 5000;
    size_t maxCachedMessages = 20000;  // per room
    size_t maxCachedObjects = 4096;    // per room
    size_t maxCacheBytes = 4u << 20;   // per room: encoded creations and messages
    // Per connection: the creations and messages one player has in its room's cache.
    size_t maxClientCacheBytes = 1u << 20;
    // Per process, every room of every worker. Past 3/4 of it no new room opens (`JoinFailed`
    // 10); past it the client whose message would add to it is closed (`Closing` 8).
    size_t maxProcessCacheBytes = 256u << 20;
    // Queued towards one client and not yet taken by it. Above the cache bound, so that a late
    // joiner of a full room still gets its replay.
    size_t maxClientBacklogBytes = 8u << 20;
    // Per service instance. ENet holds at most 4095 peers a host, and the service keeps some
    // above this to tell the extra ones that it is full.
    size_t maxConnections = 4000;
    int64_t handshakeTimeoutMicros = 5'000'000;
    // A connection outside a room that says nothing for this long is closed (`Closing` 11):
    // the game joins a room as soon as it is connected.
    int64_t idleTimeoutMicros = 60'000'000;
    uint32_t idBlock = 1024;  // object ids granted at a time
    uint8_t maxPlayersCap = static_cast<uint8_t>(net::wire::kMaxPlayersPerRoom);
};

// The cached bytes of every service instance of the process.
struct CacheBudget {
    std::atomic<size_t> bytes{0};
};

struct ServiceSettings {
    // The application key clients must present. A setting, never built into the code.
    std::string appKey;
    uint16_t protocolVersion = net::wire::kProtocolVersion;
    ServiceLimits limits;
    // Shared by the process's workers; a service without one makes its own.
    std::shared_ptr<CacheBudget> budget;
};

}  // namespace arena::server
