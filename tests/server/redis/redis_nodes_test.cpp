// Three room-service processes sharing one directory in a real redis-server, each test with
// its own Redis on a free loopback port and a temporary folder, and real clients over ENet.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/server/enet_fixture.h"

namespace arena::testing {
namespace {

std::string FindRedisServer() {
    for (const char* dir : {"/usr/bin", "/usr/sbin", "/usr/local/bin"}) {
        const std::string path = std::string(dir) + "/redis-server";
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

template <class Pred>
bool WaitFor(Pred done, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// A redis-server of the test's own, without persistence; killed when the test ends.
class RedisProcess {
public:
    RedisProcess(std::string binary, uint16_t port, std::string dir)
        : binary_(std::move(binary)), port_(port), dir_(std::move(dir)) {}
    ~RedisProcess() { Kill(); }

    bool Start() {
        const std::string p = std::to_string(port_);
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 1);
            execl(binary_.c_str(), "redis-server", "--port", p.c_str(), "--bind", "127.0.0.1",
                  "--save", "", "--appendonly", "no", "--dir", dir_.c_str(), nullptr);
            _exit(127);
        }
        return WaitFor([&] { return Ping(); }, 10000);
    }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool Ping() {
        redisReply* r = Command("PING");
        const bool ok = r && r->type == REDIS_REPLY_STATUS;
        if (r) freeReplyObject(r);
        return ok;
    }
    // One command on a fresh connection; null when Redis does not answer.
    redisReply* Command(const std::string& text) {
        const timeval tv{1, 0};
        redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, tv);
        if (!c || c->err) {
            if (c) redisFree(c);
            return nullptr;
        }
        auto* r = static_cast<redisReply*>(redisCommand(c, text.c_str()));
        redisFree(c);
        return r;
    }
    std::string Get(const std::string& text) {
        redisReply* r = Command(text);
        std::string out = r && r->type == REDIS_REPLY_STRING ? std::string(r->str, r->len) : "";
        if (r) freeReplyObject(r);
        return out;
    }
    uint16_t port() const { return port_; }

private:
    std::string binary_;
    uint16_t port_;
    std::string dir_;
    pid_t pid_ = -1;
};

constexpr int kNodes = 3;

class RedisNodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string binary = FindRedisServer();
        if (binary.empty()) {
            GTEST_SKIP() << "redis-server is not installed (scripts/install-deps installs it)";
        }
        char pattern[] = "/tmp/arena-redis-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        uint16_t redisPort = 0;
        std::mt19937 random(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr)));
        for (int i = 0; i < 200 && redisPort == 0; ++i) {
            const auto p = static_cast<uint16_t>(20000 + random() % 12000);
            if (PortFree(SOCK_STREAM, p)) redisPort = p;
        }
        ASSERT_NE(redisPort, 0);
        redis_ = std::make_unique<RedisProcess>(binary, redisPort, dir_);
        ASSERT_TRUE(redis_->Start()) << "redis-server did not answer on port " << redisPort;
        // Ports under Linux's ephemeral range, which the clients' own sockets take from; a
        // node that still finds its port taken is started again on others.
        for (int n = 0; n < kNodes; ++n) {
            bool up = false;
            for (int attempt = 0; attempt < 5 && !up; ++attempt) {
                ports_[n] = 0;
                while (ports_[n] == 0) {
                    const auto p = static_cast<uint16_t>(20000 + random() % 12000);
                    bool clash = !UdpPortFree(p) || !UdpPortFree(static_cast<uint16_t>(p + 1));
                    for (int m = 0; m < n; ++m) clash |= p + 1 >= ports_[m] && p <= ports_[m] + 1;
                    if (!clash) ports_[n] = p;
                }
                StartNode(n);
                // Every node answers before a test begins.
                EnetPlayer& probe = Connect(n, "probe");
                up = probe.client.state() == net::SessionState::kConnectedToMaster;
                probe.client.Disconnect();
            }
            ASSERT_TRUE(up) << "node " << n << " did not answer; its log:\n"
                            << Log("node" + std::to_string(n));
        }
        players_.clear();
    }
    void TearDown() override {
        players_.clear();
        for (auto& n : nodes_) n.reset();
        redis_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    void StartNode(int n) {
        nodes_[n] = std::make_unique<ServiceProcess>(
            ports_[n], kAppKey,
            std::vector<std::string>{"--redis-url",
                                     "redis://127.0.0.1:" + std::to_string(redis_->port()),
                                     "--node-id", "node" + std::to_string(n)},
            dir_ + "/node" + std::to_string(n) + ".log");
    }

    EnetPlayer& Connect(int node, const std::string& nickname) {
        players_.push_back(std::make_unique<EnetPlayer>());
        EnetPlayer& p = *players_.back();
        net::ConnectSettings cs;
        cs.port = ports_[node];
        cs.appKey = kAppKey;
        cs.nickname = nickname;
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (nodes_[node] && nodes_[node]->ExitStatusIfDone()) break;  // it will not answer
            EXPECT_TRUE(p.client.Connect(cs));
            if (PumpUntil([&] { return p.client.state() != net::SessionState::kConnecting; }) &&
                p.client.state() == net::SessionState::kConnectedToMaster) {
                break;
            }
            p.client.Disconnect();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return p;
    }

    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        return PollUntil([this] { PollPlayers(players_); }, done, timeoutMs);
    }

    // Waits for the join's outcome: true in the room (its history delivered), false refused.
    bool Joined(EnetPlayer& p) {
        EXPECT_TRUE(PumpUntil([&] {
            return p.recorder.Has<net::JoinComplete>() || p.recorder.Has<net::JoinFailed>();
        })) << p.client.nickname();
        return p.recorder.Has<net::JoinComplete>();
    }

    // The room count a node reports, once it has come to `expected` (bounded).
    bool RoomCountBecomes(EnetPlayer& asker, int expected, int timeoutMs = 8000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            asker.recorder.Clear();
            asker.client.GetRoomCount();
            if (PumpUntil([&] { return asker.recorder.Has<net::RoomCountReport>(); }, 1000) &&
                asker.client.LastRoomCount() == expected) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string Log(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name + ".log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string NodeOfRoom(const std::string& room) {
        return redis_->Get("HGET arena:room:" + room + " node");
    }

    std::string dir_;
    std::unique_ptr<RedisProcess> redis_;
    std::array<uint16_t, kNodes> ports_{};
    std::array<std::unique_ptr<ServiceProcess>, kNodes> nodes_;
    std::vector<std::unique_ptr<EnetPlayer>> players_;
};

