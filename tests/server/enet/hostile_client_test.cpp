// Hostile clients and bad settings against the room-service process over ENet on loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "tests/server/enet_fixture.h"
#include "tools/lossy_link/lossy_proxy.h"

namespace arena::testing {
namespace {

// Puts the room service under clients that fall silent, flood, stop reading or send broken frames,
// and under settings it has to refuse at start. Most fixtures differ only in ServiceArgs, which
// the base SetUp appends to the command line; LoggedServiceTest has its own SetUp, so that the log
// goes to a file the test can search. Players in players_ advance through PumpUntil, while a raw
// client, or a player kept out of that list, moves only when the test polls it. The cache tests
// share FastFill and Fill to reach a byte limit quickly.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits (bounded) for a service that should refuse to start, and returns its exit status.
std::optional<int> AwaitExit(ServiceProcess& service) {
    std::optional<int> status;
    // Up to 500 checks 10 ms apart, about five seconds; the result stays empty if the process is
    // still running then. A value is the raw wait status, to be unpacked with WIFEXITED and
    // WEXITSTATUS.
    for (int i = 0; i < 500 && !status; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = service.ExitStatusIfDone();
    }
    return status;
}

// Waits (bounded) until the file holds every fragment; returns what it last read.
std::string AwaitLog(const std::string& path, const std::vector<std::string>& fragments,
                     const std::function<void()>& pump, int timeoutMs = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string text;
    while (std::chrono::steady_clock::now() < until) {
        // Clients make progress only when polled, so the closures being waited for may depend on
        // this call.
        pump();
        text = ReadFile(path);
        bool all = true;
        // The whole file is read again each round, so the fragments may turn up in any order.
        for (const std::string& f : fragments) all &= text.find(f) != std::string::npos;
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A time-out is not reported as such: the caller has to search the text again, and can print
    // it.
    return text;
}

class HostileClientTest : public EnetServiceTest {};

// A log file for the service, removed with the test.
class LoggedServiceTest : public EnetServiceTest {
protected:
    // Replaces the base SetUp instead of extending it, so Workers() is not consulted and a derived
    // fixture that cares about the worker count passes --workers itself.
    void SetUp() override {
        // mkstemp writes the chosen name over the X's, so this has to be a writable array. Only
        // the name is needed, hence the immediate close.
        char name[] = "/tmp/room-service-log-XXXXXX";
        close(mkstemp(name));
        log_ = name;
        port_ = FreePortPair();
        ASSERT_NE(port_, 0);
        service_ = std::make_unique<ServiceProcess>(port_, kAppKey, ServiceArgs(), log_);
    }
    // GoogleTest runs this after a fatal assertion too, so a failed test leaves no log behind.
    void TearDown() override { std::remove(log_.c_str()); }
    std::string log_;
};

class IdleServiceTest : public EnetServiceTest {
protected:
    std::vector<std::string> ServiceArgs() const override { return {"--idle-timeout", "1"}; }
};

TEST_F(IdleServiceTest, AConnectionSilentOutsideARoomIsClosedAndAPlayerInARoomStays) {
    EnetPlayer& a = Connect("A");
    ASSERT_TRUE(a.client.CreateRoom("busy", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
    RawEnetClient idle;
    ASSERT_TRUE(idle.Connect(port_));
    // A full Hello, answered by Welcome, makes this an accepted session, so what gets tested is
    // silence after the greeting and not a missing greeting.
    ASSERT_TRUE(idle.Send(net::wire::Hello{net::wire::kProtocolVersion, kAppKey, "idle", 0}));
    ASSERT_TRUE(idle.PumpUntil([&] { return idle.Find<net::wire::Welcome>() != nullptr; }));
    ASSERT_TRUE(idle.PumpUntil(
        [&] {
            // idle.PumpUntil drives the raw client alone. Without this call A would go unserviced
            // for the whole wait, and ENet drops a peer that stops acknowledging.
            a.client.Poll();
            return idle.Find<net::wire::Closing>() != nullptr;
        },
        5000));
    EXPECT_EQ(idle.Find<net::wire::Closing>()->code, net::CloseCode::kIdle);
    // The player in a room said nothing either, and is still there.
    EXPECT_TRUE(a.client.InRoom());
    a.client.GetRoomCount();
    ASSERT_TRUE(PumpUntil([&] { return a.recorder.Has<net::RoomCountReport>(); }));
}

class FullServiceTest : public EnetServiceTest {
protected:
    std::vector<std::string> ServiceArgs() const override { return {"--max-connections", "1"}; }
};

TEST_F(FullServiceTest, AClientPastTheLimitIsToldTheServiceIsFull) {
    EnetPlayer& a = Connect("A");
    EXPECT_EQ(a.client.state(), net::SessionState::kConnectedToMaster);
    // Connect() is no use here, as it retries until the master is reached and records a failure
    // otherwise. The player still goes into players_, so that PumpUntil polls it.
    players_.push_back(std::make_unique<EnetPlayer>());
    EnetPlayer& b = *players_.back();
    net::ConnectSettings cs;
    cs.port = port_;
    cs.appKey = kAppKey;
    ASSERT_TRUE(b.client.Connect(cs));
    ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has<net::Disconnected>(); }));
    const net::Disconnected& d = b.recorder.Last<net::Disconnected>();
    EXPECT_EQ(d.cause, net::DisconnectCause::kService);
    EXPECT_EQ(d.code, net::CloseCode::kServiceFull);
    EXPECT_EQ(d.reason, "the service is full");
}

class DisconnectLogTest : public LoggedServiceTest {
protected:
    std::vector<std::string> ServiceArgs() const override {
        // Limits tight enough for each closure to come within AwaitLog's ten seconds. A dead peer
        // is given up after a second at most, 30 quick state updates overrun a burst of 10, and
        // six messages of 200 characters (1200 bytes) already exceed a backlog of 1024.
        return {"--log-level",
                "info",
                "--workers",
                "1",
                "--peer-timeout-min-ms",
                "300",
                "--peer-timeout-max-ms",
                "1000",
                "--unreliable-rate",
                "10",
                "--unreliable-burst",
                "10",
                "--max-backlog-bytes",
                "1024"};
    }
};

TEST_F(DisconnectLogTest, EveryDisconnectIsLoggedWithItsReason) {
    auto pumpAll = [&] {
        for (auto& p : players_) p->client.Poll();
    };
    Connect("warm-up");  // waits for the service to listen
    // Time-out: a player whose link goes dead without a word.
    tools::LossyProxy proxy(port_, 0.0, 1);
    ASSERT_NE(proxy.port(), 0);
    EnetPlayer& cut = *players_.emplace_back(std::make_unique<EnetPlayer>());
    net::ConnectSettings cs;
    cs.port = proxy.port();
    cs.appKey = kAppKey;
    ASSERT_TRUE(cut.client.Connect(cs));
    // The link may be cut only once the session stands; earlier, the connection would merely fail
    // to come up.
    ASSERT_TRUE(
        PumpUntil([&] { return cut.client.state() == net::SessionState::kConnectedToMaster; }));
    proxy.SetCut(true);

    // Left: a goodbye.
    EnetPlayer& leaver = Connect("leaver");
    leaver.client.Disconnect();

    // Malformed and rate: raw clients.
    RawEnetClient malformed;
    ASSERT_TRUE(malformed.Connect(port_));
    // Goes straight to the transport, since RawEnetClient::Send takes only messages that Encode
    // accepts.
    ASSERT_TRUE(malformed.transport.Send(net::Channel::kReliable, std::vector<uint8_t>{0, 0, 9}));
    malformed.transport.Flush();
    RawEnetClient flood;
    ASSERT_TRUE(flood.Connect(port_));
    ASSERT_TRUE(flood.Send(net::wire::Hello{net::wire::kProtocolVersion, kAppKey, "flood", 0}));
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(flood.Send(net::wire::SendState{net::wire::kFirstNetworkedObjectId, {1, 2}},
                               net::Channel::kUnreliable));
    }

