/*
 * Keeps the room directory in a Redis that several nodes share, and answers seat requests from it.
 * A request made on a worker becomes a job in a queue; the directory's own thread turns the queued
 * jobs into script calls, sends them in one pipeline and puts each answer in the asking shard's
 * inbox, where Deliver runs it. That thread alone uses the connection, the hosted rooms and the
 * node list once it has started, so these need no lock; the queues are guarded by a mutex. It also
 * renews this node's keys on a timer and, after a loss, reconnects and registers the hosted rooms
 * again.
 */
#include "server/redis/redis_directory.h"

#include <hiredis/hiredis.h>

#include <charconv>
#include <chrono>

namespace arena::server {

using net::JoinFailCode;

namespace {

// Every script takes the key prefix first and builds its keys from it: the directory is one
// Redis, not a cluster. Times are Redis's own (TIME), so the nodes' clocks need not agree.
constexpr const char* kLuaNow = R"(
local P = ARGV[1]
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local function held(name)
  local sk = P .. 'seats:' .. name
  redis.call('ZREMRANGEBYSCORE', sk, '-inf', now)
  return redis.call('ZCARD', sk)
end
local function hold(name, ticket, ms)
  local sk = P .. 'seats:' .. name
  redis.call('ZADD', sk, now + ms, ticket)
  redis.call('PEXPIRE', sk, ms * 2)
  redis.call('SET', P .. 'ticket:' .. ticket, name, 'PX', ms)
end
-- Open rooms are listed twice: in 'open', and in the open set of their node's worker, which
-- that worker's random joins try first.
local function own(node, shard) return P .. 'open:' .. node .. ':' .. shard end
local function list(name, node, shard)
  redis.call('SADD', P .. 'open', name)
  redis.call('SADD', own(node, shard), name)
end
local function unlist(name, node, shard)
  redis.call('SREM', P .. 'open', name)
  if node and shard then redis.call('SREM', own(node, shard), name) end
end
)";

// ARGV: prefix, reservation ms, ticket, node, shard, key ms. A random room with a free seat,
// on a live node; the asking worker's own rooms first. A seat there is taken at once (2,
// name, max); elsewhere it is held for the ticket (1, name, node, shard, host, port).
constexpr const char* kLuaRandom = R"(
local ms = tonumber(ARGV[2])
local me, mine = ARGV[4], ARGV[5]
local ownKey = own(me, mine)
for i = 1, 32 do
  local from = ownKey
  local name = redis.call('SRANDMEMBER', from)
  if not name then
    from = P .. 'open'
    name = redis.call('SRANDMEMBER', from)
    if not name then return {0} end
  end
  local rk = P .. 'room:' .. name
  local r = redis.call('HMGET', rk, 'node', 'players', 'max', 'open', 'shard', 'host', 'port')
  local here = r[1] == me and r[5] == mine
  if from == ownKey and not here then redis.call('SREM', from, name) end
  if not r[1] or redis.call('EXISTS', P .. 'node:' .. r[1]) == 0 then
    redis.call('SREM', from, name)
    unlist(name, r[1], r[5])
  else
    local taken = tonumber(r[2]) + held(name)
    if r[4] ~= '1' or taken >= tonumber(r[3]) then
      unlist(name, r[1], r[5])
    else
      if taken + 1 >= tonumber(r[3]) then unlist(name, r[1], r[5]) end
      if here then
        redis.call('HINCRBY', rk, 'players', 1)
        redis.call('PEXPIRE', rk, tonumber(ARGV[6]))
        return {2, name, r[3]}
      end
      hold(name, ARGV[3], ms)
      return {1, name, r[1], r[5], r[6], r[7]}
    end
  end
end
return {0}
)";

// ARGV: prefix, reservation ms, ticket, name, max, open, node, shard, host, port, max rooms,
// 1 when the room goes to the asking worker, key ms. There its creator is its first player at
// once (2), and the room key lives as its node's keys do; elsewhere a seat is held for the
// ticket (1), and the room lives as long as the seat until claimed.
constexpr const char* kLuaCreate = R"(
local ms = tonumber(ARGV[2])
local name = ARGV[4]
local here = ARGV[12] == '1'
local rk = P .. 'room:' .. name
if redis.call('EXISTS', rk) == 1 then return {0, 'taken'} end
if redis.call('SCARD', P .. 'rooms') >= tonumber(ARGV[11]) then return {0, 'full'} end
if redis.call('EXISTS', P .. 'node:' .. ARGV[7]) == 0 then return {0, 'node'} end
redis.call('HSET', rk, 'node', ARGV[7], 'shard', ARGV[8], 'host', ARGV[9], 'port', ARGV[10],
           'players', here and 1 or 0, 'max', ARGV[5], 'open', ARGV[6])
redis.call('PEXPIRE', rk, here and tonumber(ARGV[13]) or ms)
redis.call('SADD', P .. 'rooms', name)
if not here then hold(name, ARGV[3], ms) end
if ARGV[6] == '1' and tonumber(ARGV[5]) > 1 then list(name, ARGV[7], ARGV[8]) end
return {here and 2 or 1}
)";