TEST_F(RedisNodesTest, RandomJoinsFillOneRoomAcrossNodesAndNamesAreUniqueEverywhere) {
    EnetPlayer& first = Connect(0, "P0");
    ASSERT_TRUE(first.client.CreateRoom("bersama", 5, true));
    ASSERT_TRUE(Joined(first));
    const std::string home = NodeOfRoom("bersama");
    EXPECT_EQ(home, "node0");  // the creator's own node, when every worker is as idle

    // Four more players at random nodes: every one lands in the one room, redirected to its
    // node when it is elsewhere.
    std::array<int, 4> entries = {0, 1, 2, 2};
    std::shuffle(entries.begin(), entries.end(), std::mt19937(12345));
    for (int i = 1; i < 5; ++i) {
        const int node = entries[i - 1];
        EnetPlayer& p = Connect(node, "P" + std::to_string(i));
        ASSERT_TRUE(p.client.JoinRandomRoom());
        ASSERT_TRUE(Joined(p)) << "player " << i << " at node " << node << ": "
                               << p.recorder.Last<net::JoinFailed>().message;
        EXPECT_EQ(p.client.RoomName(), "bersama");
    }
    ASSERT_TRUE(PumpUntil([&] { return first.recorder.All<net::PlayerEntered>().size() == 4; }));

    // The room is full everywhere: a sixth player is told so and opens a new room.
    EnetPlayer& sixth = Connect(2, "P5");
    ASSERT_TRUE(sixth.client.JoinRandomRoom());
    ASSERT_FALSE(Joined(sixth));
    EXPECT_EQ(sixth.recorder.Last<net::JoinFailed>().code, net::JoinFailCode::kNoRoomAvailable);
    sixth.recorder.Clear();
    ASSERT_TRUE(sixth.client.CreateRoom("kedua", 5, true));
    ASSERT_TRUE(Joined(sixth));
    EXPECT_EQ(sixth.client.RoomName(), "kedua");

    // A name is the service's, not the node's.
    for (int node : {0, 1}) {
        EnetPlayer& clash = Connect(node, "C" + std::to_string(node));
        ASSERT_TRUE(clash.client.CreateRoom(node == 0 ? "kedua" : "bersama", 5, true));
        ASSERT_FALSE(Joined(clash));
        EXPECT_EQ(clash.recorder.Last<net::JoinFailed>().code, net::JoinFailCode::kNameTaken);
    }
    EXPECT_TRUE(RoomCountBecomes(sixth, 2));

    // The room's traffic stays between its players, whichever node they came through.
    const net::ObjectId id = first.client.Instantiate("Musuh", {1, 0, 1}, {}, {});
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& p : players_) {
            if (p->client.RoomName() == "bersama" && p.get() != &first &&
                p->recorder.All<net::ObjectCreated>().empty()) {
                return false;
            }
        }
        return true;
    }));
}

