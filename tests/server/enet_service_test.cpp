// The service as its own process over real ENet on loopback.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "platform/net/transport/enet_client_transport.h"
#include "tests/server/room_fixture.h"

namespace arena::testing {
namespace {

// Forks the room-service binary and plays against it over ENet on loopback. FreePortPair finds two
// neighbouring ports by binding each for a moment, ServiceProcess starts the child and later
// signals and reaps it, and the fixture joins the two with a list of players whose events collect
// in recorders. Events arrive only while players are polled, so the tests send, call PumpUntil and
// then assert. The service may not be listening yet when SetUp returns, which is why Connect
// retries.
bool UdpPortFree(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    // Released before returning, so that the service can bind the port itself.
    close(fd);
    return ok;
}

// Two consecutive free ports: the master and the second worker.
uint16_t FreePortPair() {
    // Mixing the process id into the time lets test processes started in the same second try
    // different ports.
    std::mt19937 random(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr)));
    for (int i = 0; i < 200; ++i) {
        // Gives 20000 to 59999, so port + 1 is at most 60000 and still fits 16 bits.
        const auto port = static_cast<uint16_t>(20000 + random() % 40000);
        if (UdpPortFree(port) && UdpPortFree(port + 1)) return port;
    }
    // Zero means that no pair was found in 200 tries; callers assert on it before starting
    // anything.
    return 0;
}

// Owns one child process. pid_ is positive while the child has still to be reaped and -1
// afterwards, and each way of reaping it has to keep to that.
class ServiceProcess {
public:
    explicit ServiceProcess(uint16_t port, bool withKey = true) {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string p = std::to_string(port);
            if (withKey) {
                setenv("ARENA_APP_KEY", kAppKey, 1);
            } else {
                // The child inherits the test's environment, so a key set there would otherwise
                // reach the service.
                unsetenv("ARENA_APP_KEY");
            }
            execl(ROOM_SERVICE_BINARY, "room-service", "--address", "127.0.0.1", "--port",
                  p.c_str(), "--workers", "2", "--log-level", "warn", "--stats-interval", "0",
                  static_cast<char*>(nullptr));
            // Reached only if execl failed. _exit skips the exit handlers and the stdio buffers
            // copied from the parent, and 127 cannot be mistaken for the usage error 2.
            _exit(127);
        }
    }
    ~ServiceProcess() {
        // The guard matters: kill with -1 signals every process the user is allowed to signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Asks for a clean stop and returns the exit status.
    int Terminate(int signal = SIGTERM) {
        // Needs a child that has not been reaped, so call it once at most and not after
        // ExitStatusIfDone has returned a status. It blocks until the process ends, and the result
        // is a raw wait status.
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    // The exit status once the process has ended by itself.
    std::optional<int> ExitStatusIfDone() {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child runs and -1 on error; both count as "no
        // status yet". A status is handed out once, as pid_ is cleared with it.
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

struct EnetPlayer {
    EnetPlayer() : client(std::make_unique<net::EnetClientTransport>()) {
        // The client is given the recorder's address, so a player must not move once it is built.
        client.SetListener(&recorder);
    }
    net::RoomClient client;
    Recorder recorder;
};

class EnetServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = FreePortPair();
        ASSERT_NE(port_, 0);
        service_ = std::make_unique<ServiceProcess>(port_);
    }

    EnetPlayer& Connect(const std::string& nickname) {
        players_.push_back(std::make_unique<EnetPlayer>());
        EnetPlayer& p = *players_.back();
        net::ConnectSettings cs;
        cs.port = port_;
        cs.appKey = kAppKey;
        cs.nickname = nickname;
        // The first tries may reach the port before the process has bound it.
        for (int attempt = 0; attempt < 20; ++attempt) {
            EXPECT_TRUE(p.client.Connect(cs));
            // Leaving kConnecting may also mean a failed try, so the state is checked again before
            // the loop stops.
            if (PumpUntil([&] { return p.client.state() != net::SessionState::kConnecting; })) {
                if (p.client.state() == net::SessionState::kConnectedToMaster) break;
            }
            p.client.Disconnect();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // ASSERT macros need a function returning void, so a failure here is recorded and the test
        // goes on with an unconnected player.
        EXPECT_EQ(p.client.state(), net::SessionState::kConnectedToMaster);
        return p;
    }

    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            for (auto& p : players_) p->client.Poll();
            // Asked after polling, so an event that has just arrived counts in the same round.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    uint16_t port_ = 0;
    std::unique_ptr<ServiceProcess> service_;
    // Held by pointer, so references returned by Connect stay valid when the vector grows.
    std::vector<std::unique_ptr<EnetPlayer>> players_;
};

TEST_F(EnetServiceTest, RoomLifeOverLoopback) {
    EnetPlayer& a = Connect("A");
    ASSERT_TRUE(a.client.CreateRoom("abcdefghij12345", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return a.recorder.Has<net::JoinComplete>(); }));
    ASSERT_TRUE(a.client.LoadScene("GameOnline"));
    const net::ObjectId enemy = a.client.Instantiate("Musuh", {1, 0, 2}, {}, {int32_t{50}});
    for (int i = 0; i < 200; ++i) a.client.SendRoomMessage(enemy, "Tertembak", {int32_t{1}});
    a.client.SendRoomMessage(enemy, "SetSkin", {int32_t{1}}, {true, true, 0, true});
    a.client.SendRoomMessage(enemy, "SetSkin", {int32_t{4}}, {true, true, 0, true});

    // Joiners arrive at the master port; rooms may sit on either worker.
    EnetPlayer& b = Connect("B");
    ASSERT_TRUE(b.client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has<net::JoinComplete>(); }));
    EXPECT_EQ(b.client.RoomName(), "abcdefghij12345");
    EXPECT_EQ(b.client.Scene(), "GameOnline");
    EXPECT_EQ(b.recorder.All<net::ObjectCreated>().size(), 1u);
    const auto messages = b.recorder.All<net::RoomMessage>();
    // 200 buffered hits plus one SetSkin, the second having replaced the first.
    ASSERT_EQ(messages.size(), 201u);
    EXPECT_EQ(messages.back().name, "SetSkin");
    EXPECT_EQ(std::get<int32_t>(messages.back().args[0]), 4);

    // State goes one way, from the owner only.
    ASSERT_TRUE(a.client.SendState(enemy, std::vector<uint8_t>(40, 3)));
    ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has<net::StateUpdate>(); }));

    // A second room, then the master of the first leaves.
    EnetPlayer& c = Connect("C");
    ASSERT_TRUE(c.client.CreateRoom("second", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return c.client.InRoom(); }));
    a.client.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return b.recorder.Has<net::MasterChanged>(); }));
    EXPECT_TRUE(b.client.IsMasterClient());
    EXPECT_EQ(b.recorder.Last<net::ObjectDestroyed>().objectId, enemy);

    // A clean stop tells every client why.
    EXPECT_EQ(WEXITSTATUS(service_->Terminate()), 0);
    ASSERT_TRUE(PumpUntil([&] {
        return b.recorder.Has<net::Disconnected>() && c.recorder.Has<net::Disconnected>();
    }));
    for (EnetPlayer* p : {&b, &c}) {
        EXPECT_EQ(p->recorder.Last<net::Disconnected>().cause, net::DisconnectCause::kService);
        EXPECT_EQ(p->recorder.Last<net::Disconnected>().code, net::CloseCode::kShutdown);
    }
}