// ARGV: prefix, ticket, node, shard, key ms. A ticket is good once, on its room's own shard.
constexpr const char* kLuaClaim = R"(
local tk = P .. 'ticket:' .. ARGV[2]
local name = redis.call('GET', tk)
if not name then return {0} end
redis.call('DEL', tk)
local rk = P .. 'room:' .. name
local r = redis.call('HMGET', rk, 'node', 'shard', 'max', 'open')
if r[1] ~= ARGV[3] or r[2] ~= ARGV[4] then return {0} end
held(name)
if redis.call('ZREM', P .. 'seats:' .. name, ARGV[2]) == 0 then return {0} end
redis.call('HINCRBY', rk, 'players', 1)
redis.call('PEXPIRE', rk, tonumber(ARGV[5]))
return {1, name, r[3], r[4]}
)";

// ARGV: prefix, node, then a room for each of its players that left (a name may repeat).
constexpr const char* kLuaGone = R"(
for i = 3, #ARGV do
  local name = ARGV[i]
  local rk = P .. 'room:' .. name
  local r = redis.call('HMGET', rk, 'node', 'shard', 'open')
  if r[1] == ARGV[2] then
    local players = redis.call('HINCRBY', rk, 'players', -1)
    if players < 0 then players = 0; redis.call('HSET', rk, 'players', 0) end
    if players == 0 and held(name) == 0 then
      redis.call('DEL', rk, P .. 'seats:' .. name)
      redis.call('SREM', P .. 'rooms', name)
      unlist(name, r[1], r[2])
    elseif r[3] == '1' then
      list(name, r[1], r[2])
    end
  end
end
return 0
)";

// ARGV: prefix, node, host, ports, loads, key ms, sweep cursor, then (name, shard, players,
// max, open) for each room the node holds. Renews the node and its rooms, and lists again
// what a lost or wiped Redis forgot. Returns the room count, the names another node holds
// now, the live nodes (id, host, ports, loads) and the sweep's next cursor. The sweep takes
// a slice of the room list each time, so a renewal's cost does not grow with every node's
// rooms; a dead node's rooms leave the count as the sweep reaches them.
constexpr const char* kLuaRenew = R"(
local me = ARGV[2]
local ms = tonumber(ARGV[6])
local nk = P .. 'node:' .. me
redis.call('HSET', nk, 'host', ARGV[3], 'ports', ARGV[4], 'loads', ARGV[5])
redis.call('PEXPIRE', nk, ms)
redis.call('SADD', P .. 'nodes', me)
local ports = {}
for p in string.gmatch(ARGV[4], '[^,]+') do ports[#ports + 1] = p end
local lost = {}
for i = 8, #ARGV, 5 do
  local name = ARGV[i]
  local rk = P .. 'room:' .. name
  local owner = redis.call('HGET', rk, 'node')
  if owner and owner ~= me then
    lost[#lost + 1] = name
  else
    if not owner then
      local shard = tonumber(ARGV[i + 1]) + 1
      redis.call('HSET', rk, 'node', me, 'shard', ARGV[i + 1], 'host', ARGV[3],
                 'port', ports[shard] or ports[1], 'max', ARGV[i + 3], 'open', ARGV[i + 4])
      redis.call('SADD', P .. 'rooms', name)
    end
    redis.call('HSET', rk, 'players', ARGV[i + 2])
    redis.call('PEXPIRE', rk, ms)
    if ARGV[i + 4] == '1' and tonumber(ARGV[i + 2]) + held(name) < tonumber(ARGV[i + 3]) then
      list(name, me, ARGV[i + 1])
    end
  end
end
-- A dead node's own open sets go with it.
for k = 0, #ports - 1 do redis.call('PEXPIRE', own(me, k), ms) end
local count = redis.call('SCARD', P .. 'rooms')
local sweep = redis.call('SSCAN', P .. 'rooms', ARGV[7], 'COUNT', 100)
for _, name in ipairs(sweep[2]) do
  if redis.call('EXISTS', P .. 'room:' .. name) == 0 then
    count = count - 1
    redis.call('SREM', P .. 'rooms', name)
    redis.call('SREM', P .. 'open', name)
  end
end
local nodes = {}
for _, id in ipairs(redis.call('SMEMBERS', P .. 'nodes')) do
  local n = redis.call('HMGET', P .. 'node:' .. id, 'host', 'ports', 'loads')
  if n[1] then
    nodes[#nodes + 1] = id; nodes[#nodes + 1] = n[1]
    nodes[#nodes + 1] = n[2]; nodes[#nodes + 1] = n[3]
  else
    redis.call('SREM', P .. 'nodes', id)
  end
end
return {count, lost, nodes, sweep[1]}
)";

// ARGV: prefix, node, then the names of its rooms. A clean stop takes them out at once.
constexpr const char* kLuaLeave = R"(
local me = ARGV[2]
for i = 3, #ARGV do
  local rk = P .. 'room:' .. ARGV[i]
  local r = redis.call('HMGET', rk, 'node', 'shard')
  if r[1] == me then
    redis.call('DEL', rk, P .. 'seats:' .. ARGV[i])
    redis.call('SREM', P .. 'rooms', ARGV[i])
    unlist(ARGV[i], r[1], r[2])
  end
end
redis.call('DEL', P .. 'node:' .. me)
redis.call('SREM', P .. 'nodes', me)
return 1
)";

// The values index Context::shas, and kScriptCount sizes that array and ends the loop in Load, so
// it must stay last.
enum Script { kRandom, kCreate, kClaim, kGone, kRenew, kLeave, kScriptCount };

// kRenew takes the default branch, so a script added to the enum without a case here would be
// loaded with the renewal's body.
const char* ScriptBody(int s) {
    switch (s) {
        case kRandom:
            return kLuaRandom;
        case kCreate:
            return kLuaCreate;
        case kClaim:
            return kLuaClaim;
        case kGone:
            return kLuaGone;
        case kLeave:
            return kLuaLeave;
        default:
            return kLuaRenew;
    }
}

// Ports {7001, 7002} become "7001,7002", the form that kLuaRenew splits at commas and ParseCsv
// reads back.
std::string Csv(const auto& values) {
    std::string out;
    for (const auto& v : values) {
        if (!out.empty()) out += ',';
        out += std::to_string(v);
    }
    return out;
}

// The reverse of Csv. Empty text gives an empty vector, and a comma at the end adds no element:
// "3," gives one value.
template <class T>
std::vector<T> ParseCsv(std::string_view s) {
    std::vector<T> out;
    while (!s.empty()) {
        const size_t comma = s.find(',');
        std::string_view part = s.substr(0, comma);
        // The result of from_chars is not looked at: a part that is no number, or does not fit T,
        // leaves this zero in place. "3,,5" gives 3, 0, 5, so later values keep their positions.
        T v{};
        std::from_chars(part.data(), part.data() + part.size(), v);
        out.push_back(v);
        s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
    }
    return out;
}

// Copies by length, so the text may hold any bytes and outlives the reply. A nil, integer or error
// reply gives an empty string, which callers can't tell from an empty value.
std::string Str(const redisReply* r) {
    if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS)) return {};
    return std::string(r->str, r->len);
}

