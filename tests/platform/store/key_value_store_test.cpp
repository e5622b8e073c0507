/*
 * Tests a key-value store kept in an SQLite file, from plain reads and writes to damaged files,
 * killed processes and full disks. The fixture gives a test its own temporary folder and collects
 * the lines the store logs, so an empty log means the store had nothing to report. Persistence is
 * checked by letting one store go out of scope and opening another on the same path. Tests that
 * need a crash, a limit or a second writer fork a child; the parent waits for it and then looks at
 * the file.
 */
#include "platform/store/key_value_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace arena::store {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a file directly, to forge what another program or a hand edit would leave.
void RawExec(const fs::path& p, const char* sql) {
    // sqlite3_open makes the file if there is none, which MakeForeignSchema and
    // MakeOurIdOtherLayout rely on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied and the connection closed before the assertion, because a failed
    // ASSERT returns from the function at once and would leak both.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string NumberedKey(const char* prefix, std::size_t i) {
    std::string key = prefix;
    key += std::to_string(i);
    return key;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so it needs a buffer of its own that can be
        // changed; path_ then names a file that does not exist yet.
        std::string pattern = (fs::temp_directory_path() / "arena-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ / "profile.db";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The store's log callback writes to log_ through this, so a store must not outlive the
    // fixture; the tests keep theirs in local scopes.
    KeyValueStore Open() {
        return KeyValueStore::Open(path_,
                                   [this](std::string_view line) { log_.emplace_back(line); });
    }

    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
                out.push_back(entry.path());
            }
        }
        // Directory order is unspecified. Sorting also puts a kept file ahead of its companions,
        // since a name comes before the same name with "-wal" added, and the caller that uses the
        // first entry takes it as the main file.
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    fs::path path_;
    std::vector<std::string> log_;
};

TEST_F(StoreTest, AbsentKeysGiveDefaults) {
    KeyValueStore store = Open();
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.Path(), path_);
    EXPECT_EQ(store.GetInt("koin"), 0);
    EXPECT_EQ(store.GetString("SavedNama"), "");
    EXPECT_FALSE(store.HasKey("SavedNama"));
    EXPECT_TRUE(log_.empty());
}

// Values that would break a store splicing text into SQL, trimming, or stopping at a NUL.
const std::vector<std::string> kAwkwardStrings = {
    "",
    " ",
    "  leading",
    "trailing  ",
    " inner  blanks ",
    "it's \"quoted\"",
    "a;b;c",
    "'); DROP TABLE kv; --",
    "\" OR 1=1 --",
    "%_*?[]\\",
    "Budi \xF0\x9F\x94\xA5 \xE6\xBC\xA2\xE5\xAD\x97 \xC3\xA9",
    std::string("nul\0inside", 10),
    std::string("\0", 1),
    "\xFF\xFE not utf-8 \x80",
    "line\nbreak\ttab\r",
    std::string(100000, 'x'),
};

TEST_F(StoreTest, StringsRoundTripExactlyAsKeysAndValues) {
    {
        KeyValueStore store = Open();
        for (std::size_t i = 0; i < kAwkwardStrings.size(); ++i) {
            // Each string is a key whose value is the next string in the list, and the last wraps
            // round to the first: "" holds " ", and the 100000 x's hold "". A store that trimmed
            // blanks would merge the keys "" and " " and fail the read-back.
            store.SetString(kAwkwardStrings[i], kAwkwardStrings[(i + 1) % kAwkwardStrings.size()]);
        }
    }
    KeyValueStore store = Open();
    for (std::size_t i = 0; i < kAwkwardStrings.size(); ++i) {
        SCOPED_TRACE("key #" + std::to_string(i));
        EXPECT_TRUE(store.HasKey(kAwkwardStrings[i]));
        EXPECT_EQ(store.GetString(kAwkwardStrings[i]),
                  kAwkwardStrings[(i + 1) % kAwkwardStrings.size()]);
    }
    EXPECT_TRUE(log_.empty());
}