TEST_F(EnetServiceTest, MalformedFrameCutsOnlyItsSender) {
    EnetPlayer& a = Connect("A");
    ASSERT_TRUE(a.client.CreateRoom("room", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));

    // A raw ENet client that sends a frame the session would never build.
    net::EnetClientTransport raw;
    ASSERT_TRUE(raw.Connect("127.0.0.1", port_));
    net::ClientEvent e;
    bool connected = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!connected && std::chrono::steady_clock::now() < until) {
        while (raw.Poll(e)) connected |= e.type == net::ClientEvent::Type::kConnected;
    }
    ASSERT_TRUE(connected);
    std::vector<uint8_t> garbage = {0xff, 0x0f, 4, 1, 2, 3};
    garbage.resize(3000, 0xee);
    ASSERT_TRUE(raw.Send(net::Channel::kReliable, garbage));
    raw.Flush();
    bool cut = false;
    const auto until2 = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!cut && std::chrono::steady_clock::now() < until2) {
        while (raw.Poll(e)) cut |= e.type == net::ClientEvent::Type::kDisconnected;
        a.client.Poll();
    }
    EXPECT_TRUE(cut);
    // A full round trip, since InRoom() alone would not reveal a dead connection.
    a.client.GetRoomCount();
    ASSERT_TRUE(PumpUntil([&] { return a.recorder.Has<net::RoomCountReport>(); }));
    EXPECT_TRUE(a.client.InRoom());
}

TEST_F(EnetServiceTest, InterruptStopsCleanlyAndTellsClients) {
    EnetPlayer& a = Connect("A");
    ASSERT_TRUE(a.client.CreateRoom("room", 5, true));
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
    const int status = service_->Terminate(SIGINT);
    // Tells a handled SIGINT from one that killed the process.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(PumpUntil([&] { return a.recorder.Has<net::Disconnected>(); }));
    EXPECT_EQ(a.recorder.Last<net::Disconnected>().code, net::CloseCode::kShutdown);
}

TEST(EnetServiceProcessTest, WithoutAnApplicationKeyItDoesNotStart) {
    const uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    ServiceProcess service(port, false);
    // It exits by itself with a usage error; the signal only ends a service that did not.
    std::optional<int> status;
    for (int i = 0; i < 500 && !status; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = service.ExitStatusIfDone();
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    // Also rules out 127, which would mean that the binary could not be run.
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    EXPECT_TRUE(UdpPortFree(port));
}

}  // namespace
}  // namespace arena::testing
