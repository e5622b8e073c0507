// The window in a room: `arena --online HOST:PORT` against the real room service as its own
// process over ENet on loopback, drawn offscreen. It goes through the lobby into the arena.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/server/enet_fixture.h"

namespace arena::testing {
namespace {

constexpr const char* kKey = "window-online-test-key";

struct Outcome {
    int exitCode = -1;
    std::string output;
};

Outcome RunCommand(const std::string& command) {
    Outcome o;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return o;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) o.output += buffer;
    const int status = ::pclose(pipe);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

TEST(WindowOnline, TheWindowJoinsARoomThroughTheLobbyAndPlaysInTheArena) {
    const std::uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    ServiceProcess service(port, kKey);
    RawEnetClient probe;
    ASSERT_TRUE(probe.Connect(port)) << "the room service did not come up";
    const auto dir = std::filesystem::temp_directory_path() /
                     ("arena-window-online-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(dir);
    // Mesa's driver keeps a few blocks past unloading that the leak checker would report from
    // code it cannot name (as for the window's screenshot test).
    const std::string env =
        "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
        "ARENA_APP_KEY=" +
        std::string(kKey) + " ARENA_PROFILE_PATH=" + (dir / "profile.sqlite").string() + " ";
    // Offscreen frames are not paced; enough of them for the lobby's round trips on loopback.
    Outcome o =
        RunCommand(env + ARENA_WINDOW_BINARY + " --online 127.0.0.1:" + std::to_string(port) +
                   " --screenshot " + (dir / "online.png").string() + " --frames 1500");
    EXPECT_EQ(o.exitCode, 0) << o.output;
    EXPECT_NE(o.output.find("scene GameOnline"), std::string::npos) << o.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "online.png"));

    Outcome bad = RunCommand(env + ARENA_WINDOW_BINARY + " --online 127.0.0.1:0 --frames 1");
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    EXPECT_NE(bad.output.find("--online wants HOST:PORT"), std::string::npos) << bad.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace arena::testing