// A ticket is good once, on its own room's node; a raw client shows what the session hides.
TEST_F(RedisNodesTest, TicketsAreHonouredOnceOnTheirRoomsNode) {
    EnetPlayer& owner = Connect(0, "A");
    ASSERT_TRUE(owner.client.CreateRoom("tiket", 5, true));
    ASSERT_TRUE(Joined(owner));
    ASSERT_EQ(NodeOfRoom("tiket"), "node0");

    RawEnetClient asker;
    ASSERT_TRUE(asker.Connect(ports_[1]));
    ASSERT_TRUE(asker.Send(net::wire::Hello{net::wire::kProtocolVersion, kAppKey, "B", 0}));
    ASSERT_TRUE(asker.Send(net::wire::JoinRandomRoom{}));
    ASSERT_TRUE(asker.PumpUntil([&] { return asker.Find<net::wire::Redirect>() != nullptr; }));
    const net::wire::Redirect redirect = *asker.Find<net::wire::Redirect>();
    EXPECT_EQ(redirect.host, "127.0.0.1");
    EXPECT_TRUE(redirect.port == ports_[0] || redirect.port == ports_[0] + 1);

    // Presented to another node, the ticket is refused...
    RawEnetClient wrong;
    ASSERT_TRUE(wrong.Connect(ports_[2]));
    ASSERT_TRUE(
        wrong.Send(net::wire::Hello{net::wire::kProtocolVersion, kAppKey, "W", redirect.ticket}));
    ASSERT_TRUE(wrong.PumpUntil([&] { return wrong.Find<net::wire::JoinFailed>() != nullptr; }));
    EXPECT_EQ(wrong.Find<net::wire::JoinFailed>()->code, net::JoinFailCode::kTicketInvalid);

    // ...and spent: a ticket counts once wherever it is shown, so it cannot be tried node
    // after node. Its seat comes free when the reservation ends.
    RawEnetClient holder;
    ASSERT_TRUE(holder.Connect(redirect.port));
    ASSERT_TRUE(
        holder.Send(net::wire::Hello{net::wire::kProtocolVersion, kAppKey, "B", redirect.ticket}));
    ASSERT_TRUE(holder.PumpUntil([&] { return holder.Find<net::wire::JoinFailed>() != nullptr; }));
    EXPECT_EQ(holder.Find<net::wire::JoinFailed>()->code, net::JoinFailCode::kTicketInvalid);

    // A fresh ticket on its own node is honoured, and a second presentation refused.
    RawEnetClient again;
    ASSERT_TRUE(again.Connect(ports_[2]));
    ASSERT_TRUE(again.Send(net::wire::Hello{net::wire::kProtocolVersion, kAppKey, "C", 0}));
    ASSERT_TRUE(again.Send(net::wire::JoinRandomRoom{}));
    ASSERT_TRUE(again.PumpUntil([&] { return again.Find<net::wire::Redirect>() != nullptr; }));
    const net::wire::Redirect fresh = *again.Find<net::wire::Redirect>();
    RawEnetClient taker;
    ASSERT_TRUE(taker.Connect(fresh.port));
    ASSERT_TRUE(
        taker.Send(net::wire::Hello{net::wire::kProtocolVersion, kAppKey, "C", fresh.ticket}));
    ASSERT_TRUE(taker.PumpUntil([&] { return taker.Find<net::wire::RoomJoined>() != nullptr; }));
    EXPECT_EQ(taker.Find<net::wire::RoomJoined>()->roomName, "tiket");
    RawEnetClient twice;
    ASSERT_TRUE(twice.Connect(fresh.port));
    ASSERT_TRUE(
        twice.Send(net::wire::Hello{net::wire::kProtocolVersion, kAppKey, "D", fresh.ticket}));
    ASSERT_TRUE(twice.PumpUntil([&] { return twice.Find<net::wire::JoinFailed>() != nullptr; }));
    EXPECT_EQ(twice.Find<net::wire::JoinFailed>()->code, net::JoinFailCode::kTicketInvalid);
}