TEST_F(StoreTest, KeysAreExactAndCaseSensitive) {
    KeyValueStore store = KeyValueStore::OpenInMemory();
    store.SetInt("koin", 7);
    for (const char* other : {"Koin", "KOIN", "koin ", " koin", "koi", "koinn"}) {
        EXPECT_FALSE(store.HasKey(other)) << other;
        EXPECT_EQ(store.GetInt(other), 0) << other;
    }
    // A key with a NUL is not cut short at it.
    store.SetInt(std::string("koin\0x", 6), 9);
    // The explicit length of 6 keeps the NUL and the x in the key; cut at the NUL, it would have
    // overwritten the 7.
    EXPECT_EQ(store.GetInt("koin"), 7);
    EXPECT_EQ(store.GetInt(std::string("koin\0x", 6)), 9);
}

TEST_F(StoreTest, IntegersKeepTheWholeRangeAndTheLastWrite) {
    const std::vector<std::int32_t> values = {std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max(), -1, 0, 1};
    {
        KeyValueStore store = Open();
        for (std::size_t i = 0; i < values.size(); ++i) {
            store.SetInt(NumberedKey("n", i), 12345);
            store.SetInt(NumberedKey("n", i), values[i]);
        }
    }
    KeyValueStore store = Open();
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(store.GetInt(NumberedKey("n", i)), values[i]);
        // Tells a stored 0 from the 0 that an absent key gives.
        EXPECT_TRUE(store.HasKey(NumberedKey("n", i)));
    }
}

TEST_F(StoreTest, EmptyStringCountsAsPresent) {
    KeyValueStore store = KeyValueStore::OpenInMemory();
    store.SetString("SavedNama", "");
    EXPECT_TRUE(store.HasKey("SavedNama"));
    EXPECT_EQ(store.GetString("SavedNama"), "");
}

TEST_F(StoreTest, MismatchedKindGivesTheDefault) {
    {
        KeyValueStore store = Open();
        store.SetString("digits", "123");  // must not be read back as the number 123
        store.SetInt("number", 5);
        store.SetString("changed", "text");
        store.SetInt("changed", 8);
    }
    // What another program or a hand edit may leave: a value too wide, a real, a NULL, text.
    RawExec(path_,
            "INSERT INTO kv VALUES ('wide', 1099511627776), ('real', 2.5), ('null', NULL),"
            " ('text', 'typed by hand')");
    KeyValueStore store = Open();
    EXPECT_EQ(store.GetInt("digits"), 0);
    EXPECT_EQ(store.GetString("digits"), "123");
    EXPECT_EQ(store.GetString("number"), "");
    EXPECT_EQ(store.GetInt("number"), 5);
    // The later write changes the kind as well as the value, so the old text must no longer show
    // through GetString.
    EXPECT_EQ(store.GetInt("changed"), 8);
    EXPECT_EQ(store.GetString("changed"), "");
    EXPECT_EQ(store.GetInt("wide"), 0);
    EXPECT_EQ(store.GetInt("real"), 0);
    EXPECT_EQ(store.GetString("real"), "");
    EXPECT_EQ(store.GetInt("null"), 0);
    // Presence depends on the row, not its value: a NULL still counts.
    EXPECT_TRUE(store.HasKey("null"));
    EXPECT_EQ(store.GetString("text"), "typed by hand");
    EXPECT_TRUE(log_.empty());
}

