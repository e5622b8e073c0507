// room-service: the arena's room service as a process. See --help.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/wire/limits.h"
#include "server/core/log.h"
#include "server/node/node_settings.h"
#include "server/node/room_node.h"

namespace {

// A signal handler may interrupt the program anywhere, so it only sets this flag; the loop in main
// does the actual stopping.
volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) {
    gStop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace arena::server;
    NodeSettings settings;
    std::vector<std::string> args(argv + 1, argv + argc);
    bool help = false;
    std::string error;
    if (!ParseFlags(args, settings, help, error)) {
        std::fprintf(stderr, "room-service: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    // The environment is asked only when the settings gave no key, so a configured key wins over
    // ARENA_APP_KEY.
    if (settings.service.appKey.empty()) {
        if (const char* key = std::getenv("ARENA_APP_KEY")) settings.service.appKey = key;
    }
    if (settings.service.appKey.empty()) {
        std::fprintf(stderr,
                     "room-service: no application key (app_key_file, app_key or "
                     "ARENA_APP_KEY)\n");
        return 2;
    }

    if (settings.service.appKey.size() > arena::net::wire::kMaxAppKeyBytes) {
        // No client could present it: the handshake carries at most this many bytes.
        std::fprintf(stderr,
                     "room-service: the application key is longer than %zu bytes, the most a "
                     "client can present\n",
                     arena::net::wire::kMaxAppKeyBytes);
        return 2;
    }

    // Declared before the node, and so destroyed after it: the node is handed a reference to this
    // logger.
    StderrLogger log(settings.logLevel);
    // Installed before the node starts, so a signal during startup is remembered and the loop
    // below is skipped straight to the orderly stop.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    auto node = RoomNode::Start(settings, log, error);
    if (!node) {
        Logf(&log, LogLevel::kError, "cannot start: %s", error.c_str());
        return 1;
    }
    // Ports are counted up from the first, one per worker: port 7000 with 4 workers reads
    // 7000-7003.
    Logf(&log, LogLevel::kInfo, "listening on %s ports %u-%u (%d workers)",
         settings.address.c_str(), settings.port, settings.port + node->workerCount() - 1,
         node->workerCount());

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    RoomNode::Figures before = node->Sum();
    while (!gStop) {
        // The flag is polled, so a stop request may wait about 50 ms before it is noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double elapsed = std::chrono::duration<double>(Clock::now() - last).count();
        // An interval of zero or less turns the statistics line off.
        if (settings.statsIntervalSeconds <= 0 || elapsed < settings.statsIntervalSeconds) continue;
        const RoomNode::Figures now = node->Sum();
        // Rooms, players, connections and the last three figures are printed as Sum gives them.
        // Traffic is the difference from the previous sample over the time really elapsed: 5015
        // messages in 10.03 s print as 500/s.
        Logf(&log, LogLevel::kInfo,
             "rooms=%llu players=%llu connections=%llu in=%.0f/s out=%.0f/s in=%.1fKB/s "
             "out=%.1fKB/s cut=%llu dropped=%llu unsent=%llu",
             static_cast<unsigned long long>(now.rooms),
             static_cast<unsigned long long>(now.players),
             static_cast<unsigned long long>(now.connections),
             (now.messagesIn - before.messagesIn) / elapsed,
             (now.messagesOut - before.messagesOut) / elapsed,
             (now.bytesIn - before.bytesIn) / elapsed / 1024.0,
             (now.bytesOut - before.bytesOut) / elapsed / 1024.0,
             static_cast<unsigned long long>(now.kicked),
             static_cast<unsigned long long>(now.dropped),
             static_cast<unsigned long long>(now.unsent));
        before = now;
        last = Clock::now();
    }
    Logf(&log, LogLevel::kInfo, "stopping: telling clients");
    node->Stop("service shutting down");
    Logf(&log, LogLevel::kInfo, "stopped");
    return 0;
}