// Takes both forms a script's number comes back in: a Lua number arrives as an integer reply, a
// hash field as a string. In kLuaRandom's {2, name, r[3]} the 2 is an integer and the room's
// maximum is text.
int64_t Int(const redisReply* r) {
    if (!r) return 0;
    if (r->type == REDIS_REPLY_INTEGER) return r->integer;
    int64_t v = 0;
    if (r->type == REDIS_REPLY_STRING) std::from_chars(r->str, r->str + r->len, v);
    return v;
}

// The answer for a request that Redis could not decide. It goes out both when there is no
// connection and when a creation fails for a reason other than a taken name or a full service.
Seat Unavailable() {
    Seat s;
    s.code = JoinFailCode::kServiceFull;
    s.message = "the room directory is unavailable: try again shortly";
    return s;
}

ClaimResult UnavailableClaim() {
    const Seat u = Unavailable();
    ClaimResult result;
    result.code = u.code;
    result.message = u.message;
    return result;
}

}  // namespace

// One connection and the script digests loaded over it. Connect makes a new Context each time, so
// a Redis that restarted empty gets the scripts before any call is sent.
struct RedisDirectory::Context {
    redisContext* c = nullptr;
    std::string shas[kScriptCount];
    ~Context() {
        if (c) redisFree(c);
    }
    // Only this error means that the script did not run and may be sent again. Other errors can
    // come from a script that has already written something, so they go to the caller.
    static bool Forgotten(const redisReply* r) {
        return r->type == REDIS_REPLY_ERROR && std::string_view(r->str).starts_with("NOSCRIPT");
    }
    // Queues a call in hiredis's output buffer; nothing is sent until a reply is asked for. The
    // command is copied there, so the pointers into args and shas need to last only for this call.
    void Append(int script, const std::vector<std::string>& args) {
        std::vector<const char*> argv = {"EVALSHA", shas[script].c_str(), "0"};
        // Lengths go with the arguments, so a room name may hold spaces or zero bytes. The 7 and 1
        // are the lengths of "EVALSHA" and "0"; the "0" says that no keys follow, so args[0] is
        // the script's ARGV[1].
        std::vector<size_t> lens = {7, shas[script].size(), 1};
        for (const std::string& a : args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data());
    }
    // Runs a script by its digest, loading it again if Redis forgot it (a restart). Null when
    // Redis is lost; an error reply is returned as it is.
    redisReply* Eval(int script, const std::vector<std::string>& args) {
        // A second attempt is made only after Load succeeded, and its reply is returned whatever
        // it is, so a Redis that keeps forgetting can't hold the thread in this loop.
        for (int attempt = 0; attempt < 2; ++attempt) {
            Append(script, args);
            void* raw = nullptr;
            if (redisGetReply(c, &raw) != REDIS_OK || !raw) return nullptr;
            auto* r = static_cast<redisReply*>(raw);
            if (Forgotten(r) && attempt == 0) {
                freeReplyObject(r);
                if (!Load()) return nullptr;
                continue;
            }
            return r;
        }
        return nullptr;
    }
    // Sends every call, then reads every reply: one round trip for the lot. Each call's `done`
    // gets its reply, or null once Redis is lost; then `lost` names the call it was lost in.
    bool Pipeline(std::vector<Call>& calls, const char*& lost) {
        // Redis answers in the order it was asked, so the i-th reply read below belongs to
        // calls[i].
        for (const auto& call : calls) Append(call.script, call.args);
        std::vector<size_t> again;  // a script Redis forgot (a restart, a flush): sent again
        size_t i = 0;
        for (; i < calls.size(); ++i) {
            void* raw = nullptr;
            if (redisGetReply(c, &raw) != REDIS_OK || !raw) break;
            auto* r = static_cast<redisReply*>(raw);
            if (Forgotten(r)) {
                // The retry must wait until the loop has read every reply: Eval reads the next one
                // on the connection, which here would be the answer to a later call. A call sent
                // again therefore runs after the rest of its round.
                again.push_back(i);
            } else {
                calls[i].done(r);
            }
            freeReplyObject(r);
        }
        // Calls still without an answer get null, so each `done` runs exactly once. With five
        // calls, call 1 forgotten and the connection lost at call 3, calls 1, 3 and 4 get null; 0
        // and 2 have had their replies.
        if (i < calls.size()) {
            lost = calls[i].what;
            for (size_t k : again) calls[k].done(nullptr);
            for (; i < calls.size(); ++i) calls[i].done(nullptr);
            return false;
        }
        // The first Eval that meets a missing script loads all of them, so the others in the list
        // normally succeed at their first attempt.
        for (size_t n = 0; n < again.size(); ++n) {
            redisReply* r = Eval(calls[again[n]].script, calls[again[n]].args);
            if (!r) {
                lost = calls[again[n]].what;
                // Starts at the call that was lost; the ones before it have been answered.
                for (; n < again.size(); ++n) calls[again[n]].done(nullptr);
                return false;
            }
            calls[again[n]].done(r);
            freeReplyObject(r);
        }
        return true;
    }
    // Stores the digest of each script. kLuaNow goes in front of each body because the bodies use
    // its P, now, held, hold, list and unlist. Nodes with the same text get the same digest, so a
    // load by one node serves the others too.
    bool Load() {
        for (int s = 0; s < kScriptCount; ++s) {
            const std::string body = std::string(kLuaNow) + ScriptBody(s);
            auto* r = static_cast<redisReply*>(
                redisCommand(c, "SCRIPT LOAD %b", body.data(), body.size()));
            if (!r) return false;
            // SCRIPT LOAD answers with the digest as a string; an error reply ends the load, and
            // Connect then gives up the connection.
            const bool ok = r->type == REDIS_REPLY_STRING;
            if (ok) shas[s] = Str(r);
            freeReplyObject(r);
            if (!ok) return false;
        }
        return true;
    }
};