// Players at the room's own worker take their seat inside the random-join script, the others
// hold one for a ticket and are redirected: racing for the last seats, they still get each
// seat once. A departure frees its seat for the next join, and the last one takes the room
// out of the directory.
TEST_F(RedisNodesTest, RacersAtTheRoomsWorkerAndElsewhereGetEachSeatOnce) {
    EnetPlayer& owner = Connect(0, "O");
    ASSERT_TRUE(owner.client.CreateRoom("rebut", 5, true));
    ASSERT_TRUE(Joined(owner));
    ASSERT_EQ(NodeOfRoom("rebut"), "node0");
    ASSERT_EQ(redis_->Get("HGET arena:room:rebut shard"), "0");

    std::vector<EnetPlayer*> racers;
    for (int node : {0, 1, 0, 2, 0, 1, 2, 1}) {
        racers.push_back(&Connect(node, "R" + std::to_string(racers.size())));
    }
    for (EnetPlayer* r : racers) ASSERT_TRUE(r->client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] {
        for (EnetPlayer* r : racers) {
            if (!r->recorder.Has<net::JoinComplete>() && !r->recorder.Has<net::JoinFailed>()) {
                return false;
            }
        }
        return true;
    }));
    std::vector<EnetPlayer*> in, out;
    for (EnetPlayer* r : racers) {
        if (r->recorder.Has<net::JoinComplete>()) {
            EXPECT_EQ(r->client.RoomName(), "rebut");
            in.push_back(r);
        } else {
            EXPECT_EQ(r->recorder.Last<net::JoinFailed>().code,
                      net::JoinFailCode::kNoRoomAvailable);
            out.push_back(r);
        }
    }
    ASSERT_EQ(in.size(), 4u);
    ASSERT_TRUE(PumpUntil([&] { return owner.recorder.All<net::PlayerEntered>().size() == 4; }));
    EXPECT_EQ(redis_->Get("HGET arena:room:rebut players"), "5");

    // One leaves; once its departure has reached the directory, a join elsewhere fills the seat.
    ASSERT_TRUE(in.front()->client.LeaveRoom());
    ASSERT_TRUE(PumpUntil([&] { return redis_->Get("HGET arena:room:rebut players") == "4"; }));
    EnetPlayer& late = *out.back();
    late.recorder.Clear();
    ASSERT_TRUE(late.client.JoinRandomRoom());
    ASSERT_TRUE(Joined(late));
    EXPECT_EQ(late.client.RoomName(), "rebut");

    // Everyone leaves: the room and its name leave the directory.
    for (EnetPlayer* p : {&owner, in[1], in[2], in[3], &late}) ASSERT_TRUE(p->client.LeaveRoom());
    EXPECT_TRUE(PumpUntil([&] { return NodeOfRoom("rebut").empty(); }));
    EXPECT_TRUE(RoomCountBecomes(owner, 0));
}

