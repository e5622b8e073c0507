// The headless runner as a library: its command line, its files, and the determinism contract
// (a seed and a script give the same world, frame by frame, whatever process runs them).
#include "apps/headless/runner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace arena::headless {
namespace {

// Puts a program name in front, as argv has one, so the cases list only the arguments proper. The
// vector is taken by value, and the caller's list stays as it was.
ParseOutcome Parse(std::vector<const char*> args, RunOptions& o, std::string& error) {
    args.insert(args.begin(), "arena-headless");
    return ParseArguments(static_cast<int>(args.size()), args.data(), o, error);
}

// The large frame counts guard against narrowing: cut to 32 bits, 4294967295 would read as -1 and
// 1099511627776 (2 to the 40th) as 0. For --dt the cases put 1 inside the range and 0 and 2
// outside it; inf and nan must be refused as well, although they can parse as floating-point
// numbers.
TEST(RunnerArguments, RefusesNumbersOutOfTheirRange) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    } cases[] = {
        {{"--frames", "600", "--dt", "0.02", "--every", "60", "--hash", "--realtime"}, true},
        {{"--dt", "1"}, true},
        {{"--dt", "inf"}, false},
        {{"--dt", "nan"}, false},
        {{"--dt", "0"}, false},
        {{"--dt", "-0.01"}, false},
        {{"--dt", "2"}, false},
        {{"--frames", "-1"}, false},
        {{"--frames", "4294967295"}, false},
        {{"--frames", "1099511627776"}, false},
        {{"--frames", "12x"}, false},
        {{"--every", "-5"}, false},
        {{"--script"}, false},
        {{"--fly"}, false},
        {{"--ads", "not-loaded", "--ad-reports", "dismiss-first", "--sign-in", "offline"}, true},
        {{"--ads", "maybe"}, false},
        {{"--ad-reports", "later"}, false},
        {{"--sign-in", ""}, false},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so no value set by an earlier one can hide a failure.
        RunOptions o;
        std::string error;
        ParseOutcome got = Parse(c.args, o, error);
        EXPECT_EQ(got, c.ok ? ParseOutcome::Run : ParseOutcome::Error) << c.args.back();
        if (!c.ok) {
            EXPECT_NE(error.find("bad argument"), std::string::npos) << error;
        }
    }
}

// Runs a single frame with the script at `path` and returns what the runner wrote to its error
// stream; the exit code comes back through `code`. Standard output is dropped.
std::string RunScript(const std::string& path, int& code) {
    RunOptions o;
    o.scene = "Demo";
    o.frames = 1;
    o.scriptPath = path;
    std::ostringstream out, err;
    code = Run(o, out, err);
    return err.str();
}

TEST(RunnerArguments, ChoosesTheAdvertisementAndSignInOutcomes) {
    RunOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--ads", "closed", "--ad-reports", "dismiss-first", "--sign-in", "cancelled"},
                    o, error),
              ParseOutcome::Run);
    // One value of each option, none of them shared, so a mix-up between the three options would
    // show here.
    EXPECT_EQ(o.adOutcome, ads::AdOutcome::ClosedEarly);
    EXPECT_EQ(o.adReports, ads::ReportOrder::DismissThenReward);
    EXPECT_EQ(o.signInOutcome, services::SignInOutcome::Cancelled);
}

TEST(RunnerFiles, ADirectoryOrAMissingFileIsNoScript) {
    // The process id keeps test processes that run at the same time out of each other's directory;
    // the seed alone may be equal in all of them.
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("runner_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         std::to_string(static_cast<long long>(::getpid())));
    std::filesystem::create_directories(dir);
    int code = 0;
    EXPECT_NE(RunScript(dir.string(), code).find("not a regular file"), std::string::npos);
    EXPECT_EQ(code, 1);
    EXPECT_NE(RunScript((dir / "absent.txt").string(), code).find("no such file"),
              std::string::npos);
    EXPECT_EQ(code, 1);
    {
        // The block closes the stream, which flushes the text to disk before RunScript opens the
        // file.
        std::ofstream bad(dir / "bad.txt");
        bad << "1 tap Btn\n2 joystick 2 0\n";
    }
    EXPECT_NE(RunScript((dir / "bad.txt").string(), code).find("line 2: bad joystick value"),
              std::string::npos);
    EXPECT_EQ(code, 1);
    std::filesystem::remove_all(dir);
}

// The hashes of a run's snapshots, in order.
std::vector<std::string> Hashes(const std::string& out) {
    std::vector<std::string> hashes;
    const std::string key = "\"hash\":\"";
    // Takes the 16 characters after each key; the search resumes one past the last match, so it
    // moves on and ends when no key is left.
    for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1))
        hashes.push_back(out.substr(at + key.size(), 16));
    return hashes;
}

// One round in this process, with the seed as its only variable. DemoRoundByProcess spells out the
// same options as a command line: a change to the scene, frames, interval or script here has to be
// made there too, or their hashes can't be compared.
std::vector<std::string> DemoRound(std::uint64_t seed) {
    RunOptions o;
    o.scene = "GameOnline";
    o.frames = 600;
    o.seed = seed;
    o.every = 100;
    o.hash = true;
    o.scriptPath = ARENA_DEMO_SCRIPT;
    std::ostringstream out, err;
    EXPECT_EQ(Run(o, out, err), 0) << err.str();
    return Hashes(out.str());
}

// The same round by the runner's own process: nothing left behind by an earlier world in this
// process, and nothing read from outside the seed and the script, may change it.
std::vector<std::string> DemoRoundByProcess(std::uint64_t seed) {
    std::string command = std::string(ARENA_HEADLESS_BINARY) +
                          " --scene GameOnline --frames 600 --every 100 --hash --seed " +
                          std::to_string(seed) + " --script " + ARENA_DEMO_SCRIPT;
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        // Appends by the count read, since fread doesn't end the buffer with a zero.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        // popen starts a shell, so a runner that is missing or fails shows up here as a non-zero
        // status rather than as a null pipe.
        EXPECT_EQ(::pclose(p), 0) << command;
    } else {
        ADD_FAILURE() << "cannot start " << command;
    }
    return Hashes(out);
}

TEST(Determinism, TheDemoRoundGivesTheSameWorldEveryRunAndAnotherWithAnotherSeed) {
    const std::vector<std::string> first = DemoRound(1);
    // 600 frames at one snapshot per 100 make six; frame 600 is both a multiple of 100 and the
    // end, and counts once. An assertion rather than an expectation, because front() and back()
    // below need a filled vector.
    ASSERT_EQ(first.size(), 6u) << "a snapshot every 100 frames and one at the end";
    EXPECT_EQ(DemoRound(1), first) << "a second run in the same process";
    EXPECT_EQ(DemoRoundByProcess(1), first) << "the runner's own process";
    const std::vector<std::string> other = DemoRound(2);
    ASSERT_EQ(other.size(), first.size());
    // Only the last hashes are compared, so two seeds may still agree in earlier snapshots.
    EXPECT_NE(other.back(), first.back()) << "the seed reaches the world's state";
    // Frames differ from one another too: the hash sees the round move.
    EXPECT_NE(first.front(), first.back());
}

}  // namespace
}  // namespace arena::headless