RedisDirectory::RedisDirectory(RedisSettings settings, Logger* log)
    : settings_(std::move(settings)), log_(log) {
    // There is at least one shard, so shard 0 has an inbox and a load even when no port is set.
    if (settings_.shardPorts.empty()) settings_.shardPorts.push_back(0);
    for (size_t i = 0; i < settings_.shardPorts.size(); ++i) {
        inboxes_.push_back(std::make_unique<Inbox>());
    }
    std::random_device entropy;
    // One draw of random_device is normally 32 bits, so two are joined for a 64-bit seed. Nodes
    // share one ticket namespace in Redis, and equal seeds would give them equal tickets.
    random_.seed((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
}

// The order matters: connect, see that the node id is free, register by a first renewal, and only
// then start the thread. Up to that point this thread is the only one using the object. On failure
// the half-built directory is destroyed, and the destructor leaves Redis as it is because
// registered_ is still false.
std::unique_ptr<RedisDirectory> RedisDirectory::Start(RedisSettings settings, Logger* log,
                                                      std::string& error) {
    std::unique_ptr<RedisDirectory> d(new RedisDirectory(std::move(settings), log));
    if (!d->Connect(error)) return nullptr;
    // A node of this id still renewing its key would share its rooms with this one.
    auto* r = static_cast<redisReply*>(redisCommand(
        d->context_->c, "EXISTS %s", (d->prefix_ + "node:" + d->settings_.nodeId).c_str()));
    // A null reply counts as not taken. hiredis keeps a failed connection failed, so the Renew
    // below fails too and Start ends there.
    const bool taken = r && Int(r) == 1;
    if (r) freeReplyObject(r);
    if (taken) {
        error = "node_id " + d->settings_.nodeId +
                " is in use by a live node (a node that died leaves it within " +
                std::to_string(d->settings_.keyMillis / 1000) + " s)";
        return nullptr;
    }
    // Besides writing the node's key this fills nodes_, so the first creation can already choose
    // among the live nodes. A lost connection shows as a null context_, which Renew leaves through
    // Drop.
    d->Renew();
    if (!d->context_) {
        error = "lost Redis while registering the node";
        return nullptr;
    }
    d->registered_ = true;
    d->thread_ = std::thread([raw = d.get()] { raw->Run(); });
    return d;
}

// The thread is joined first, so context_ and hosted_ can then be used here without a lock. Jobs
// still in the queue are not run, and their callbacks are not called.
RedisDirectory::~RedisDirectory() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (!context_ || !registered_) return;  // never another live node's key
    std::vector<std::string> args = {prefix_, settings_.nodeId};
    for (const auto& [name, h] : hosted_) args.push_back(name);
    // The reply is not needed: if the call fails, the node's keys and those of its rooms expire by
    // themselves.
    if (redisReply* r = context_->Eval(kLeave, args)) freeReplyObject(r);
}

// Makes a connection ready for scripts: log in, select the database, load. context_ is set only
// when every step has passed; an earlier return destroys ctx and closes its connection, so a
// half-ready one is never used.
bool RedisDirectory::Connect(std::string& error) {
    context_.reset();
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
    const timeval tv{settings_.timeoutMillis / 1000, (settings_.timeoutMillis % 1000) * 1000};
    auto ctx = std::make_unique<Context>();
    ctx->c = redisConnectWithTimeout(settings_.host.c_str(), settings_.port, tv);
    const std::string where = "Redis at " + settings_.host + ":" + std::to_string(settings_.port);
    if (!ctx->c || ctx->c->err) {
        error = "cannot reach " + where + ": " + (ctx->c ? ctx->c->errstr : "no memory");
        return false;
    }
    // The same limit holds for each later command, so a Redis that hangs counts as lost instead of
    // blocking the thread for good.
    redisSetTimeout(ctx->c, tv);
    // Frees the reply it is given. A null reply, from a broken connection, fails as an error reply
    // does, but without a text to add.
    auto check = [&](redisReply* r, const char* what) {
        const bool ok = r && r->type != REDIS_REPLY_ERROR;
        // The reply to AUTH is Redis's own text, never the password.
        if (!ok) error = where + " refused " + what + (r ? ": " + std::string(r->str) : "");
        if (r) freeReplyObject(r);
        return ok;
    };
    // Comes before SELECT and the scripts, because a Redis that asks for a password refuses other
    // commands until it has it.
    if (!settings_.password.empty() &&
        !check(static_cast<redisReply*>(redisCommand(ctx->c, "AUTH %b", settings_.password.data(),
                                                     settings_.password.size())),
               "the password")) {
        return false;
    }
    // A new connection starts in database 0, so that one needs no command.
    if (settings_.database != 0 &&
        !check(static_cast<redisReply*>(redisCommand(ctx->c, "SELECT %d", settings_.database)),
               "the database")) {
        return false;
    }
    if (!ctx->Load()) {
        error = where + " did not load the directory's scripts";
        return false;
    }
    context_ = std::move(ctx);
    up_.store(true, std::memory_order_release);
    return true;
}

// A second call does nothing, so one loss is logged once. hosted_ is kept, as the renewal after
// the next Connect rebuilds this node's part of the directory from it.
void RedisDirectory::Drop(const char* what) {
    if (!context_) return;
    Logf(log_, LogLevel::kWarn, "lost Redis (%s): joins and new rooms refused until it is back",
         what);
    context_.reset();
    up_.store(false, std::memory_order_release);
}

void RedisDirectory::Post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // Called after the lock is released, so the woken thread does not at once wait for it again.
    wake_.notify_one();
}