// A child writes a counter and an echo of it, reporting each finished pair through a pipe,
// and is killed mid-stream. Every reported write must be in the file.
TEST_F(StoreTest, KilledWriterKeepsEveryReportedWrite) {
    // Later rounds carry on from the counter the earlier ones left, so rounds after the first also
    // reopen a file whose last writer was killed.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::int32_t start = 0;
        {
            KeyValueStore store = Open();
            start = store.GetInt("counter");
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            KeyValueStore store = KeyValueStore::Open(path_);
            // Never returns into the test: the loop ends when the parent kills the process or a
            // pipe write fails.
            for (std::int32_t i = start + 1;; ++i) {
                store.SetInt("counter", i);
                store.SetString("echo", std::to_string(i));
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
            }
        }
        // The parent must drop its copy of the write end, or the read after the kill would wait
        // forever instead of seeing end of file.
        close(fds[1]);
        std::int32_t reported = start;
        std::int32_t value = 0;
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            reported = value;
            // Stops after at least 100, 137 and 174 reported pairs, so the three rounds are killed
            // at different points.
            if (reported >= start + 100 + 37 * round) break;
        }
        // Reports can still sit in the pipe after the kill, so it is drained to its end before
        // reported is compared with the file.
        kill(pid, SIGKILL);
        while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        KeyValueStore store = Open();
        const std::int32_t counter = store.GetInt("counter");
        const std::string echo = store.GetString("echo");
        // A pair is reported before the next begins, so the file can be one step ahead at most. If
        // 137 was the last report, the counter may be 137 or 138, and with 138 the echo may still
        // be "137" when the kill fell between the two writes.
        EXPECT_TRUE(counter == reported || counter == reported + 1)
            << counter << " vs " << reported;
        EXPECT_TRUE(echo == std::to_string(reported) || echo == std::to_string(counter)) << echo;
        EXPECT_TRUE(log_.empty()) << log_.front();
    }
}

struct BadFile {
    const char* name;
    // Writes the bad file at the path; may leave companion files too.
    void (*make)(const fs::path&);
};

void MakeGarbage(const fs::path& p) {
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) % 251);
    WriteFile(p, bytes);
}

void MakeStoreWithData(const fs::path& p) {
    // The store closes on return, before the callers cut the file. Its 400 values of 200 bytes
    // come to 80000 bytes, so half the file is well past the header.
    KeyValueStore store = KeyValueStore::Open(p);
    for (int i = 0; i < 400; ++i) store.SetString(NumberedKey("key", i), std::string(200, 'v'));
}

void MakeTruncatedHeader(const fs::path& p) {
    MakeStoreWithData(p);
    // An SQLite header takes 100 bytes, so at 60 not even that is whole.
    fs::resize_file(p, 60);
}

void MakeTruncatedHalf(const fs::path& p) {
    MakeStoreWithData(p);
    // The header survives this cut, so a look at its opening bytes would not reveal the damage.
    fs::resize_file(p, fs::file_size(p) / 2);
}

void MakeForeignSchema(const fs::path& p) {
    RawExec(
        p, "CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
}

void MakeFutureVersion(const fs::path& p) {
    { KeyValueStore::Open(p).SetInt("koin", 3); }
    // Everything but the version number is still as the store wrote it, so the number alone must
    // make the file unusable.
    RawExec(p, "PRAGMA user_version = 9");
}

void MakeOurIdOtherLayout(const fs::path& p) {
    // Carries the expected application id and a table named kv, so neither is enough to accept the
    // file; the columns differ.
    RawExec(p,
            "CREATE TABLE kv (k TEXT, v TEXT); PRAGMA application_id = 1095913025;"
            " PRAGMA user_version = 1");
}

void MakeGarbageWithLog(const fs::path& p) {
    MakeGarbage(p);
    fs::path wal = p;
    // SQLite looks for its write-ahead log under the main name plus "-wal", so this file would be
    // met by a fresh store at the same path unless it is moved away too.
    wal += "-wal";
    WriteFile(wal, "stale log bytes");
}

const BadFile kBadFiles[] = {
    {"garbage", MakeGarbage},
    {"truncated header", MakeTruncatedHeader},
    {"truncated half", MakeTruncatedHalf},
    {"foreign schema", MakeForeignSchema},
    {"future version", MakeFutureVersion},
    {"our id, other layout", MakeOurIdOtherLayout},
    {"garbage with a stale log", MakeGarbageWithLog},
};

TEST_F(StoreTest, UnusableFileIsKeptAsideAndAFreshStoreStarts) {
    static_assert(0x41524E41 == 1095913025);
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        // Gives each case a folder of its own within the one test; log_ is not touched by SetUp
        // and is cleared separately.
        TearDown();
        SetUp();
        log_.clear();
        bad.make(path_);
        const std::string original = ReadFile(path_);
        fs::path wal = path_;
        wal += "-wal";
        const std::optional<std::string> original_wal =
            fs::exists(wal) ? std::optional(ReadFile(wal)) : std::nullopt;

        {
            KeyValueStore store = Open();
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_EQ(store.GetInt("koin"), 0);
            // Two of the bad files were cut from stores that held key1, and nothing of their
            // contents may show up in the fresh store.
            EXPECT_FALSE(store.HasKey("key1"));
            store.SetInt("koin", 42);
        }
        const std::vector<fs::path> aside = AsideFiles();
        ASSERT_GE(aside.size(), 1u);
        const fs::path& kept = aside.front();
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_THAT(log_[0], HasSubstr("not a usable store"));
        EXPECT_THAT(log_[0], HasSubstr(kept.string()));
        EXPECT_EQ(ReadFile(kept), original);
        if (original_wal) {
            fs::path kept_wal = kept;
            kept_wal += "-wal";
            EXPECT_EQ(ReadFile(kept_wal), *original_wal);
        }

        // The fresh file is a healthy store: reopening keeps the write and sets nothing aside.
        log_.clear();
        KeyValueStore reopened = Open();
        EXPECT_EQ(reopened.GetInt("koin"), 42);
        EXPECT_TRUE(log_.empty());
        EXPECT_EQ(AsideFiles().size(), aside.size());
    }
}

