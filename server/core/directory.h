#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/wire/messages.h"

namespace arena::server {

struct RoomTerms {
    std::string name;
    uint8_t maxPlayers = 0;
    bool open = true;
};

// A seat held in a room for a client that has not arrived yet. When the room lives on
// another shard or node, the ticket is what the client presents there. A directory may take
// a seat on the asking shard itself at once (`taken`: the client is a player of that room
// already, with no ticket to claim), saving the claim's round trip.
struct Seat {
    bool ok = false;
    net::JoinFailCode code = net::JoinFailCode::kNoRoomAvailable;
    std::string message;
    int shard = 0;
    uint64_t ticket = 0;
    std::string host;   // empty: the room is on this node; else the node's public address
    uint16_t port = 0;  // where the client goes when the room is not on the asking shard
    std::optional<RoomTerms> taken;
};

// What a ticket presented to a shard came to: the room's terms, or why not.
struct ClaimResult {
    std::optional<RoomTerms> terms;
    net::JoinFailCode code = net::JoinFailCode::kTicketInvalid;
    std::string message = "the held seat has expired";
};

// Where every room of the service is listed, with its capacity, players and held seats:
// in this process, or shared by several nodes. Each worker (shard) asks for seats and reports
// departures. An answer may come at once, inside the call, or later, from Deliver(shard) on
// the asking shard's own thread: a shared directory answers from a thread of its own, so a
// slow store never stalls room traffic.
class Directory {
public:
    using SeatDone = std::function<void(Seat)>;
    using ClaimDone = std::function<void(ClaimResult)>;

    virtual ~Directory() = default;

    // The rooms of the whole service, as last known; never waits.
    virtual size_t TotalRooms() const = 0;
    virtual void SeatRandom(int shard, int64_t nowMicros, SeatDone done) = 0;
    virtual void SeatCreate(int shard, std::string_view name, uint8_t maxPlayers, bool open,
                            int64_t nowMicros, SeatDone done) = 0;
    virtual void ClaimSeat(int shard, uint64_t ticket, int64_t nowMicros, ClaimDone done) = 0;
    // A player of the room on `shard` has gone.
    virtual void PlayerGone(int shard, std::string_view room) = 0;
    // Runs the answers waiting for `shard`.
    virtual void Deliver(int /*shard*/) {}
};

}  // namespace arena::server