// Once this returns, the previous function is not running and will not be called again, so what it
// refers to may go. The function itself must not call SetWake, Answer or Deliver for its shard:
// Answer holds the box's lock while calling it.
void RedisDirectory::SetWake(int shard, std::function<void()> wake) {
    Inbox& box = *inboxes_.at(static_cast<size_t>(shard));
    std::lock_guard lock(box.mutex);
    box.wake = std::move(wake);
}

void RedisDirectory::Answer(int shard, std::function<void()> answer) {
    Inbox& box = *inboxes_.at(static_cast<size_t>(shard));
    std::lock_guard lock(box.mutex);  // held while waking: SetWake({}) then knows it is done
    // One wake for whatever the worker finds waiting when it looks.
    if (box.answers.empty() && box.wake) box.wake();
    // Added after the wake but under the same lock: a worker that wakes early waits in Deliver
    // until the answer is there. Three answers between two Deliver calls cause one wake.
    box.answers.push_back(std::move(answer));
}

// Binds the seat to its callback, so that `done` runs on the thread that calls Deliver and not on
// the directory's.
void RedisDirectory::Answer(int shard, const SeatDone& done, Seat seat) {
    Answer(shard, [done, seat = std::move(seat)]() mutable { done(std::move(seat)); });
}

// Runs the waiting answers on the calling thread, which should be the shard's own worker, since
// the callbacks work on that worker's state.
void RedisDirectory::Deliver(int shard) {
    Inbox& box = *inboxes_.at(static_cast<size_t>(shard));
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(box.mutex);
        if (box.answers.empty()) return;
        // Leaves the box empty, so the next Answer wakes the worker again. The callbacks run
        // without the lock and may themselves make new requests.
        ready.swap(box.answers);
    }
    for (auto& a : ready) a();
}

// The directory thread's loop. It holds mutex_ while it waits and takes the queues, and lets it go
// while it talks to Redis, so workers posting requests do not wait for a round trip.
void RedisDirectory::Run() {
    using Clock = std::chrono::steady_clock;
    // The first renewal is a full period away because Start has just made one.
    auto nextRenew = Clock::now() + std::chrono::milliseconds(settings_.renewMillis);
    auto nextRetry = Clock::now();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // The retry time counts only without a connection; with one it may lie in the past, and
        // the wait would return at once each time.
        auto until = context_ ? nextRenew : std::min(nextRenew, nextRetry);
        if (!gone_.empty()) {
            until = std::min(until, goneSince_ + std::chrono::milliseconds(kDepartureWaitMillis));
        }
        // The condition is checked before sleeping too, so a job posted while the last round was
        // out is seen although its notification woke no one.
        wake_.wait_until(lock, until, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) break;
        std::deque<Job> jobs;
        jobs.swap(jobs_);
        std::vector<std::string> gone;
        gone.swap(gone_);
        lock.unlock();
        const auto now = Clock::now();
        // Reconnecting comes before the jobs, so what was queued can still be served. Renew comes
        // before the departures are taken off, so Redis first gets the old player counts and
        // kLuaGone then lowers them, in step with hosted_.
        if (!context_ && now >= nextRetry) {
            std::string error;
            if (Connect(error)) {
                Logf(log_, LogLevel::kWarn, "Redis is back: registering this node's %zu rooms",
                     hosted_.size());
                Renew();
                nextRenew = now + std::chrono::milliseconds(settings_.renewMillis);
            }
            nextRetry = now + std::chrono::milliseconds(settings_.retryMillis);
        }
        // What queued while the last round was out goes in one pipeline.
        std::vector<Call> calls;
        if (!gone.empty()) DoGone(std::move(gone), calls);  // first: their seats are free
        // A job only adds to calls, or answers a refusal at once when there is no connection.
        for (auto& job : jobs) job(calls);
        const char* lost = nullptr;
        // Without a context the jobs add no call, so no callback is left behind when Pipeline is
        // skipped. After a loss Pipeline has already given null to the unanswered ones.
        if (!calls.empty() && context_ && !context_->Pipeline(calls, lost)) Drop(lost);
        // The time is read again because the round may have taken long.
        if (Clock::now() >= nextRenew) {
            // Moved on even without a connection; otherwise the wait above would end at once and
            // the loop would spin.
            nextRenew = Clock::now() + std::chrono::milliseconds(settings_.renewMillis);
            if (context_) Renew();
        }
        lock.lock();
    }
}

