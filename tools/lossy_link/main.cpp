// lossy-link: how much datagram loss a room connection survives. Starts the room service (one
// worker), then for each loss rate puts --clients players behind a lossy proxy, in rooms of
// five, each sending 20 state updates and 1 buffered room message a second for --seconds, and
// counts the connections still up at the end. Extra flags after `--` go to the service.
//
//   lossy-link [--loss 0.1,0.2,0.3] [--clients 10] [--seconds 60] [--timeouts MIN,MAX]
//              [--service PATH] [-- service flags]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/room_client.h"
#include "platform/net/transport/enet_client_transport.h"
#include "tools/lossy_link/lossy_proxy.h"

namespace {

using namespace arena;
using Clock = std::chrono::steady_clock;

// Keeps the reason for a disconnect so that Trial can print it after the run.
struct Watch final : net::RoomListener {
    bool lost = false;
    std::string why;
    void OnRoomEvent(const net::RoomEvent& e) override {
        if (auto* d = std::get_if<net::Disconnected>(&e)) {
            lost = true;
            why = d->reason;
        }
    }
};

// main fills this from --timeouts before any Player exists, as the Player constructor hands it to
// the transport.
net::EnetClientSettings gTimeouts;

struct Player {
    Player() : client(std::make_unique<net::EnetClientTransport>(gTimeouts)) {
        client.SetListener(&watch);
    }
    net::RoomClient client;
    Watch watch;
    net::ObjectId object = 0;
};

// Polls all players, not just the one awaited, so the other connections stay serviced during the
// wait. Returns true as soon as done holds after a round of polls, false once the time is up.
template <class F>
bool PumpUntil(std::vector<std::unique_ptr<Player>>& players, F done, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        for (auto& p : players) p->client.Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Runs one loss rate; returns the connections that survived.
int Trial(uint16_t servicePort, const std::string& key, double loss, int clients, double seconds,
          uint32_t seed) {
    // Declared before the players, so it is destroyed after them and the relay outlives its
    // clients.
    tools::LossyProxy proxy(servicePort, 0.0, seed);  // lossless while players settle in
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < clients; ++i) {
        players.push_back(std::make_unique<Player>());
        net::ConnectSettings cs;
        cs.port = proxy.port();
        cs.appKey = key;
        cs.nickname = "p" + std::to_string(i);
        players.back()->client.Connect(cs);
    }
    if (!PumpUntil(
            players,
            [&] {
                for (auto& p : players)
                    if (p->client.state() != net::SessionState::kConnectedToMaster) return false;
                return true;
            },
            10)) {
        std::fprintf(stderr, "lossy-link: players did not connect\n");
        return -1;
    }
    // Players are grouped by five: with seed 2, player 7 belongs to "loss2r1", which player 5
    // creates. The seed in the name keeps rooms of successive trials apart, as they share one
    // service.
    for (int i = 0; i < clients; ++i) {
        const std::string room = "loss" + std::to_string(seed) + "r" + std::to_string(i / 5);
        if (i % 5 == 0)
            players[i]->client.CreateRoom(room, 5, true);
        else {
            // Waits up to 5 s for the creator of this group, for player 7 that is 7 - 2 = 5, so
            // that there is a room to join. The join is sent even if the wait runs out.
            PumpUntil(
                players, [&] { return players[i - i % 5]->client.InRoom(); }, 5);
            players[i]->client.JoinRandomRoom();
        }
    }
    PumpUntil(
        players,
        [&] {
            for (auto& p : players)
                if (!p->client.InRoom()) return false;
            return true;
        },
        10);
    for (auto& p : players) p->object = p->client.Instantiate("Bot", {}, {});
    // Loss starts only now, so connecting and joining do not affect the result. The passed count
    // printed below still includes the datagrams of that setup.
    proxy.SetLoss(loss);
    const auto start = Clock::now();
    auto nextState = start;
    auto nextMessage = start;
    std::vector<uint8_t> state(40, 7);
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        const auto now = Clock::now();
        const bool sendState = now >= nextState;
        const bool sendMessage = now >= nextMessage;
        // The next time is advanced from the planned time, not from now, so a late round does not
        // lower the rate. If a send due at 50 ms happens at 120 ms, the next is due at 100 ms and
        // goes out in the following round.
        if (sendState) nextState += std::chrono::milliseconds(50);
        if (sendMessage) nextMessage += std::chrono::seconds(1);
        for (auto& p : players) {
            // A player outside a room is skipped entirely, Poll included.
            if (!p->client.InRoom()) continue;
            if (sendState) p->client.SendState(p->object, state);
            if (sendMessage) p->client.SendRoomMessage(p->object, "Tick", {int32_t{1}});
            p->client.Poll();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int alive = 0;
    // Being in a room is the measure of survival, so a player that never got into one is not
    // counted either.
    for (auto& p : players) alive += p->client.InRoom() ? 1 : 0;
    std::printf(
        "loss %4.0f%%: %d of %d connections up after %.0f s (%llu datagrams passed, %llu "
        "dropped)\n",
        loss * 100, alive, clients, seconds, static_cast<unsigned long long>(proxy.Passed()),
        static_cast<unsigned long long>(proxy.Dropped()));
    for (auto& p : players) {
        if (p->watch.lost) std::printf("    lost: %s\n", p->watch.why.c_str());
    }
    std::fflush(stdout);
    // Comes after the count and the printed reasons, so that this deliberate disconnect does not
    // show up as a loss.
    for (auto& p : players) p->client.Disconnect();
    return alive;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> losses = {0.1, 0.2, 0.3, 0.4};
    int clients = 10;
    double seconds = 60;
    std::string service;
    std::vector<std::string> serviceArgs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the option's value and moves i past it; a missing value yields an empty string.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--") {
            // Takes everything that remains, which also ends the outer loop because i reaches
            // argc.
            for (++i; i < argc; ++i) serviceArgs.push_back(argv[i]);
        } else if (a == "--loss") {
            losses.clear();
            std::string list = next();
            // For "0.1,0.2" the first comma is at 3, giving 0.1, and at becomes 4. No further
            // comma is found, so the end, 7, is used, giving 0.2; at is then 8 and the loop stops.
            for (size_t at = 0; at <= list.size();) {
                const size_t comma = std::min(list.find(',', at), list.size());
                losses.push_back(std::stod(list.substr(at, comma - at)));
                at = comma + 1;
            }
        } else if (a == "--clients") {
            clients = std::stoi(next());
        } else if (a == "--seconds") {
            seconds = std::stod(next());
        } else if (a == "--service") {
            service = next();
        } else if (a == "--timeouts") {
            // MIN,MAX in ms for both the players and the service.
            const std::string t = next();
            const size_t comma = t.find(',');
            gTimeouts.timeoutMinMs = static_cast<uint32_t>(std::stoul(t.substr(0, comma)));
            gTimeouts.timeoutMaxMs = static_cast<uint32_t>(std::stoul(t.substr(comma + 1)));
            serviceArgs.insert(serviceArgs.end(),
                               {"--peer-timeout-min-ms", std::to_string(gTimeouts.timeoutMinMs),
                                "--peer-timeout-max-ms", std::to_string(gTimeouts.timeoutMaxMs)});
        } else {
            std::fprintf(stderr,
                         "usage: lossy-link [--loss 0.1,0.2] [--clients N] [--seconds S]"
                         " [--timeouts MIN,MAX] [--service PATH] [-- service flags]\n");
            return 2;
        }
    }
    for (double l : losses) {
        // The ranges are written as negated conditions so that NaN, which fails every comparison,
        // is rejected too.
        if (!(l >= 0 && l <= 1) || clients < 1 || clients > 500 ||
            !(seconds > 0 && seconds < 3600)) {
            std::fprintf(stderr, "lossy-link: bad --loss, --clients or --seconds\n");
            return 2;
        }
    }
    if (service.empty()) {
        char self[4096] = {};
        // readlink adds no terminator, so the length comes from its result.
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
        // Cuts the program name and two directories: /b/tools/lossy_link/lossy-link becomes /b,
        // and the service is looked for in the same build tree.
        for (int i = 0; i < 3 && !path.empty(); ++i) path.resize(path.rfind('/'));
        service = path + "/apps/room_service/room-service";
    }
    std::random_device entropy;
    std::string key;
    // A fresh key of 32 hex digits for each run, given to the service through its environment and
    // to the players through Trial.
    for (int i = 0; i < 32; ++i) key += "0123456789abcdef"[entropy() % 16];
    // Gives a port from 30000 to 49999 that depends on the process id, so runs side by side tend
    // to differ: id 123456 gives 33456.
    const uint16_t port = static_cast<uint16_t>(30000 + getpid() % 20000);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ARENA_APP_KEY", key.c_str(), 1);
        std::vector<std::string> args = {
            service,     "--address", "127.0.0.1",   "--port", std::to_string(port),
            "--workers", "1",         "--log-level", "warn",   "--stats-interval",
            "0"};
        // The caller's flags go after the built-in ones.
        args.insert(args.end(), serviceArgs.begin(), serviceArgs.end());
        std::vector<char*> argv2;
        // These pointers refer to the strings in args, which must not change before execv. The
        // list has to end with a null pointer.
        for (auto& s : args) argv2.push_back(s.data());
        argv2.push_back(nullptr);
        execv(service.c_str(), argv2.data());
        // Reached only if execv fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers copied from the parent.
        _exit(127);
    }
    // Gives the service time to start listening before the first trial connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    uint32_t seed = 1;
    int status = 0;
    for (double l : losses) {
        // Only a trial whose players could not connect makes the exit status 1; lost connections
        // are a result, not an error. Each rate gets its own seed, so the random draws differ
        // between trials but follow the same sequence in another run.
        if (Trial(port, key, l, clients, seconds, seed++) < 0) status = 1;
    }
    kill(pid, SIGTERM);
    // Waits for the service to finish its stop, so that no child process is left behind.
    waitpid(pid, nullptr, 0);
    return status;
}
