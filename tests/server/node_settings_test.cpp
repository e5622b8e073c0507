// The room-service process's settings: file, flags, and the application key kept out of errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "server/node/node_settings.h"

namespace arena::server {
namespace {

// Checks how settings are gathered from flags, a config file and a key file, and how bad input is
// refused. The first test follows one good set of arguments into NodeSettings; the second runs a
// table of bad ones and looks at the error text. Files are real because the parser opens them by
// path, and each TempFile deletes its own when it leaves scope.
class TempFile {
public:
    explicit TempFile(const std::string& text) {
        // Must be a writable array, since mkstemp fills in the X's.
        char name[] = "/tmp/node-settings-XXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        path_ = name;
        std::ofstream(path_) << text;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(NodeSettingsTest, FileThenFlagsWhateverTheirOrder) {
    TempFile key("  s3cret-key-from-file  \nsecond line ignored\n");
    TempFile config("# a comment\nport = 7100\nworkers=3\napp_key_file = " + key.path() +
                    "\nmax_cached_messages = 500   # trailing comment\n");
    NodeSettings s;
    // Begins true, so a false afterwards was set by ParseFlags.
    bool help = true;
    std::string error;
    // The config file says port 7100 but comes after the flag, so 7200 survives only if files are
    // applied before flags.
    ASSERT_TRUE(ParseFlags({"--port", "7200", "--config", config.path(), "--log-level=debug"}, s,
                           help, error))
        << error;
    EXPECT_FALSE(help);
    EXPECT_EQ(s.port, 7200);  // the flag wins over the file even when it comes first
    EXPECT_EQ(s.workers, 3);
    EXPECT_EQ(s.service.appKey, "s3cret-key-from-file");
    EXPECT_EQ(s.service.limits.maxCachedMessages, 500u);
    EXPECT_EQ(s.logLevel, LogLevel::kDebug);
}

TEST(NodeSettingsTest, BadInputIsRefusedWithoutEchoingValues) {
    const std::string secret = "do-not-print-me";
    struct Case {
        std::vector<std::string> args;
        std::string errorHas;
    };
    // Each row pairs arguments with text the error must contain, which is the underscore name when
    // a known setting is at fault.
    const Case cases[] = {
        {{"--port", "70000"}, "port"},
        {{"--port", "0"}, "port"},
        {{"--port", "12ab"}, "port"},
        {{"--workers", "-1"}, "workers"},
        {{"--no-such-setting", "1"}, "unknown setting"},
        {{"--log-level", "loud"}, "log_level"},
        {{"--app-key", ""}, "app_key"},
        {{"--app-key-file", "/nonexistent/" + secret}, "app_key_file"},
        {{"--port"}, "missing value"},
        {{"stray"}, "unexpected argument"},
        {{"--config", "/nonexistent/settings"}, "cannot read"},
    };
    for (const Case& c : cases) {
        NodeSettings s;
        bool help = false;
        std::string error;
        EXPECT_FALSE(ParseFlags(c.args, s, help, error)) << c.args[0];
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        EXPECT_EQ(error.find(secret), std::string::npos) << error;
    }
    // A bad line of a file names its line, not its value.
    NodeSettings s;
    std::string error;
    EXPECT_FALSE(ParseSettingsText("port = 7000\napp_key\n", s, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    // The secret stands where a number belongs, so an error quoting the rejected value would be
    // caught by the next check.
    EXPECT_FALSE(ParseSettingsText("max_rooms = " + secret + "\n", s, error));
    EXPECT_EQ(error.find(secret), std::string::npos) << error;
}

}  // namespace
}  // namespace arena::server