// A ticket is never zero. It is decimal text because it becomes part of a Redis key; DoClaim
// writes the client's number the same way and so finds the same key.
std::string RedisDirectory::NewTicket() {
    uint64_t t = 0;
    while (t == 0) t = random_();
    return std::to_string(t);
}

// Sends this node's whole state and takes in the directory's. Player counts go as totals, not
// changes, so a departure that failed to reach Redis is put right here for a room that is still
// hosted.
void RedisDirectory::Renew() {
    if (!context_) return;
    std::vector<int64_t> loads(settings_.shardPorts.size(), 0);
    std::vector<std::string> args = {prefix_,
                                     settings_.nodeId,
                                     settings_.publicHost,
                                     Csv(settings_.shardPorts),
                                     "",
                                     std::to_string(settings_.keyMillis),
                                     scanCursor_};
    for (const auto& [name, h] : hosted_) {
        // Two shards, with rooms of 3 and 5 players on the first and one of 2 on the second, give
        // "8,2". A shard outside the port list throws.
        loads.at(static_cast<size_t>(h.shard)) += h.players;
        // Five values for each room, in the order kLuaRenew reads them; its loop starts at ARGV[8]
        // and steps by five, so both must change together.
        args.insert(args.end(), {name, std::to_string(h.shard), std::to_string(h.players),
                                 std::to_string(h.maxPlayers), h.open ? "1" : "0"});
    }
    // Fills the slot left empty above, now that the loads are summed.
    args[4] = Csv(loads);
    redisReply* r = context_->Eval(kRenew, args);
    if (!r) {
        Drop("renewal");
        return;
    }
    if (r->type == REDIS_REPLY_ARRAY && r->elements == 4) {
        // The cursor lets the next renewal go on with the sweep where this one stopped. Redis
        // gives "0" when the list is through, which starts it over.
        scanCursor_ = Str(r->element[3]);
        if (scanCursor_.empty()) scanCursor_ = "0";
        totalRooms_.store(static_cast<size_t>(Int(r->element[0])), std::memory_order_relaxed);
        for (size_t i = 0; i < r->element[1]->elements; ++i) {
            // Another node created this name while Redis had forgotten ours: both rooms go on,
            // only the other is listed.
            const std::string name = Str(r->element[1]->element[i]);
            Logf(log_, LogLevel::kWarn, "room %s is listed for another node now", name.c_str());
        }
        // Replaces the loads DoCreate raised by its own guesses with those the nodes reported.
        nodes_.clear();
        const redisReply* n = r->element[2];
        for (size_t i = 0; i + 3 < n->elements; i += 4) {
            NodeInfo info;
            info.id = Str(n->element[i]);
            info.host = Str(n->element[i + 1]);
            info.ports = ParseCsv<uint16_t>(Str(n->element[i + 2]));
            info.loads = ParseCsv<int64_t>(Str(n->element[i + 3]));
            // One load for each port, so DoCreate may use the same index for both.
            info.loads.resize(info.ports.size(), 0);
            if (!info.ports.empty()) nodes_.push_back(std::move(info));
        }
    } else if (r->type == REDIS_REPLY_ERROR) {
        Logf(log_, LogLevel::kError, "Redis refused the renewal: %s", r->str);
    }
    freeReplyObject(r);
}

// Called once for each player a script has just counted into a room here; it adds the room on the
// first and keeps hosted_ in step with Redis. DoGone is the reverse.
void RedisDirectory::Hosting(int shard, const RoomTerms& terms) {
    Hosted& h = hosted_[terms.name];
    h.shard = shard;
    h.maxPlayers = terms.maxPlayers;
    h.open = terms.open;
    ++h.players;
}

