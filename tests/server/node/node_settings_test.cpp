// The room-service process's settings: file, flags, and the application key kept out of errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "server/core/token_bucket.h"
#include "server/node/node_settings.h"

namespace arena::server {
namespace {

// Feeds flags and settings text to ParseFlags and ParseSettingsText and compares the filled
// NodeSettings, or the error string, with what is expected. Config, key and password contents go
// through real temporary files because the parser takes them by path, so a TempFile has to stay in
// scope until the parse that reads it is over. Refusals are mostly judged twice: the call returns
// false, and the error contains the setting's name. The last test leaves parsing and hands
// TokenBucket rates, bursts and costs that are not usable numbers.
class TempFile {
public:
    explicit TempFile(const std::string& text) {
        // mkstemp overwrites the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/node-settings-XXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        path_ = name;
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before the constructor returns.
        std::ofstream(path_) << text;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(NodeSettingsTest, FileThenFlagsWhateverTheirOrder) {
    // The padding and second line are there to be dropped: the key expected below is the first
    // line, trimmed.
    TempFile key("  s3cret-key-from-file  \nsecond line ignored\n");
    TempFile config("# a comment\nport = 7100\nworkers=3\napp_key_file = " + key.path() +
                    "\nmax_cached_messages = 500   # trailing comment\n");
    NodeSettings s;
    // Starts as true so that the check below proves ParseFlags writes it even when no help was
    // asked for.
    bool help = true;
    std::string error;
    // Covers both flag forms, "--name value" and "--name=value". With --port ahead of --config,
    // applying arguments strictly left to right would end at the file's 7100 instead of 7200.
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
    // Flags are spelled with hyphens, but errors are matched by the underscore name used in files.
    // 70000 is above 65535 and would turn into 4464 if it were cut to 16 bits. In the peer timeout
    // row the fault is the pair: a minimum of 5000 above a maximum of 4000.
    const Case cases[] = {
        {{"--port", "70000"}, "port"},
        {{"--port", "0"}, "port"},
        {{"--port", "12ab"}, "port"},
        {{"--workers", "-1"}, "workers"},
        // ENet holds 4095 peers a host, and a worker keeps room to tell extra clients it is full.
        {{"--max-connections", "4096"}, "max_connections"},
        {{"--peer-timeout-min-ms", "5000", "--peer-timeout-max-ms", "4000"}, "peer_timeout_min_ms"},
        {{"--idle-timeout", "0"}, "idle_timeout"},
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
        // Has force in the app_key_file row, the one whose arguments carry the secret.
        EXPECT_EQ(error.find(secret), std::string::npos) << error;
    }
    // A bad line of a file names its line, not its value.
    NodeSettings s;
    std::string error;
    EXPECT_FALSE(ParseSettingsText("port = 7000\napp_key\n", s, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(ParseSettingsText("max_rooms = " + secret + "\n", s, error));
    EXPECT_EQ(error.find(secret), std::string::npos) << error;
}

TEST(NodeSettingsTest, EveryNumberIsFiniteAndInRangeOrRefusedByName) {
    const char* keys[] = {"port",
                          "workers",
                          "pin_workers",
                          "stats_interval",
                          "max_rooms",
                          "max_connections",
                          "reliable_rate",
                          "reliable_burst",
                          "reliable_bytes_rate",
                          "reliable_bytes_burst",
                          "unreliable_rate",
                          "unreliable_burst",
                          "max_cached_messages",
                          "max_cached_objects",
                          "max_cache_bytes",
                          "max_backlog_bytes",
                          "idle_timeout",
                          "peer_timeout_min_ms",
                          "peer_timeout_max_ms"};
    // NaN compares false with both bounds, so a check written as "below min or above max" would
    // let it through. 1e400 is beyond the largest double, about 1.8e308, while 1e30 is finite and
    // merely too large. strtod would read 0x10 as 16.
    const char* values[] = {"nan",   "-nan", "NaN", "inf",  "-inf", "infinity",
                            "1e400", "-1",   "",    "1e30", "0x10", " "};
    for (const char* key : keys) {
        for (const char* value : values) {
            NodeSettings s;
            std::string error;
            EXPECT_FALSE(ParseSettingsText(std::string(key) + " = " + value + "\n", s, error))
                << key << " = " << value;
            EXPECT_NE(error.find(key), std::string::npos) << error;
        }
    }
    // -0 is a number in range where 0 is.
    NodeSettings s;
    std::string error;
    EXPECT_TRUE(ParseSettingsText("stats_interval = -0\n", s, error)) << error;
    // IEEE negative zero compares equal to zero, so this holds whichever sign is stored.
    EXPECT_EQ(s.statsIntervalSeconds, 0.0);
    EXPECT_FALSE(s.pinWorkers);
    EXPECT_TRUE(ParseSettingsText("pin_workers = 1\n", s, error)) << error;
    EXPECT_TRUE(s.pinWorkers);
    EXPECT_FALSE(ParseSettingsText("pin_workers = 2\n", s, error));
}

TEST(NodeSettingsTest, RedisSettingsAreCheckedAndThePasswordStaysOut) {
    const std::string secret = "redis-password-9f8e7d";
    TempFile password(secret + "\n");
    NodeSettings s;
    bool help = false;
    std::string error;
    ASSERT_TRUE(ParseFlags({"--redis-url", "redis://10.0.0.5:6380/2", "--public-host", "10.0.0.7",
                            "--redis-password-file", password.path()},
                           s, help, error))
        << error;
    EXPECT_EQ(s.redisHost, "10.0.0.5");
    EXPECT_EQ(s.redisPort, 6380);
    EXPECT_EQ(s.redisDatabase, 2);
    EXPECT_EQ(s.redisPassword, secret);
    // Dots become hyphens, and 7000 is the default port, since no --port is given.
    EXPECT_EQ(s.nodeId, "10-0-0-7-7000");  // from the public address and port
    NodeSettings plain;
    // Without --public-host the listening address is used in its place, and an explicit --node-id
    // replaces the derived one.
    ASSERT_TRUE(ParseFlags({"--redis-host", "cache", "--address", "10.0.0.8", "--node-id", "b"},
                           plain, help, error));
    EXPECT_EQ(plain.publicHost, "10.0.0.8");
    EXPECT_EQ(plain.nodeId, "b");

    struct Case {
        std::vector<std::string> args;
        const char* errorHas;
    };
    // The secret sits in two rows, inside a URL and inside a file path, and neither may reach the
    // error. Database 16 is refused both in the URL and as its own flag.
    const std::vector<Case> cases = {
        {{"--redis-url", "redis://h"}, "public_host"},  // 0.0.0.0 is no address to hand out
        {{"--redis-url", "redis://:" + secret + "@h:6379"}, "redis_url"},
        {{"--redis-url", "http://h:6379"}, "redis_url"},
        {{"--redis-url", "redis://h:0"}, "redis_url"},
        {{"--redis-url", "redis://h:nan"}, "redis_url"},
        {{"--redis-url", "redis://h:6379/16"}, "redis_url"},
        {{"--redis-url", "redis://h:6379/inf"}, "redis_url"},
        {{"--redis-url", "redis:///0"}, "redis_url"},
        {{"--redis-port", "nan"}, "redis_port"},
        {{"--redis-port", "1e400"}, "redis_port"},
        {{"--redis-port", "0"}, "redis_port"},
        {{"--redis-database", "-inf"}, "redis_database"},
        {{"--redis-database", "16"}, "redis_database"},
        {{"--redis-host", "a;b"}, "redis_host"},
        {{"--redis-password-file", "/nonexistent/" + secret}, "redis_password_file"},
        {{"--node-id", "a b"}, "node_id"},
        {{"--public-host", "x/y"}, "public_host"},
    };
    for (const Case& c : cases) {
        NodeSettings bad;
        EXPECT_FALSE(ParseFlags(c.args, bad, help, error)) << c.args[1];
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        EXPECT_EQ(error.find(secret), std::string::npos) << error;
    }
}

TEST(TokenBucketTest, ABadRateOrBurstAllowsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (auto [rate, burst] :
         {std::pair{nan, 10.0}, std::pair{10.0, nan}, std::pair{inf, inf}, std::pair{-5.0, 10.0}}) {
        TokenBucket bucket(rate, burst, 0);
        int taken = 0;
        // Makes 1000 attempts while the clock advances to 999000, so a refill from a broken rate
        // would show up as more than 10 takes.
        for (int64_t t = 0; t < 1000; ++t) taken += bucket.Take(1, t * 1000) ? 1 : 0;
        // Only a finite burst with a broken rate may still give out what it started with.
        EXPECT_LE(taken, std::isfinite(burst) && burst > 0 ? 10 : 0) << rate << " " << burst;
    }
    TokenBucket bucket(10, 10, 0);
    EXPECT_FALSE(bucket.Take(nan, 1));
    // Succeeds only if the NaN cost above left the balance alone; subtracting it would have made
    // the balance NaN for good.
    EXPECT_TRUE(bucket.Take(1, 2));
}

}  // namespace
}  // namespace arena::server