TEST_F(RedisNodesTest, AKilledNodesRoomsLeaveTheDirectoryAndTheOthersGoOn) {
    std::array<EnetPlayer*, kNodes> owners{};
    for (int n = 0; n < kNodes; ++n) {
        owners[n] = &Connect(n, "O" + std::to_string(n));
        ASSERT_TRUE(owners[n]->client.CreateRoom("kamar" + std::to_string(n), 5, true));
        ASSERT_TRUE(Joined(*owners[n]));
        ASSERT_EQ(NodeOfRoom("kamar" + std::to_string(n)), "node" + std::to_string(n));
    }
    EnetPlayer& guest = Connect(0, "G");
    ASSERT_TRUE(guest.client.CreateRoom("tamu", 5, true));
    ASSERT_TRUE(Joined(guest));
    EXPECT_TRUE(RoomCountBecomes(guest, 4));

    nodes_[2]->Terminate(SIGKILL);
    // Within the keys' expiry (3 s, renewed every second) the dead node's room is gone...
    EXPECT_TRUE(RoomCountBecomes(guest, 3, 8000));
    EXPECT_EQ(NodeOfRoom("kamar2"), "");
    EXPECT_EQ(redis_->Get("HGET arena:node:node2 host"), "");
    EXPECT_EQ(NodeOfRoom("kamar1"), "node1");

    // ...joins go only to the living nodes' rooms...
    for (int i = 0; i < 3; ++i) {
        EnetPlayer& p = Connect(1, "J" + std::to_string(i));
        ASSERT_TRUE(p.client.JoinRandomRoom());
        ASSERT_TRUE(Joined(p));
        EXPECT_NE(p.client.RoomName(), "kamar2");
    }
    // ...and the others' rooms go on.
    EnetPlayer& late = Connect(1, "L");
    ASSERT_TRUE(late.client.CreateRoom("kamar2", 5, true));  // the name is free again
    ASSERT_TRUE(Joined(late));
    const net::ObjectId id = owners[0]->client.Instantiate("Musuh", {0, 0, 0}, {}, {});
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(owners[0]->client.SendRoomMessage(id, "Tertembak", {int32_t{3}}));
    EXPECT_TRUE(owners[0]->client.InRoom());
    EXPECT_TRUE(owners[1]->client.InRoom());
}

TEST_F(RedisNodesTest, RoomsGoOnWhileRedisIsAwayAndAreListedAgainWhenItReturns) {
    EnetPlayer& a = Connect(0, "A");
    ASSERT_TRUE(a.client.CreateRoom("tahan", 5, true));
    ASSERT_TRUE(Joined(a));
    EnetPlayer& b = Connect(1, "B");
    ASSERT_TRUE(b.client.JoinRandomRoom());
    ASSERT_TRUE(Joined(b));

    redis_->Kill();
    // The room's own traffic does not touch Redis.
    const net::ObjectId id = a.client.Instantiate("Musuh", {0, 0, 0}, {}, {});
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(a.client.SendRoomMessage(id, "Tertembak", {int32_t{7}}));
    ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has<net::RoomMessage>(); }));

    // Joins that need the directory are refused with a reason the game shows.
    EnetPlayer& c = Connect(2, "C");
    ASSERT_TRUE(c.client.JoinRandomRoom());
    ASSERT_FALSE(Joined(c));
    EXPECT_EQ(c.recorder.Last<net::JoinFailed>().code, net::JoinFailCode::kServiceFull);
    EXPECT_NE(c.recorder.Last<net::JoinFailed>().message.find("unavailable"), std::string::npos);

    // Redis comes back empty; the nodes find it again and list their rooms.
    ASSERT_TRUE(redis_->Start());
    ASSERT_TRUE(WaitFor([&] { return NodeOfRoom("tahan") == "node0"; }, 8000));
    EXPECT_TRUE(RoomCountBecomes(c, 1));
    c.recorder.Clear();
    ASSERT_TRUE(c.client.JoinRandomRoom());
    ASSERT_TRUE(Joined(c));
    EXPECT_EQ(c.client.RoomName(), "tahan");
    ASSERT_TRUE(PumpUntil([&] { return a.recorder.All<net::PlayerEntered>().size() == 2; }));
}

TEST_F(RedisNodesTest, ANodeThatCannotReachRedisDoesNotStart) {
    redis_->Kill();
    const uint16_t port = FreePortPair();
    ServiceProcess node(port, kAppKey,
                        {"--redis-url", "redis://127.0.0.1:" + std::to_string(redis_->port())},
                        dir_ + "/refused.log");
    std::optional<int> status;
    ASSERT_TRUE(WaitFor([&] { return (status = node.ExitStatusIfDone()).has_value(); }, 10000));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    std::ifstream log(dir_ + "/refused.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("cannot reach Redis at 127.0.0.1:"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace arena::testing