void RedisDirectory::DoRandom(int shard, SeatDone done, std::vector<Call>& calls) {
    // The connection may have been lost after the request was queued, so it is checked again here.
    if (!context_) {
        Answer(shard, done, Unavailable());
        return;
    }
    // Made before it is known whether a ticket is needed: a seat on the asking worker is taken at
    // once and leaves it unused.
    const std::string ticket = NewTicket();
    calls.push_back(
        {kRandom,
         {prefix_, std::to_string(settings_.reservationMillis), ticket, settings_.nodeId,
          std::to_string(shard), std::to_string(settings_.keyMillis)},
         "a random join",
         [this, shard, ticket, done = std::move(done)](redisReply* r) {
             if (!r) {
                 Answer(shard, done, Unavailable());
                 return;
             }
             Seat seat;
             // An error, or a reply of another shape, counts as 0, the same as no room found.
             const int64_t kind =
                 r->type == REDIS_REPLY_ARRAY && r->elements > 0 ? Int(r->element[0]) : 0;
             if (kind == 2 && r->elements == 3) {
                 seat.ok = true;
                 seat.shard = shard;
                 // The last field is true because kLuaRandom gives out only rooms marked open.
                 seat.taken =
                     RoomTerms{Str(r->element[1]), static_cast<uint8_t>(Int(r->element[2])), true};
                 // Runs on the directory's thread, and before the answer goes out, so the player
                 // is counted before the worker can report them gone.
                 Hosting(shard, *seat.taken);
             } else if (kind == 1 && r->elements == 6) {
                 seat.ok = true;
                 std::from_chars(ticket.data(), ticket.data() + ticket.size(), seat.ticket);
                 const std::string node = Str(r->element[2]);
                 seat.shard = static_cast<int>(Int(r->element[3]));
                 seat.port = static_cast<uint16_t>(Int(r->element[5]));
                 // The host is set only for another node; within this node the client just changes
                 // port.
                 if (node != settings_.nodeId) seat.host = Str(r->element[4]);
             } else {
                 seat.code = JoinFailCode::kNoRoomAvailable;
                 // The count is from the last renewal, so it may lag behind; only the wording of
                 // the refusal depends on it.
                 seat.message =
                     totalRooms_.load() == 0 ? "no room exists" : "no open room has a free seat";
                 if (r->type == REDIS_REPLY_ERROR) {
                     Logf(log_, LogLevel::kError, "Redis refused a random join: %s", r->str);
                 }
             }
             Answer(shard, done, std::move(seat));
         }});
}

void RedisDirectory::DoCreate(int shard, const std::string& name, uint8_t maxPlayers, bool open,
                              SeatDone done, std::vector<Call>& calls) {
    if (!context_) {
        Answer(shard, done, Unavailable());
        return;
    }
    // This node's least loaded worker, unless another node is plainly less loaded. Other
    // nodes' loads are up to a renewal old, so picking the global minimum would send every
    // creation of that second to the one node that looked idle; clients spread over the nodes
    // already, and a room here needs no redirect.
    NodeInfo* best = nullptr;
    size_t bestShard = 0;
    NodeInfo* mine = nullptr;
    size_t mineShard = 0;
    for (NodeInfo& n : nodes_) {
        for (size_t k = 0; k < n.ports.size(); ++k) {
            // Strictly less, so of equally loaded workers the first one met is kept.
            if (!best || n.loads[k] < best->loads[bestShard]) {
                best = &n;
                bestShard = k;
            }
            if (n.id == settings_.nodeId && (!mine || n.loads[k] < mine->loads[mineShard])) {
                mine = &n;
                mineShard = k;
            }
        }
    }
    constexpr int64_t kSlackPlayers = 100;  // a burst of creations within one renewal
    // With the least loaded worker at 40 players the limit is 40 * 3 / 2 + 100 = 160: a worker
    // here with 160 keeps the room, one with 161 gives it away. When `mine` is set, `best` is too.
    if (mine && mine->loads[mineShard] <= best->loads[bestShard] * 3 / 2 + kSlackPlayers) {
        best = mine;
        bestShard = mineShard;
    }
    // Stands in when no live node is known, for instance if Redis refused the first renewal. It
    // goes with this function, so the callback below gets copies of the port and host.
    NodeInfo self{settings_.nodeId, settings_.publicHost, settings_.shardPorts,
                  std::vector<int64_t>(settings_.shardPorts.size(), 0)};
    if (!best) {
        best = &self;
        bestShard = 0;
    }
    best->loads[bestShard] += 1;  // counted now: the others of this round see it
    // True only for the asking worker itself. Another worker of this node still needs a ticket, as
    // the client has to connect to its port.
    const bool here = best->id == settings_.nodeId && static_cast<int>(bestShard) == shard;
    const std::string ticket = NewTicket();
    const uint16_t port = best->ports[bestShard];
    const std::string host = best->id == settings_.nodeId ? std::string() : best->host;
    calls.push_back(
        {kCreate,
         {prefix_, std::to_string(settings_.reservationMillis), ticket, name,
          std::to_string(maxPlayers), open ? "1" : "0", best->id, std::to_string(bestShard),
          best->host, std::to_string(port), std::to_string(settings_.maxRooms), here ? "1" : "0",
          std::to_string(settings_.keyMillis)},
         "a creation",
         [this, shard, ticket, here, port, host, to = static_cast<int>(bestShard),
          terms = RoomTerms{name, maxPlayers, open}, done = std::move(done)](redisReply* r) {
             if (!r) {
                 Answer(shard, done, Unavailable());
                 return;
             }
             Seat seat;
             const int64_t kind =
                 r->type == REDIS_REPLY_ARRAY && r->elements >= 1 ? Int(r->element[0]) : 0;
             // The script was told `here`, and the reply has to agree with it: 2 is a player
             // already counted, 1 a seat held for the ticket.
             if (kind == 2 && here) {
                 seat.ok = true;
                 seat.shard = shard;
                 seat.taken = terms;
                 Hosting(shard, terms);
             } else if (kind == 1 && !here) {
                 seat.ok = true;
                 std::from_chars(ticket.data(), ticket.data() + ticket.size(), seat.ticket);
                 seat.shard = to;
                 seat.port = port;
                 seat.host = host;
             } else {
                 const std::string why = r->type == REDIS_REPLY_ARRAY && r->elements >= 2
                                             ? Str(r->element[1])
                                             : std::string();
                 // These words are the ones kLuaCreate returns, so both must change together.
                 if (why == "taken") {
                     seat.code = JoinFailCode::kNameTaken;
                     seat.message = "a room of that name exists";
                 } else if (why == "full") {
                     seat.code = JoinFailCode::kServiceFull;
                     seat.message = "the service holds its maximum of rooms";
                 } else {
                     seat = Unavailable();  // the chosen node died since the last renewal
                     if (r->type == REDIS_REPLY_ERROR) {
                         Logf(log_, LogLevel::kError, "Redis refused a creation: %s", r->str);
                     }
                 }
             }
             Answer(shard, done, std::move(seat));
         }});
}