TEST_F(StoreTest, RepeatedSetAsideNeverOverwritesAnEarlierOne) {
    MakeGarbage(path_);
    { Open(); }
    // Replaces the fresh store the first Open left, and the next Open follows at once, so a
    // set-aside name built from a coarse clock alone would repeat.
    WriteFile(path_, "second garbage, different bytes");
    { Open(); }
    const std::vector<fs::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(ReadFile(aside[0]), ReadFile(aside[1]));
}

TEST_F(StoreTest, UnwritableFolderFallsBackToMemory) {
    // A regular file where the folder should be: no folder can be made, even as root.
    WriteFile(dir_ / "blocker", "");
    path_ = dir_ / "blocker" / "arena" / "profile.db";
    KeyValueStore store = Open();
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.Path().empty());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_THAT(log_[0], HasSubstr("in memory"));
    store.SetString("SavedNama", "Ani");
    EXPECT_EQ(store.GetString("SavedNama"), "Ani");
}

// A write that hits a full disk is logged and leaves earlier writes readable. The file size
// limit stands in for a full disk, in a child so the limit stays there.
TEST_F(StoreTest, WriteOnFullDiskIsLoggedNotThrown) {
    { Open().SetString("small", "kept"); }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default SIGXFSZ ends a process that writes past its file size limit; ignored, the
        // write fails with an error the store can log.
        signal(SIGXFSZ, SIG_IGN);
        // 64 KiB of room above the present size: too little for the 1 MiB value of big, enough for
        // the small write of after.
        const rlimit limit{static_cast<rlim_t>(fs::file_size(path_) + 64 * 1024),
                           static_cast<rlim_t>(fs::file_size(path_) + 64 * 1024)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        std::vector<std::string> lines;
        KeyValueStore store =
            KeyValueStore::Open(path_, [&](std::string_view l) { lines.emplace_back(l); });
        if (!lines.empty()) _exit(11);
        store.SetString("big", std::string(1 << 20, 'b'));
        if (lines.size() != 1 ||
            lines[0].find("write of key \"big\" failed") == std::string::npos) {
            _exit(12);
        }
        if (store.HasKey("big") || store.GetString("small") != "kept") _exit(13);
        store.SetInt("after", 1);
        if (store.GetInt("after") != 1) _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    KeyValueStore store = Open();
    EXPECT_FALSE(store.HasKey("big"));
    EXPECT_EQ(store.GetString("small"), "kept");
    EXPECT_EQ(store.GetInt("after"), 1);
    EXPECT_TRUE(log_.empty());
}

// Whatever the path names other than a regular file is neither moved, opened nor written:
// the game runs from memory and says so. As root a rename of /dev/null would be the system's.
TEST_F(StoreTest, APathThatIsNotARegularFileIsLeftUntouched) {
    struct Case {
        const char* name;
        const char* says;
        std::function<void(const fs::path&)> make;
    };
    // Fixed before the loop changes dir_, so the store made for the link case stays out of the
    // folder listed there and can be read after the loop.
    const fs::path target = dir_ / "real.db";
    const Case cases[] = {
        {"a folder", "a folder",
         [](const fs::path& p) {
             fs::create_directory(p);
             WriteFile(p / "inside", "kept");
         }},
        {"a FIFO", "a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a link to a store", "a symbolic link",
         [&](const fs::path& p) {
             { KeyValueStore::Open(target).SetInt("koin", 5); }
             fs::create_symlink(target, p);
         }},
        {"a link to /dev/null", "a symbolic link",
         [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
        {"a dangling link", "a symbolic link",
         [&](const fs::path& p) { fs::create_symlink(dir_ / "nowhere", p); }},
        {"a device", "a device",
         [](const fs::path& p) {
             // The null device's numbers: a node of our own, not the system's.
             if (mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                 fs::create_symlink("/dev/null", p);  // without the right to make one
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        log_.clear();
        c.make(path_);
        // symlink_status does not follow links, so the type compared afterwards is that of the
        // path itself and not of its target.
        const fs::file_status before = fs::symlink_status(path_);
        const auto entries = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().string());
            std::sort(names.begin(), names.end());
            return names;
        };
        // Taken after the case is set up and before the store opens, so any name added, moved or
        // removed by the store shows as a difference.
        const std::vector<std::string> listed = entries();
        {
            KeyValueStore store = Open();
            EXPECT_FALSE(store.IsPersistent());
            store.SetInt("koin", 42);
            EXPECT_EQ(store.GetInt("koin"), 42);  // play goes on in memory
        }
        EXPECT_EQ(fs::symlink_status(path_).type(), before.type());
        EXPECT_EQ(entries(), listed);  // nothing set aside, no companion files made
        EXPECT_TRUE(AsideFiles().empty());
        ASSERT_EQ(log_.size(), 1u);
        const bool device = fs::symlink_status(path_).type() == fs::file_type::character;
        EXPECT_THAT(log_[0], HasSubstr(device ? "a device" : c.says));
        EXPECT_THAT(log_[0], HasSubstr("left it as it is"));
    }
    EXPECT_EQ(KeyValueStore::Open(target).GetInt("koin"), 5);  // the link's target unchanged
}

// A profile the player may read but not write is played from, read-only; it is never taken
// for a damaged one and set aside. Root writes whatever the mode, so the child drops to an
// unprivileged user first.
TEST_F(StoreTest, AReadOnlyProfileIsReadAndNotSetAside) {
    {
        KeyValueStore store = Open();
        store.SetInt("koin", 77);
        store.SetString("SavedNama", "Ani");
    }
    const std::string original = ReadFile(path_);
    constexpr uid_t kNobody = 65534;
    // The folder changes owner too, so the file's mode is what stands between the child and a
    // write.
    if (getuid() == 0) {
        ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(path_.c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(10);
        std::vector<std::string> lines;
        KeyValueStore store =
            KeyValueStore::Open(path_, [&](std::string_view l) { lines.emplace_back(l); });
        if (store.GetInt("koin") != 77 || store.GetString("SavedNama") != "Ani") _exit(11);
        if (store.IsPersistent()) _exit(12);
        store.SetInt("koin", 1);
        store.AddInt("gem", 3);
        store.SetString("SavedNama", "Budi");
        // Said once, at the open; the writes after it add nothing to the log.
        if (lines.size() != 1 || lines[0].find("read-only") == std::string::npos ||
            lines[0].find("progress is not saved") == std::string::npos) {
            _exit(13);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(AsideFiles().empty());
    // Compared byte for byte: none of the child's three writes may have reached the file.
    EXPECT_EQ(ReadFile(path_), original);
}

// Two processes on one profile, each adding to the same balance: every change counts.
TEST_F(StoreTest, AddsFromTwoProcessesOnOneFileAllCount) {
    { Open().SetInt("koin", 1000); }
    constexpr int kAdds = 150;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Opened after the fork, since an SQLite connection must not be carried into a child
            // process.
            KeyValueStore store = KeyValueStore::Open(path_);
            for (int i = 0; i < kAdds; ++i) {
                // Each reads the balance as the game does, then adds its change.
                const int seen = store.GetInt("koin");
                // Both children only add, so the balance cannot fall: with 1000 seen, the result
                // is 1002, or more if the other child got in between.
                if (store.AddInt("koin", 2) < seen + 2) _exit(20);
            }
            _exit(store.IsPersistent() ? 0 : 21);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // Two children, 150 adds each, 2 per add: 1000 + 600 = 1600. A lost update would leave less.
    EXPECT_EQ(Open().GetInt("koin"), 1000 + 2 * 2 * kAdds);
}

// A profile another process holds locked for a moment is waited for, not given up for memory.
TEST_F(StoreTest, AProfileLockedForAMomentIsWaitedFor) {
    { Open().SetInt("koin", 40); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // An exclusive lock on the file keeps every other connection out, readers too, until this
    // connection closes.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Open blocks this thread, so the lock has to be let go from another one.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_close(other);
    });
    KeyValueStore store = Open();
    release.join();
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("koin"), 40);
    EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(StoreTest, AddKeepsTheIntegerRangeAndCountsOddValuesFromZero) {
    KeyValueStore store = Open();
    EXPECT_EQ(store.AddInt("fresh", 5), 5);
    store.SetInt("top", std::numeric_limits<std::int32_t>::max() - 1);
    // 2147483646 + 10 would overflow; the sum stops at 2147483647, and the one below stops at the
    // lower limit in the same way.
    EXPECT_EQ(store.AddInt("top", 10), std::numeric_limits<std::int32_t>::max());
    store.SetInt("bottom", std::numeric_limits<std::int32_t>::min() + 1);
    EXPECT_EQ(store.AddInt("bottom", -10), std::numeric_limits<std::int32_t>::min());
    store.SetString("text", "12");
    // Text counts as 0 even when it looks like a number, so the sum is 3 and not 15, and the key
    // holds an integer from then on.
    EXPECT_EQ(store.AddInt("text", 3), 3);
    EXPECT_EQ(store.GetInt("text"), 3);
    RawExec(path_, "INSERT INTO kv VALUES ('wide', 9000000000), ('real', 2.5)");
    EXPECT_EQ(store.AddInt("wide", 1), 1);
    EXPECT_EQ(store.AddInt("real", -1), -1);
    EXPECT_TRUE(log_.empty());
}

// Clears the variables that decide the default path, so the outcome does not depend on who runs
// the tests, and puts them back afterwards.
class DefaultPathTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            // Copied, because the pointer from getenv may not survive later changes to the
            // environment. nullopt marks a variable that was unset, apart from one set to empty.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i]) {
                setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
        StoreTest::TearDown();
    }
    static constexpr const char* kNames[] = {"ARENA_PROFILE_PATH", "XDG_DATA_HOME", "HOME"};
    // Runs parallel to kNames: entry i is the old value of name i.
    std::vector<std::optional<std::string>> saved_;
};

// The variables are set from the weakest to the strongest, and earlier ones stay set, so each step
// shows which one wins.
TEST_F(DefaultPathTest, OverrideThenXdgThenHome) {
    const std::string home = (dir_ / "home").string();
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(KeyValueStore::DefaultPath(), dir_ / "home/.local/share/arena/profile.db");
    EXPECT_TRUE(fs::is_directory(dir_ / "home/.local/share/arena"));

    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute, so ignored
    EXPECT_EQ(KeyValueStore::DefaultPath(), dir_ / "home/.local/share/arena/profile.db");

    const std::string xdg = (dir_ / "data").string();
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    EXPECT_EQ(KeyValueStore::DefaultPath(), dir_ / "data/arena/profile.db");
    EXPECT_TRUE(fs::is_directory(dir_ / "data/arena"));

    setenv("ARENA_PROFILE_PATH", "", 1);  // empty counts as unset
    EXPECT_EQ(KeyValueStore::DefaultPath(), dir_ / "data/arena/profile.db");

    const std::string custom = (dir_ / "custom/p.db").string();
    setenv("ARENA_PROFILE_PATH", custom.c_str(), 1);
    EXPECT_EQ(KeyValueStore::DefaultPath(), fs::path(custom));
    EXPECT_TRUE(fs::is_directory(dir_ / "custom"));
}

}  // namespace
}  // namespace arena::store