    // Backlog: a roommate that stops reading while the room talks.
    EnetPlayer& talker = Connect("talker");
    ASSERT_TRUE(talker.client.CreateRoom("talk", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return talker.client.InRoom(); }));
    // Kept out of players_, so neither PumpUntil nor pumpAll polls it. The waits below poll it by
    // hand until it has joined; after that nobody does, and what the room sends it piles up at the
    // service.
    auto slow = std::make_unique<EnetPlayer>();
    {
        net::ConnectSettings ss;
        ss.port = port_;
        ss.appKey = kAppKey;
        ASSERT_TRUE(slow->client.Connect(ss));
        ASSERT_TRUE(PumpUntil([&] {
            slow->client.Poll();
            return slow->client.state() == net::SessionState::kConnectedToMaster;
        }));
        ASSERT_TRUE(slow->client.JoinRandomRoom());
        ASSERT_TRUE(PumpUntil([&] {
            slow->client.Poll();
            return slow->recorder.Has<net::JoinComplete>();
        }));
    }
    const net::ObjectId thing = talker.client.Instantiate("Thing", {}, {});
    // At least 40 x 200 = 8000 bytes for the slow player against a backlog limit of 1024. The
    // messages are unbuffered, so the room's cache plays no part.
    for (int i = 0; i < 40; ++i) {
        talker.client.SendRoomMessage(thing, "Talk", {std::string(200, 't')}, {false});
    }
    const std::vector<std::string> reasons = {
        "closed: time-out", "closed: left", "closed: malformed", "closed: rate", "closed: backlog"};
    // The slow player is absent from this pump, because polling it would drain the backlog that
    // has to grow.
    const std::string text = AwaitLog(log_, reasons, [&] {
        pumpAll();
        malformed.Pump();
        flood.Pump();
    });
    for (const std::string& reason : reasons) {
        EXPECT_NE(text.find(reason), std::string::npos) << reason << " in\n" << text;
    }
    // The shutdown lines are written as the service stops, so the log is read again only after
    // Terminate has returned.
    EXPECT_EQ(WEXITSTATUS(service_->Terminate()), 0);
    EXPECT_NE(ReadFile(log_).find("closed: shutdown"), std::string::npos) << ReadFile(log_);
}