void RedisDirectory::DoClaim(int shard, uint64_t ticket, ClaimDone done, std::vector<Call>& calls) {
    // Copies the callback into the answer, so it can be used both here and from the reply below.
    auto refuse = [this, shard](ClaimDone& d) { Answer(shard, [d] { d(UnavailableClaim()); }); };
    if (!context_) {
        refuse(done);
        return;
    }
    calls.push_back(
        {kClaim,
         {prefix_, std::to_string(ticket), settings_.nodeId, std::to_string(shard),
          std::to_string(settings_.keyMillis)},
         "a ticket",
         [this, shard, refuse, done = std::move(done)](redisReply* r) mutable {
             if (!r) {
                 refuse(done);
                 return;
             }
             ClaimResult result;
             // A ticket that is unknown, used up or meant for another shard gives {0}, and the
             // result then goes out without terms. An error reply ends the same way.
             if (r->type == REDIS_REPLY_ARRAY && r->elements == 4 && Int(r->element[0]) == 1) {
                 RoomTerms terms;
                 terms.name = Str(r->element[1]);
                 terms.maxPlayers = static_cast<uint8_t>(Int(r->element[2]));
                 terms.open = Str(r->element[3]) == "1";
                 // The script has turned the held seat into a player, so the room is counted here
                 // from now on.
                 Hosting(shard, terms);
                 result.terms = std::move(terms);
             }
             Answer(shard,
                    [done, result = std::move(result)]() mutable { done(std::move(result)); });
         }});
}

// Takes one name for each player that left: {"a", "a", "b"} lowers a room "a" of three players to
// one.
void RedisDirectory::DoGone(std::vector<std::string> rooms, std::vector<Call>& calls) {
    for (const std::string& room : rooms) {
        auto it = hosted_.find(room);
        // At zero the room is dropped, so the next renewal does not list it again.
        if (it != hosted_.end() && --it->second.players <= 0) hosted_.erase(it);
    }
    if (!context_) return;  // the renewal after Redis returns lists the right count
    // The prefix and node go in front, which makes the list the script's arguments as they stand.
    rooms.insert(rooms.begin(), {prefix_, settings_.nodeId});
    // The reply is not used. If the call is lost, a renewal corrects the count of a room still
    // hosted, and the key of one no longer hosted expires.
    calls.push_back({kGone, std::move(rooms), "a departure", [](redisReply*) {}});
}

void RedisDirectory::SeatRandom(int shard, int64_t, SeatDone done) {
    // Without a connection the callback runs at once, inside this call; otherwise it runs later
    // from Deliver, so a caller must be ready for both.
    if (!connected()) {
        done(Unavailable());
        return;
    }
    Post([this, shard, done = std::move(done)](std::vector<Call>& calls) {
        DoRandom(shard, done, calls);
    });
}

void RedisDirectory::SeatCreate(int shard, std::string_view name, uint8_t maxPlayers, bool open,
                                int64_t, SeatDone done) {
    if (!connected()) {
        done(Unavailable());
        return;
    }
    // The name is copied because the job runs after this call has returned, when the caller's text
    // may be gone.
    Post([this, shard, name = std::string(name), maxPlayers, open, done = std::move(done)](
             std::vector<Call>& calls) { DoCreate(shard, name, maxPlayers, open, done, calls); });
}

// On success the held seat becomes a player, and the result carries the room's terms for the
// worker to open or join it.
void RedisDirectory::ClaimSeat(int shard, uint64_t ticket, int64_t, ClaimDone done) {
    if (!connected()) {
        done(UnavailableClaim());
        return;
    }
    Post([this, shard, ticket, done = std::move(done)](std::vector<Call>& calls) {
        DoClaim(shard, ticket, done, calls);
    });
}

void RedisDirectory::PlayerGone(int, std::string_view room) {
    // No hurry: a departure waits for the next round of joins, or kDepartureWaitMillis, and
    // goes with the others of that round in one script.
    std::lock_guard lock(mutex_);
    // The time of the oldest departure waiting; later ones do not move it, so a steady flow can't
    // put the batch off.
    if (gone_.empty()) goneSince_ = std::chrono::steady_clock::now();
    // Names may repeat and are not merged, as each entry stands for one player.
    gone_.emplace_back(room);
}

}  // namespace arena::server
