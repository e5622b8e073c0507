// The headless runner in a room of the real room service, as its own process over ENet on
// loopback: it counts the script from the arena's first frame, and says why when the service
// refuses or cuts it.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/server/enet_fixture.h"

namespace arena::testing {
namespace {

constexpr const char* kKey = "runner-online-test-key";

struct Outcome {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

class Runner {
public:
    Runner(std::uint16_t port, const char* key, const std::string& args) {
        std::string command = std::string("ARENA_APP_KEY=") + key + " " + ARENA_HEADLESS_BINARY +
                              " --online 127.0.0.1:" + std::to_string(port) + " " + args + " 2>&1";
        pipe_ = ::popen(command.c_str(), "r");
    }
    ~Runner() {
        if (pipe_) Finish();
    }
    bool Started() const { return pipe_ != nullptr; }
    // The next line of output, empty at the end.
    std::string Line() {
        std::string line;
        for (int c; (c = std::fgetc(pipe_)) != EOF;) {
            line += static_cast<char>(c);
            if (c == '\n') break;
        }
        out_ += line;
        return line;
    }
    Outcome Finish() {
        while (!Line().empty()) {
        }
        int status = ::pclose(pipe_);
        pipe_ = nullptr;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out_};
    }

private:
    FILE* pipe_ = nullptr;
    std::string out_;
};

class RunnerOnline : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = FreePortPair();
        ASSERT_NE(port_, 0);
        service_.emplace(port_, kKey);
        // Wait (bounded) until the service answers, so the runner's first try reaches it.
        RawEnetClient probe;
        ASSERT_TRUE(probe.Connect(port_)) << "the room service did not come up";
    }
    std::uint16_t port_ = 0;
    std::optional<ServiceProcess> service_;
};

TEST_F(RunnerOnline, TheScriptStartsWithTheArenaAfterTheLobby) {
    const std::string script = std::string(ARENA_TEST_SCRIPT_DIR) + "/stick_from_first_frame.txt";
    Runner runner(port_, kKey, "--frames 90 --every 10 --watch tag:Player --script " + script);
    ASSERT_TRUE(runner.Started());
    Outcome o = runner.Finish();
    ASSERT_EQ(o.exitCode, 0) << o.output;
    // The first snapshot is at the arena's frame 10, the last at its frame 90: the stick held
    // from the script's frame 1 walked the character in between.
    auto z = [&](std::size_t from) {
        std::size_t at = o.output.find("\"position\":[", from);
        EXPECT_NE(at, std::string::npos) << o.output;
        std::size_t comma2 = o.output.find(',', o.output.find(',', at) + 1);
        return std::stof(o.output.substr(comma2 + 1));
    };
    const std::size_t last = o.output.rfind("{\"frame\"");
    EXPECT_NE(o.output.find("\"scene\":\"GameOnline\""), std::string::npos) << o.output;
    EXPECT_GT(std::fabs(z(last) - z(0)), 2.0f) << o.output;
}

// The main menu's online button, as a player presses it: the connect scene, the lobby and the
// room's arena follow, and the script's frames count from the menu's first frame.
TEST_F(RunnerOnline, FromTheMenuThroughTheLobbyIntoARoom) {
    Runner runner(port_, kKey,
                  std::string("--scene MainMenu --frames 420 --every 5 --log --watch tag:Player "
                              "--script ") +
                      ARENA_MENU_ROOM_SCRIPT);
    ASSERT_TRUE(runner.Started());
    Outcome o = runner.Finish();
    ASSERT_EQ(o.exitCode, 0) << o.output;
    const std::size_t menu = o.output.find("\"scene\":\"MainMenu\"");
    const std::size_t lobby = o.output.find("\"Join Room\"");
    const std::size_t arena = o.output.find("\"scene\":\"GameOnline\"");
    ASSERT_NE(menu, std::string::npos) << o.output;
    ASSERT_NE(lobby, std::string::npos) << o.output;
    ASSERT_NE(arena, std::string::npos) << o.output;
    EXPECT_LT(menu, arena);
    const std::size_t last = o.output.rfind("{\"frame\"");
    EXPECT_NE(o.output.find("\"scene\":\"GameOnline\"", last), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("\"tag\":\"Player\"", last), std::string::npos) << o.output;
}

TEST_F(RunnerOnline, AWrongKeyIsSaidAndEndsTheRunWithAFailure) {
    Runner runner(port_, "not-the-key", "--frames 60");
    ASSERT_TRUE(runner.Started());
    Outcome o = runner.Finish();
    EXPECT_EQ(o.exitCode, 1) << o.output;
    EXPECT_NE(o.output.find("arena-headless: the session with the room service ended: "),
              std::string::npos)
        << o.output;
}

TEST_F(RunnerOnline, AServiceThatStopsMidRoundIsSaidAndEndsTheRunWithAFailure) {
    Runner runner(port_, kKey, "--realtime --frames 1200 --every 30");
    ASSERT_TRUE(runner.Started());
    const std::string first = runner.Line();
    ASSERT_NE(first.find("\"scene\":\"GameOnline\""), std::string::npos) << first;
    service_->Terminate();
    Outcome o = runner.Finish();
    EXPECT_EQ(o.exitCode, 1) << o.output;
    EXPECT_NE(o.output.find("arena-headless: the session with the room service ended: "),
              std::string::npos)
        << o.output;
}

}  // namespace
}  // namespace arena::testing
