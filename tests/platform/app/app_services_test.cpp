/*
 * Checks the application services: which addresses count as web addresses, how OpenUrl filters
 * them before calling a replaceable opener, and which settings are kept. The last test starts a
 * real child process through SpawnOpener, using a small script that writes down the arguments it
 * was given.
 */
#include "platform/app/app_services.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/world.h"

namespace arena::app {
namespace {

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAndNoBlanks) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme may be in any case, but it must come first and be followed by a host. A blank or
    // line break anywhere refuses the address.
    const Case cases[] = {
        {"https://example.invalid/store?id=a.b", true},
        {"http://127.0.0.1:8080/x", true},
        {"HTTPS://example.invalid", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.invalid", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.invalid/a b", false},
        {"https://example.invalid/\n--flag", false},
        {"-https://example.invalid", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.ok) << c.url;
}

TEST(AppServices, OpenUrlHandsOnlyWebAddressesToTheOpener) {
    World world;
    auto& app = world.AddSystem<AppServices>(world);
    std::vector<std::string> calls;
    app.SetUrlOpener([&](const std::string& url) {
        calls.push_back(url);
        return true;
    });
    EXPECT_TRUE(app.OpenUrl("https://example.invalid/rate"));
    // Refused addresses return false without reaching the opener, so the call count below stays at
    // one.
    EXPECT_FALSE(app.OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(app.OpenUrl(""));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "https://example.invalid/rate");
    EXPECT_EQ(app.OpenedUrls(), calls);
    EXPECT_TRUE(world.GetLog().HasFragment("Open URL refused"));

    app.SetUrlOpener([](const std::string&) { return false; });
    // A valid address still fails when the opener reports failure; OpenUrl passes that result on.
    EXPECT_FALSE(app.OpenUrl("https://example.invalid/other"));
}

TEST(AppServices, QuitCursorPlatformAndDebugLogAreKept) {
    World world;
    auto& app = world.AddSystem<AppServices>(world);
    EXPECT_EQ(app.GetPlatform(), CurrentPlatform());
    // Ties this test to a Linux host, since the name comes from the current platform until
    // SetPlatform replaces it.
    EXPECT_EQ(app.GetPlatformName(), "Linux");
    app.SetPlatform(Platform::Android);
    EXPECT_EQ(app.GetPlatformName(), "Android");
    EXPECT_FALSE(app.QuitRequested());
    app.Quit();
    EXPECT_TRUE(app.QuitRequested());
    app.SetCursorLock(CursorLock::Locked);
    EXPECT_EQ(app.GetCursorLock(), CursorLock::Locked);
    app.SetDebugLog(true);
    EXPECT_TRUE(app.DebugLog());
}

// The opener gets the address as its one argument: no shell splits or runs any of it.
TEST(SpawnOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    auto dir =
        std::filesystem::temp_directory_path() / ("arena_opener_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto script = dir / "opener.sh";
    auto out = dir / "args.txt";
    auto marker = dir / "ran";
    {
        // The inner scope closes the stream, so the script is fully written before it is started.
        std::ofstream s(script);
        // Writes the argument count, then the first argument, each on its own line.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // A shell would split this at the semicolon, turn ${IFS} into a blank and create the marker
    // file. The address itself holds no blank.
    std::string url = "https://example.invalid/a;touch${IFS}" + marker.string() + "&b=$(id)|c";
    int pid = 0;
    ASSERT_TRUE(SpawnOpener(script.string(), url, &pid));
    int status = 0;
    // Bounded wait for the child: at most 10 s.
    for (int i = 0; i < 1000; ++i) {
        // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has
        // ended.
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_LT(i, 999) << "the opener never ended";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // A count of 1 and the unchanged text prove that nothing was split or expanded.
    EXPECT_EQ(text.str(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    // A program that can't be started is reported by the return value; the pid argument may be
    // left out.
    EXPECT_FALSE(SpawnOpener((dir / "missing").string(), url));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace arena::app
