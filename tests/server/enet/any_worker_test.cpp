// A session's first connection may reach any worker of the room-service process: each one
// answers matchmaking from the directory the workers share.
#include <gtest/gtest.h>

#include <set>

#include "tests/server/enet_fixture.h"

namespace arena::testing {
namespace {

class AnyWorkerTest : public EnetServiceTest {
protected:
    int Workers() const override { return 3; }
    uint16_t Worker(int k) const { return static_cast<uint16_t>(port_ + k); }
};

TEST_F(AnyWorkerTest, JoinsAndCreationsFromEveryWorkerMeetInOneDirectory) {
    // A creation at worker 1 with every worker empty opens the room there: no redirect.
    EnetPlayer& a = Connect("A", Worker(1));
    ASSERT_TRUE(a.client.CreateRoom("meeting", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return a.recorder.Has<net::JoinComplete>(); }));
    EXPECT_EQ(a.client.Port(), Worker(1));

    // Random joins first heard at workers 2 and 0 end in that room, on its worker.
    EnetPlayer& b = Connect("B", Worker(2));
    EnetPlayer& c = Connect("C", Worker(0));
    ASSERT_TRUE(b.client.JoinRandomRoom());
    ASSERT_TRUE(c.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] {
        return b.recorder.Has<net::JoinComplete>() && c.recorder.Has<net::JoinComplete>();
    }));
    for (EnetPlayer* p : {&b, &c}) {
        EXPECT_EQ(p->client.RoomName(), "meeting");
        EXPECT_EQ(p->client.Port(), Worker(1));
        EXPECT_EQ(p->recorder.All<net::ConnectedToMaster>().size(), 1u);  // the game saw one join
    }
    ASSERT_TRUE(PumpUntil([&] { return a.recorder.All<net::PlayerEntered>().size() == 2; }));
    EXPECT_EQ(a.client.Players().size(), 3u);

    // A name is the service's, not a worker's: a clash from another worker is refused.
    EnetPlayer& d = Connect("D", Worker(2));
    ASSERT_TRUE(d.client.CreateRoom("unique", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return d.client.InRoom(); }));
    for (int k : {0, 1, 2}) {
        EnetPlayer& e = Connect("E", Worker(k));
        ASSERT_TRUE(e.client.CreateRoom("unique", 5, true));
        ASSERT_TRUE(PumpUntil([&] { return e.recorder.Has<net::JoinFailed>(); })) << k;
        EXPECT_EQ(e.recorder.Last<net::JoinFailed>().code, net::JoinFailCode::kNameTaken);
        EXPECT_FALSE(e.client.InRoom());
    }

    // The old way in, through the first port, still reaches a room on another worker.
    EnetPlayer& f = Connect("F");
    ASSERT_TRUE(f.client.CreateRoom("oldpath", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return f.recorder.Has<net::JoinComplete>(); }));
    EXPECT_EQ(f.client.Port(), Worker(0));  // worker 0 was the emptiest (workers 1: 3, 2: 1)
    EnetPlayer& g = Connect("G");
    ASSERT_TRUE(g.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return g.recorder.Has<net::JoinComplete>(); }));
    EXPECT_EQ(g.client.RoomName(), "oldpath");  // the first port's own room comes first
    ASSERT_TRUE(f.client.LeaveRoom());
    ASSERT_TRUE(g.client.LeaveRoom());
    ASSERT_TRUE(PumpUntil([&] { return g.recorder.Has<net::LeftRoom>(); }));
    EnetPlayer& h = Connect("H");
    ASSERT_TRUE(h.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return h.recorder.Has<net::JoinComplete>(); }));
    EXPECT_NE(h.client.Port(), Worker(0));  // redirected to the room's worker
    EXPECT_TRUE(h.client.RoomName() == "meeting" || h.client.RoomName() == "unique");
}

TEST_F(AnyWorkerTest, SessionsToldTheWorkerPortsArriveAtEveryWorker) {
    std::set<uint16_t> reached;
    for (int i = 0; i < 45; ++i) {
        EnetPlayer& p = Connect("P" + std::to_string(i), Worker(0), 3);
        ASSERT_EQ(p.client.state(), net::SessionState::kConnectedToMaster);
        reached.insert(p.client.Port());
    }
    // 45 draws of 3 ports miss one about 3 times in 10^8.
    EXPECT_EQ(reached, (std::set<uint16_t>{Worker(0), Worker(1), Worker(2)}));
    // Wherever each arrived, a room opened by one is found by the others.
    ASSERT_TRUE(players_[0]->client.CreateRoom("spread", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return players_[0]->client.InRoom(); }));
    for (int i = 1; i < 5; ++i) ASSERT_TRUE(players_[i]->client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] {
        for (int i = 1; i < 5; ++i) {
            if (!players_[i]->recorder.Has<net::JoinComplete>()) return false;
        }
        return true;
    }));
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(players_[i]->client.RoomName(), "spread");
        EXPECT_EQ(players_[i]->client.Port(), players_[0]->client.Port());
    }
}

}  // namespace
}  // namespace arena::testing