TEST_F(HostileClientTest, ARoommateCannotReplaceTheOwnersBufferedState) {
    EnetPlayer& owner = Connect("owner");
    ASSERT_TRUE(owner.client.CreateRoom("skins", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return owner.recorder.Has<net::JoinComplete>(); }));
    const net::ObjectId hero = owner.client.Instantiate("Player", {}, {});
    ASSERT_NE(hero, 0u);
    // As the game sends it: buffered, replacing, owner-only.
    const net::MessageOptions ownerOnly{true, true, 0, true};
    ASSERT_TRUE(owner.client.SendRoomMessage(hero, "SetSkin", {int32_t{3}}, ownerOnly));
    // Without the fourth option this name is not owner-only, so a roommate may send it as well.
    ASSERT_TRUE(owner.client.SendRoomMessage(hero, "Catatan", {int32_t{1}}, {true, true, 0}));

    EnetPlayer& impostor = Connect("impostor");
    ASSERT_TRUE(impostor.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return impostor.recorder.Has<net::JoinComplete>(); }));
    // The same key without the owner-only flag: refused, as the owner has made it owner-only.
    ASSERT_TRUE(impostor.client.SendRoomMessage(hero, "SetSkin", {int32_t{9}}, {true, true, 0}));
    ASSERT_TRUE(PumpUntil([&] { return impostor.recorder.Has<net::Refused>(); }));
    EXPECT_EQ(impostor.recorder.Last<net::Refused>().code, net::RefuseCode::kNotOwner);
    // A name anyone may send: the impostor's restatement replaces only its own.
    ASSERT_TRUE(impostor.client.SendRoomMessage(hero, "Catatan", {int32_t{7}}, {true, true, 0}));
    ASSERT_TRUE(impostor.client.SendRoomMessage(hero, "Catatan", {int32_t{8}}, {true, true, 0}));

    EnetPlayer& late = Connect("late");
    ASSERT_TRUE(late.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return late.recorder.Has<net::JoinComplete>(); }));
    std::vector<std::pair<std::string, int32_t>> seen;
    for (const net::RoomMessage& m : late.recorder.All<net::RoomMessage>()) {
        seen.emplace_back(m.name, std::get<int32_t>(m.args.at(0)));
    }
    // The refused 9 never reached the cache. The 8 took the place of the impostor's own 7 but not
    // of the owner's 1, so replacing works within one sender's messages.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"SetSkin", 3}, {"Catatan", 1}, {"Catatan", 8}};
    EXPECT_EQ(seen, expected);
    // Replacing trims only what late joiners are sent; a player already in the room gets both 7
    // and 8 as they come.
    EXPECT_EQ(owner.recorder.All<net::RoomMessage>().size(), 4u);  // its own two, then 7 and 8
}

TEST(HostileSettingsTest, AnApplicationKeyLongerThanTheWireCarriesIsRefusedAtStart) {
    const uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    char log[] = "/tmp/room-service-log-XXXXXX";
    close(mkstemp(log));
    // One character over the limit of 128 that the error text has to mention.
    const std::string key(129, 'k');
    ServiceProcess service(port, key.c_str(), {}, log);
    const std::optional<int> status = AwaitExit(service);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    const std::string text = ReadFile(log);
    std::remove(log);
    EXPECT_NE(text.find("application key"), std::string::npos) << text;
    // The key consists of the letter k alone, so these digits cannot come from an echoed key.
    EXPECT_NE(text.find("128"), std::string::npos) << text;
    EXPECT_EQ(text.find(key), std::string::npos) << "the key must never be echoed";
}

