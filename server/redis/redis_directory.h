#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/core/directory.h"
#include "server/core/log.h"

struct redisReply;

namespace arena::server {

struct RedisSettings {
    std::string host;  // empty: no Redis, the process keeps its own directory
    uint16_t port = 6379;
    int database = 0;
    std::string password;  // from a file; never logged
    std::string nodeId;
    std::string publicHost;              // what clients of other nodes are sent to
    std::vector<uint16_t> shardPorts;    // this node's worker ports
    size_t maxRooms = 10000;             // rooms of the whole service
    int64_t reservationMillis = 10'000;  // a held seat
    int64_t keyMillis = 3'000;           // a node's and its rooms' keys live this long...
    int64_t renewMillis = 1'000;         // ...and are renewed this often
    int64_t retryMillis = 250;           // between attempts to reach a lost Redis
    int timeoutMillis = 500;             // a Redis call that takes longer counts as lost
};

// The room directory of several nodes, shared in Redis. Each node's key and its rooms' keys
// expire unless the node renews them, so a dead node's rooms leave the directory by
// themselves; seats are held, claimed and released by Lua scripts, each atomic in Redis, so
// two nodes never give one seat twice or create two rooms of one name. Every Redis call runs
// on the directory's own thread, which sends whatever requests have queued in one pipeline
// (one round trip for the lot); answers wait in each shard's inbox until Deliver(shard). A
// random join tries the asking worker's own open rooms first, and a seat there (or in a room
// created there) is taken inside the same script, so such a join is one script and no redirect.
// While Redis cannot be reached, requests are refused at once with JoinFailed 9, and the
// thread keeps trying; once back, it registers the node and its rooms again.
class RedisDirectory final : public Directory {
public:
    // Connects and registers the node, or null with `error` (Redis unreachable, a refused
    // password, a node of this id alive already).
    static std::unique_ptr<RedisDirectory> Start(RedisSettings settings, Logger* log,
                                                 std::string& error);
    ~RedisDirectory() override;

    size_t TotalRooms() const override { return totalRooms_.load(std::memory_order_relaxed); }
    void SeatRandom(int shard, int64_t nowMicros, SeatDone done) override;
    void SeatCreate(int shard, std::string_view name, uint8_t maxPlayers, bool open,
                    int64_t nowMicros, SeatDone done) override;
    void ClaimSeat(int shard, uint64_t ticket, int64_t nowMicros, ClaimDone done) override;
    void PlayerGone(int shard, std::string_view room) override;
    void Deliver(int shard) override;
    // Called on the directory's thread when answers for `shard` are waiting, so that its
    // worker takes them at once rather than at the end of its wait for traffic.
    void SetWake(int shard, std::function<void()> wake);

    bool connected() const { return up_.load(std::memory_order_acquire); }

private:
    struct Context;  // the hiredis connection, on the directory's thread only
    struct Hosted {  // a room this node holds players of
        int shard = 0;
        uint8_t maxPlayers = 0;
        bool open = true;
        int players = 0;
    };
    struct NodeInfo {
        std::string id;
        std::string host;
        std::vector<uint16_t> ports;
        std::vector<int64_t> loads;
    };
    struct Inbox {
        std::mutex mutex;
        std::vector<std::function<void()>> answers;
        std::function<void()> wake;
    };
    // One script call of a pipeline; `done` gets its reply, or null when Redis was lost.
    struct Call {
        int script = 0;
        std::vector<std::string> args;
        const char* what = "";  // for the log, when Redis is lost during it
        std::function<void(redisReply*)> done;
    };
    // Runs on the directory's thread: adds its calls to the round, or answers at once.
    using Job = std::function<void(std::vector<Call>&)>;

    explicit RedisDirectory(RedisSettings settings, Logger* log);
    bool Connect(std::string& error);
    void Drop(const char* what);
    void Run();
    void Post(Job job);
    void Answer(int shard, std::function<void()> answer);
    void Answer(int shard, const SeatDone& done, Seat seat);
    void Renew();
    std::string NewTicket();

    void DoRandom(int shard, SeatDone done, std::vector<Call>& calls);
    void DoCreate(int shard, const std::string& name, uint8_t maxPlayers, bool open, SeatDone done,
                  std::vector<Call>& calls);
    void DoClaim(int shard, uint64_t ticket, ClaimDone done, std::vector<Call>& calls);
    void DoGone(std::vector<std::string> rooms, std::vector<Call>& calls);
    // A seat this node's script took for a player of its own shard.
    void Hosting(int shard, const RoomTerms& terms);

    RedisSettings settings_;
    Logger* log_;
    std::string prefix_ = "arena:";
    std::unique_ptr<Context> context_;
    std::vector<std::unique_ptr<Inbox>> inboxes_;
    std::atomic<size_t> totalRooms_{0};
    std::atomic<bool> up_{false};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    // Departures wait for the next round (at most this long), none of them urgent.
    static constexpr int kDepartureWaitMillis = 20;
    std::vector<std::string> gone_;
    std::chrono::steady_clock::time_point goneSince_;
    bool stop_ = false;
    bool registered_ = false;
    std::thread thread_;

    // The directory thread's own.
    std::map<std::string, Hosted, std::less<>> hosted_;
    std::vector<NodeInfo> nodes_;   // the live nodes at the last renewal, with their loads
    std::string scanCursor_ = "0";  // where the renewal's sweep of the room list goes on
    std::mt19937_64 random_;
};

}  // namespace arena::server
