/*
 * Keeps the count of rooms, players and held seats for all shards under one mutex. A reservation
 * picks or creates a room and holds a seat under a random ticket; a claim on the room's shard
 * turns that ticket into a player, and a release takes the player off again. Reservations and
 * claims first sweep out lapsed tickets, so stale seats do not block a room. A shard's load counts
 * held seats as well as players, and a room is dropped once it has neither.
 */
#include "server/core/room_directory.h"

#include <algorithm>

namespace arena::server {

using net::JoinFailCode;

RoomDirectory::RoomDirectory(DirectorySettings settings)
    : settings_(std::move(settings)), random_(settings_.seed) {
    // With no ports given, one shard with port 0 is assumed, so there is at least one load entry
    // for min_element to find.
    if (settings_.shardPorts.empty()) settings_.shardPorts.push_back(0);
    shardLoad_.assign(settings_.shardPorts.size(), 0);
}

size_t RoomDirectory::RoomCount() const {
    std::lock_guard lock(mutex_);
    return rooms_.size();
}

// Each lapsed seat leaves tickets_, the shard's load and the held list together, or the three
// would disagree. A seat whose expiry equals now has lapsed. The caller must hold the mutex.
void RoomDirectory::ExpireLocked(int64_t now) {
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        Entry& e = it->second;
        auto expired = [now](const auto& h) { return h.second <= now; };
        for (const auto& h : e.held) {
            if (expired(h)) {
                tickets_.erase(h.first);
                --shardLoad_[e.shard];
            }
        }
        std::erase_if(e.held, expired);
        if (e.players == 0 && e.held.empty()) {
            it = rooms_.erase(it);
        } else {
            ++it;
        }
    }
}

Seat RoomDirectory::HoldLocked(const std::string& room, Entry& entry, int64_t now) {
    // Ticket 0 is skipped because a hello carrying 0 means no ticket; a number still in use is
    // drawn again.
    uint64_t ticket = 0;
    while (ticket == 0 || tickets_.contains(ticket)) ticket = random_();
    entry.held.emplace_back(ticket, now + settings_.reservationMicros);
    tickets_[ticket] = room;
    ++shardLoad_[entry.shard];
    Seat seat;
    seat.ok = true;
    seat.shard = entry.shard;
    seat.ticket = ticket;
    seat.port = settings_.shardPorts.at(entry.shard);
    return seat;
}

Seat RoomDirectory::ReserveRandom(int shard, int64_t now) {
    std::lock_guard lock(mutex_);
    ExpireLocked(now);
    std::vector<std::pair<const std::string, Entry>*> candidates;
    size_t local = 0;  // the asking shard's rooms lead the list
    for (auto& kv : rooms_) {
        const Entry& e = kv.second;
        if (e.terms.open && e.players + static_cast<int>(e.held.size()) < e.terms.maxPlayers) {
            candidates.push_back(&kv);
            // Swapping keeps the asking shard's rooms in front: with A and B elsewhere and C
            // local, the list A, B, C becomes C, B, A and local is 1. The resize below then leaves
            // only C.
            if (e.shard == shard) std::swap(candidates[local++], candidates.back());
        }
    }
    if (local > 0) candidates.resize(local);
    if (candidates.empty()) {
        Seat none;
        none.code = JoinFailCode::kNoRoomAvailable;
        none.message = rooms_.empty() ? "no room exists" : "no open room has a free seat";
        return none;
    }
    auto* pick =
        candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(random_)];
    return HoldLocked(pick->first, pick->second, now);
}

Seat RoomDirectory::ReserveCreate(int asking, std::string_view name, uint8_t maxPlayers, bool open,
                                  int64_t now) {
    std::lock_guard lock(mutex_);
    ExpireLocked(now);
    Seat fail;
    if (rooms_.contains(name)) {
        fail.code = JoinFailCode::kNameTaken;
        fail.message = "a room of that name exists";
        return fail;
    }
    if (rooms_.size() >= settings_.maxRooms) {
        fail.code = JoinFailCode::kServiceFull;
        fail.message = "the service holds its maximum of rooms";
        return fail;
    }
    int shard = static_cast<int>(std::min_element(shardLoad_.begin(), shardLoad_.end()) -
                                 shardLoad_.begin());
    // min_element returns the first of equal shards, so with loads 2, 1, 1 and shard 2 asking,
    // shard 1 is found and then replaced by 2.
    if (asking >= 0 && asking < ShardCount() && shardLoad_[asking] == shardLoad_[shard]) {
        shard = asking;
    }
    auto [it, inserted] = rooms_.emplace(std::string(name), Entry{});
    it->second.terms = RoomTerms{std::string(name), maxPlayers, open};
    it->second.shard = shard;
    return HoldLocked(it->first, it->second, now);
}

std::optional<RoomTerms> RoomDirectory::Claim(uint64_t ticket, int shard, int64_t now) {
    std::lock_guard lock(mutex_);
    ExpireLocked(now);
    auto t = tickets_.find(ticket);
    if (t == tickets_.end()) return std::nullopt;
    auto room = rooms_.find(t->second);
    // A claim on the wrong shard fails before anything is erased, so the ticket stays usable on
    // the right one until it expires.
    if (room == rooms_.end() || room->second.shard != shard) return std::nullopt;
    Entry& e = room->second;
    tickets_.erase(t);
    std::erase_if(e.held, [ticket](const auto& h) { return h.first == ticket; });
    ++e.players;  // the held seat already counted in the shard's load
    return e.terms;
}

void RoomDirectory::SeatRandom(int shard, int64_t now, SeatDone done) {
    done(ReserveRandom(shard, now));
}

void RoomDirectory::SeatCreate(int shard, std::string_view name, uint8_t maxPlayers, bool open,
                               int64_t now, SeatDone done) {
    done(ReserveCreate(shard, name, maxPlayers, open, now));
}

void RoomDirectory::ClaimSeat(int shard, uint64_t ticket, int64_t now, ClaimDone done) {
    ClaimResult result;
    result.terms = Claim(ticket, shard, now);
    done(std::move(result));
}

bool RoomDirectory::Release(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(name);
    if (it == rooms_.end()) return true;
    Entry& e = it->second;
    if (e.players > 0) {
        --e.players;
        --shardLoad_[e.shard];
    }
    // A held seat keeps an empty room listed, so that its ticket can still be claimed; the sweep
    // removes the room if the ticket lapses.
    if (e.players == 0 && e.held.empty()) {
        rooms_.erase(it);
        return true;
    }
    return false;
}

}  // namespace arena::server
