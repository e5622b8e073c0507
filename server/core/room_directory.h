#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/net/wire/messages.h"
#include "server/core/directory.h"

namespace arena::server {

struct DirectorySettings {
    std::vector<uint16_t> shardPorts = {0};  // one entry per shard; the public port of each
    size_t maxRooms = 10000;
    int64_t reservationMicros = 10'000'000;
    uint64_t seed = 1;  // tickets and random joins; the service seeds it from the system
};

// Every room of the process, whichever shard (worker) holds it: names, capacity, players and
// held seats. Matchmaking and the room count read it; each shard reports arrivals and
// departures. Thread-safe; calls are rare next to room traffic, so one mutex is enough.
// Answers come at once, inside the call.
class RoomDirectory final : public Directory {
public:
    explicit RoomDirectory(DirectorySettings settings);

    size_t TotalRooms() const override { return RoomCount(); }
    void SeatRandom(int shard, int64_t nowMicros, SeatDone done) override;
    void SeatCreate(int shard, std::string_view name, uint8_t maxPlayers, bool open,
                    int64_t nowMicros, SeatDone done) override;
    void ClaimSeat(int shard, uint64_t ticket, int64_t nowMicros, ClaimDone done) override;
    void PlayerGone(int, std::string_view room) override { Release(room); }

    size_t RoomCount() const;
    // A seat in a random open room with a free seat, on the asking shard when it has one
    // (no redirect, and one connection fewer).
    Seat ReserveRandom(int shard, int64_t nowMicros);
    // A new room, placed on the shard with the fewest players (the asking one on a tie), and
    // a seat in it.
    Seat ReserveCreate(int shard, std::string_view name, uint8_t maxPlayers, bool open,
                       int64_t nowMicros);
    // Turns a seat into a player of the room, if the ticket is live and the room is on `shard`.
    std::optional<RoomTerms> Claim(uint64_t ticket, int shard, int64_t nowMicros);
    // A player of the room has gone. Returns true when the room itself is gone.
    bool Release(std::string_view room);

    int ShardCount() const { return static_cast<int>(settings_.shardPorts.size()); }
    uint16_t PortOf(int shard) const { return settings_.shardPorts.at(shard); }

private:
    struct Entry {
        RoomTerms terms;
        int shard = 0;
        int players = 0;
        std::vector<std::pair<uint64_t, int64_t>> held;  // ticket, expiry
    };

    void ExpireLocked(int64_t nowMicros);
    Seat HoldLocked(const std::string& room, Entry& entry, int64_t nowMicros);

    DirectorySettings settings_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> rooms_;
    std::unordered_map<uint64_t, std::string> tickets_;
    std::vector<int> shardLoad_;
    std::mt19937_64 random_;
};

}  // namespace arena::server
