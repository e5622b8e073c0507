/*
 * Exercises the room client directly, without a world on top, against a room service on the
 * in-memory network. Players act through their client, Step carries the traffic, and a Recorder
 * keeps the events each one hears so the tests can compare what both sides saw. Between them the
 * tests cover local reporting, id grants, local refusals, leaving, failed connections and delivery
 * over a bad network. Most results are checked only after Step, since a call that returns true has
 * often just sent a request.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/server/room_fixture.h"

namespace arena::testing {
namespace {

using net::ObjectId;

class RoomClientTest : public RoomFixture {};

// Notes what the session says while a call is still running.
class DuringCall final : public net::RoomListener {
public:
    // Passes the event on before counting it, so inner holds the full record whether or not a call
    // was running.
    void OnRoomEvent(const net::RoomEvent& e) override {
        inner.OnRoomEvent(e);
        if (inCall) ++reportedInCall;
    }
    Recorder inner;
    bool inCall = false;
    int reportedInCall = 0;
};

TEST_F(RoomClientTest, OwnActionsAreReportedBeforeTheCallReturnsAndNotEchoed) {
    Player& a = CreateRoomWith("room");
    Player& b = JoinRandom();
    DuringCall spy;
    // The spy is installed after the room has been set up, so its counts start with the calls
    // below.
    a.client.SetListener(&spy);

    spy.inCall = true;
    const ObjectId id = a.client.Instantiate("Karakter", {1, 2, 3}, {}, {int32_t{100}});
    ASSERT_TRUE(a.client.SendRoomMessage(id, "SetSkin", {int32_t{2}}));
    ASSERT_TRUE(a.client.LoadScene("GameOnline"));
    spy.inCall = false;
    // One event for each of the three calls: the creation, the message and the scene load.
    EXPECT_EQ(spy.reportedInCall, 3);
    EXPECT_EQ(spy.inner.Last<net::ObjectCreated>().objectId, id);
    EXPECT_EQ(spy.inner.Last<net::RoomMessage>().sender, a.client.MyActor());

    Step();
    EXPECT_EQ(spy.inner.All<net::RoomMessage>().size(), 1u);  // the service relays to others only
    EXPECT_EQ(spy.inner.All<net::ObjectCreated>().size(), 1u);
    EXPECT_EQ(b.recorder.All<net::RoomMessage>().size(), 1u);

    spy.inCall = true;
    ASSERT_TRUE(a.client.Destroy(id));
    spy.inCall = false;
    EXPECT_EQ(spy.reportedInCall, 4);
}

TEST_F(RoomClientTest, ObjectIdsKeepComingPastTheFirstGrant) {
    Player& a = CreateRoomWith("room");
    Player& b = JoinRandom();
    std::vector<ObjectId> ids;
    // Several grants' worth, in bursts the service's rate allows.
    for (int burst = 0; burst < 40; ++burst) {
        for (int i = 0; i < 50; ++i) {
            const ObjectId id = a.client.Instantiate("Peluru", {}, {}, {});
            ASSERT_NE(id, 0u);
            ids.push_back(id);
            // Destroying each object at once keeps the number alive small, so the test uses up ids
            // without filling the room.
            a.client.Destroy(id);
        }
        Step();
        // One second of network time between bursts, which keeps 50 creations and 50 destructions
        // within the service's rate.
        network_.Advance(1'000'000);
    }
    EXPECT_TRUE(a.client.InRoom());
    std::sort(ids.begin(), ids.end());
    // After sorting, equal ids would be neighbours, so finding no adjacent pair proves that all
    // 2000 are different.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(b.recorder.All<net::ObjectCreated>().size(), ids.size());
    EXPECT_EQ(b.recorder.All<net::ObjectDestroyed>().size(), ids.size());
    // Two players' grants never overlap.
    const ObjectId theirs = b.client.Instantiate("Peluru", {}, {}, {});
    // binary_search needs the sorted order made above.
    EXPECT_FALSE(std::binary_search(ids.begin(), ids.end(), theirs));
}

// Each bad call must fail inside the client. Had one been sent, the service could answer with
// Refused or end the session, and the last checks rule out both.
TEST_F(RoomClientTest, BadRequestsAreRefusedWithoutReachingTheService) {
    Player& a = AddPlayer();
    EXPECT_FALSE(a.client.Instantiate("Karakter", {}, {}, {}));  // not in a room
    EXPECT_FALSE(a.client.CreateRoom("bad name", 5, true));
    EXPECT_FALSE(a.client.CreateRoom("room", 6, true));
    EXPECT_FALSE(a.client.SetNickname(std::string(net::wire::kMaxNicknameBytes + 1, 'a')));
    ASSERT_TRUE(a.client.CreateRoom("room", 5, true));
    EXPECT_FALSE(a.client.JoinRandomRoom());  // a join is already on its way
    Step();
    ASSERT_TRUE(a.client.InRoom());

    const ObjectId id = a.client.Instantiate("Karakter", {}, {}, {});
    EXPECT_EQ(a.client.Instantiate("../Karakter", {}, {}, {}), 0u);
    EXPECT_EQ(a.client.Instantiate("Karakter", {std::nanf(""), 0, 0}, {}, {}), 0u);
    EXPECT_FALSE(a.client.SendRoomMessage(id, "Set Skin", {}));
    EXPECT_FALSE(a.client.SendRoomMessage(id, "SetSkin", net::RoomArgs(17, int32_t{0})));
    EXPECT_FALSE(a.client.SendRoomMessage(id + 1000, "SetSkin", {}));  // no such object
    // One byte past the limit, the smallest state that is too long.
    EXPECT_FALSE(
        a.client.SendState(id, std::vector<uint8_t>(net::wire::kMaxStatePayloadBytes + 1)));
    EXPECT_FALSE(a.client.LoadScene("a/b"));
    // The next id is still the next of the grant: the service did not cut the session.
    const ObjectId next = a.client.Instantiate("Karakter", {}, {}, {});
    // The refused Instantiate calls above must not have used up an id, or this one would be
    // further along than id + 1.
    EXPECT_EQ(next, id + 1);
    Step();
    EXPECT_TRUE(a.client.InRoom());
    EXPECT_FALSE(a.recorder.Has<net::Refused>());
}

TEST_F(RoomClientTest, LeavingReturnsToTheMasterAndAllowsAnotherRoom) {
    Player& a = CreateRoomWith("one");
    Player& b = JoinRandom();
    const ObjectId id = b.client.Instantiate("Karakter", {}, {}, {});
    Step();
    ASSERT_TRUE(b.client.LeaveRoom());
    // False before any Step: the client is out of the room from the moment it asks, though the
    // LeftRoom event is checked only after the exchange.
    EXPECT_FALSE(b.client.InRoom());
    Step();
    EXPECT_EQ(b.client.state(), net::SessionState::kConnectedToMaster);
    EXPECT_TRUE(b.recorder.Has<net::LeftRoom>());
    EXPECT_EQ(a.recorder.Last<net::ObjectDestroyed>().objectId, id);
    ASSERT_TRUE(b.client.CreateRoom("two", 5, true));
    Step();
    EXPECT_EQ(b.client.RoomName(), "two");
    // Actor numbers belong to a room, not to a session: b was second in "one" but is first in
    // "two".
    EXPECT_EQ(b.client.MyActor(), 1u);
}

TEST_F(RoomClientTest, UnreachableServiceIsReported) {
    players_.push_back(std::make_unique<Player>(network_));
    Player& p = *players_.back();
    net::ConnectSettings cs;
    // The service listens on kPort, so nothing answers on the next port.
    cs.port = kPort + 1;
    cs.appKey = kAppKey;
    // Connect returns true because the settings are valid. That nobody answers is learnt later and
    // reported as Disconnected.
    ASSERT_TRUE(p.client.Connect(cs));
    Step();
    EXPECT_EQ(p.recorder.Last<net::Disconnected>().cause, net::DisconnectCause::kConnectFailed);
    EXPECT_EQ(p.client.state(), net::SessionState::kDisconnected);
}

TEST_F(RoomClientTest, WorkerPortsThatDoNotAnswerGiveWayToTheFirstPort) {
    // Told of eight worker ports where only the first listens: every session still arrives.
    net::ConnectSettings cs;
    cs.port = kPort;
    cs.portCount = 8;
    cs.appKey = kAppKey;
    int elsewhere = 0;
    for (int i = 0; i < 24; ++i) {
        players_.push_back(std::make_unique<Player>(network_));
        Player& p = *players_.back();
        ASSERT_TRUE(p.client.Connect(cs));
        // Adds 1 when the port first drawn is not the listening one. It is read before Step,
        // because afterwards the client has fallen back to kPort.
        elsewhere += p.client.Port() != kPort;
        Step();
        EXPECT_EQ(p.client.state(), net::SessionState::kConnectedToMaster) << i;
        EXPECT_EQ(p.client.Port(), kPort);
        EXPECT_FALSE(p.recorder.Has<net::Disconnected>());
    }
    EXPECT_GT(elsewhere, 0);  // 24 draws of 8 ports: all on the first one 1 time in 10^21

    // A range past the last port is refused outright.
    cs.port = 65534;
    // Three ports from 65534 would be 65534, 65535 and 65536, and the last does not exist.
    cs.portCount = 3;
    EXPECT_FALSE(players_.back()->client.Connect(cs));
}

TEST_F(RoomClientTest, OrderSurvivesLatencyJitterLossAndDuplicates) {
    Player& a = CreateRoomWith("room");
    Player& b = JoinRandom();
    const ObjectId id = a.client.Instantiate("Karakter", {}, {}, {});
    Step();
    // Set only after the object has reached b, so the loss and delay fall on the messages and
    // states under test and not on the set-up.
    network_.SetConditions({30'000, 40'000, 0.2, 0.2});
    for (int32_t i = 0; i < 250; ++i) {
        a.client.SendRoomMessage(id, "Tertembak", {i}, {false});
        // The counter stops at 249 and so fits in one byte without wrapping, which lets the
        // payloads be compared as plain numbers below.
        a.client.SendState(id, std::vector<uint8_t>{static_cast<uint8_t>(i)});
        a.client.Flush();
        service_.Update();
        b.client.Poll();
        network_.Advance(10'000);
    }
    // A further two seconds or more of network time, so that room messages lost earlier can be
    // sent again and arrive.
    for (int i = 0; i < 200; ++i) {
        Step(1);
        network_.Advance(10'000);
    }
    const auto messages = b.recorder.All<net::RoomMessage>();
    ASSERT_EQ(messages.size(), 250u);
    for (int32_t i = 0; i < 250; ++i) EXPECT_EQ(std::get<int32_t>(messages[i].args[0]), i);
    const auto states = b.recorder.All<net::StateUpdate>();
    EXPECT_GT(states.size(), 100u);
    // Fewer than were sent: unlike room messages, lost states are not made good, since a newer one
    // replaces them.
    EXPECT_LT(states.size(), 250u);
    for (size_t i = 1; i < states.size(); ++i) {
        EXPECT_GT(states[i].payload[0], states[i - 1].payload[0]);  // never late, never twice
    }
}

}  // namespace
}  // namespace arena::testing