TEST(HostileSettingsTest, ANotANumberSettingIsRefusedByItsName) {
    const uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    char log[] = "/tmp/room-service-log-XXXXXX";
    close(mkstemp(log));
    // The C and C++ number parsers accept "nan", and it compares false with any bound, so a plain
    // range check such as value < 0 would let it through.
    ServiceProcess service(port, kAppKey, {"--unreliable-rate", "nan"}, log);
    const std::optional<int> status = AwaitExit(service);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    const std::string text = ReadFile(log);
    std::remove(log);
    // The option is spelled with hyphens and the setting with an underscore, so a match shows that
    // the setting is named and not just the argument repeated.
    EXPECT_NE(text.find("unreliable_rate"), std::string::npos) << text;
}

// Rate limits out of the way, so that a client fills its cache in moments.
std::vector<std::string> FastFill(std::vector<std::string> more) {
    // The base SetUp has already put --workers 2 on the command line, so the single worker asked
    // for here depends on the later value counting.
    std::vector<std::string> args = {"--workers",
                                     "1",
                                     "--reliable-rate",
                                     "1000000",
                                     "--reliable-burst",
                                     "1000000",
                                     "--reliable-bytes-rate",
                                     "100000000",
                                     "--reliable-bytes-burst",
                                     "100000000"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Sends buffered messages of about 3 KB, `count` of them, pumping as it goes.
void Fill(EnetPlayer& p, net::ObjectId id, int count, const std::function<void()>& pump) {
    const net::Bytes blob(1000, 0x5a);
    // InRoom() turns false only after a pump has brought the news, so some messages may still be
    // sent after the service has cut the player.
    for (int i = 0; i < count && p.client.InRoom(); ++i) {
        p.client.SendRoomMessage(id, "Isi", {int32_t{i}, blob, blob, blob});
        // Pumps after messages 16, 32 and so on; a remainder, such as the last 8 of 40, is left to
        // the caller's next pump.
        if (i % 16 == 15) pump();
    }
}

class ClientCacheBoundTest : public EnetServiceTest {
protected:
    std::vector<std::string> ServiceArgs() const override {
        // Counting the blobs alone, 22 messages make 66000 bytes and pass 65536, so the 40 sent by
        // the test leave a wide margin.
        return FastFill({"--max-client-cache-bytes", "65536"});
    }
};

TEST_F(ClientCacheBoundTest, APlayerPastItsShareOfTheCacheIsCutAndTheRoomGoesOn) {
    EnetPlayer& host = Connect("host");
    ASSERT_TRUE(host.client.CreateRoom("share", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return host.client.InRoom(); }));
    EnetPlayer& hog = Connect("hog");
    ASSERT_TRUE(hog.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return hog.recorder.Has<net::JoinComplete>(); }));
    const net::ObjectId id = hog.client.Instantiate("Hog", {}, {});
    // The condition never holds, which turns PumpUntil into "poll everyone for 5 ms".
    Fill(hog, id, 40, [&] { PumpUntil([] { return false; }, 5); });
    ASSERT_TRUE(PumpUntil([&] { return hog.recorder.Has<net::Disconnected>(); }));
    EXPECT_EQ(hog.recorder.Last<net::Disconnected>().code, net::CloseCode::kRoomCacheFull);
    EXPECT_EQ(hog.recorder.Last<net::Disconnected>().reason,
              "this player's share of the room's cache is full");
    // What it cached left with it; the host and the room go on.
    EXPECT_TRUE(host.client.InRoom());
    EnetPlayer& late = Connect("late");
    ASSERT_TRUE(late.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return late.recorder.Has<net::JoinComplete>(); }));
    // The hog was the only sender, so an empty replay means its cached messages went when it was
    // cut.
    EXPECT_TRUE(late.recorder.All<net::RoomMessage>().empty());
}

class ProcessCacheBoundTest : public EnetServiceTest {
protected:
    std::vector<std::string> ServiceArgs() const override {
        // New rooms are refused from three quarters of this, 786432 bytes. The 290 messages of the
        // test carry 870000 bytes of blobs, which lies between that mark and the full bound.
        return FastFill({"--max-process-cache-bytes", "1048576"});
    }
};

TEST_F(ProcessCacheBoundTest, NoNewRoomOpensPastTheProcessBoundUntilACacheIsFreed) {
    EnetPlayer& filler = Connect("filler");
    ASSERT_TRUE(filler.client.CreateRoom("big", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return filler.client.InRoom(); }));
    const net::ObjectId id = filler.client.Instantiate("Filler", {}, {});
    // About 900 KB: past three quarters of the process's 1 MiB, within the player's share.
    Fill(filler, id, 290, [&] { PumpUntil([] { return false; }, 5); });
    // The request is sent after the fill, so its answer serves as the sign that the service has
    // worked through the messages before it.
    filler.client.GetRoomCount();
    ASSERT_TRUE(PumpUntil([&] { return filler.recorder.Has<net::RoomCountReport>(); }));
    ASSERT_TRUE(filler.client.InRoom());

    EnetPlayer& other = Connect("other");
    ASSERT_TRUE(other.client.CreateRoom("small", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return other.recorder.Has<net::JoinFailed>(); }));
    EXPECT_EQ(other.recorder.Last<net::JoinFailed>().code, net::JoinFailCode::kNoMemory);
    // Joining a room that is open already costs no new cache.
    EnetPlayer& guest = Connect("guest");
    ASSERT_TRUE(guest.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return guest.recorder.Has<net::JoinComplete>(); }));

    // The big room closes: its bytes are given back, and a new room opens.
    filler.client.Disconnect();
    // The guest has to go as well, since a room outlives its creator while someone is still in it.
    guest.client.Disconnect();
    bool joined = false;
    // The departures travel on other connections than this request, so the first attempts may
    // still find the cache full.
    for (int attempt = 0; attempt < 50 && !joined; ++attempt) {
        // A JoinFailed left from the previous attempt would end the wait below at once.
        other.recorder.Clear();
        ASSERT_TRUE(other.client.CreateRoom("small", 5, true));
        ASSERT_TRUE(PumpUntil(
            [&] { return other.client.InRoom() || other.recorder.Has<net::JoinFailed>(); }));
        joined = other.client.InRoom();
    }
    EXPECT_TRUE(joined);
}

class StateDeliveryTest : public EnetServiceTest {
protected:
    // One worker: the joiner's room is on the port behind the proxy.
    std::vector<std::string> ServiceArgs() const override { return {"--workers", "1"}; }
};

// A player whose round trips vary (a phone's radio) still gets every state update the room
// sends it over a link that loses nothing: ENet's throttle used to drop them at the service.
TEST_F(StateDeliveryTest, StateUpdatesReachAPlayerWhoseRoundTripsVary) {
    // A connects directly and only B goes through the proxy, so the jitter touches B's link alone.
    EnetPlayer& a = Connect("A");
    ASSERT_TRUE(a.client.CreateRoom("jitter", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
    const net::ObjectId mover = a.client.Instantiate("Mover", {}, {});
    tools::LossyProxy proxy(port_, 0.0, 7);
    ASSERT_NE(proxy.port(), 0);
    proxy.SetUpstreamJitter(60);
    EnetPlayer& b = *players_.emplace_back(std::make_unique<EnetPlayer>());
    net::ConnectSettings cs;
    cs.port = proxy.port();
    cs.appKey = kAppKey;
    ASSERT_TRUE(b.client.Connect(cs));
    ASSERT_TRUE(
        PumpUntil([&] { return b.client.state() == net::SessionState::kConnectedToMaster; }));
    ASSERT_TRUE(b.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has<net::JoinComplete>(); }));

    constexpr int kUpdates = 600;
    std::vector<uint8_t> payload(40, 1);
    for (int i = 0; i < kUpdates; ++i) {
        // Wraps at 256, so update 256 carries 0 again; the byte varies the payload but does not
        // identify it, and the test counts arrivals only.
        payload[0] = static_cast<uint8_t>(i);
        ASSERT_TRUE(a.client.SendState(mover, payload));
        // Reliable traffic alongside, as a room has: its acknowledgements time the round trips.
        if (i % 4 == 0) a.client.SendRoomMessage(mover, "Langkah", {int32_t{i}}, {false});
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
        // Polls without sleeping until the 8 ms are over, which paces the 600 updates across about
        // 4.8 seconds and keeps acknowledgements prompt.
        while (std::chrono::steady_clock::now() < next) {
            for (auto& p : players_) p->client.Poll();
        }
    }
    const auto received = [&] { return b.recorder.All<net::StateUpdate>().size(); };
    // The result is ignored on purpose: if updates are missing, the comparison below reports how
    // many arrived.
    PumpUntil([&] { return received() == static_cast<size_t>(kUpdates); }, 3000);
    // i % 4 == 0 holds for 0, 4, ... 596, which makes 150 messages.
    EXPECT_EQ(b.recorder.All<net::RoomMessage>().size(), static_cast<size_t>(kUpdates / 4));
    EXPECT_EQ(received(), static_cast<size_t>(kUpdates));
}

}  // namespace
}  // namespace arena::testing
