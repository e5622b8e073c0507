/*
 * Reads the command line into RunOptions and carries out one run. Run prepares the script, the
 * world and its systems, goes online if asked, and loads the starting scene. An online run without
 * a scene of its own first steps through the lobby until the arena scene appears. The main loop
 * then feeds script input, steps the world and writes snapshots, and a session that ends early
 * stops it with exit code 1. The session watcher, the pacing counters and the log position are the
 * state shared between these stages.
 */
#include "apps/headless/runner.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <thread>

#include "apps/headless/script_text.h"
#include "apps/headless/state_hash.h"
#include "apps/parse_number.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/net/engine/network_system.h"
#include "scenes/arena/game_online.h"
#include "scenes/demo_scene.h"
#include "scenes/game_world.h"
#include "scenes/lobby/lobby_scenes.h"
#include "scenes/lobby/online_mode.h"
#include "scenes/menu/main_menu.h"

namespace arena::headless {
namespace {

using apps::ParseNumber;

// Frame counts the runner takes: beyond them a run would not end in any useful time.
constexpr std::int64_t kMaxRunFrames = 100'000'000;
// How long the lobby may take to bring an online runner into the arena.
constexpr double kLobbySeconds = 30.0;

// Hears what the room service says about the session, across scene loads.
class SessionWatch final : public Component, public net::NetworkCallbacks {
public:
    std::string ended;  // why the session ended or was refused, once it did

    // The first cause is kept, since a failed join may be followed by a disconnect that says less.
    // An empty reason is replaced because an empty string here means the session is still alive.
    void OnDisconnected(const std::string& reason) override {
        if (ended.empty()) ended = reason.empty() ? "disconnected" : reason;
    }
    void OnJoinRoomFailed(int code, const std::string& message) override {
        if (ended.empty())
            ended = "could not join a room (" + std::to_string(code) + "): " + message;
    }
    void OnCreateRoomFailed(int code, const std::string& message) override {
        if (ended.empty())
            ended = "could not create a room (" + std::to_string(code) + "): " + message;
    }
};

// Checks the path before opening it, so a missing file and a directory get their own messages. The
// error_code overload keeps the status query from throwing, and text is written only on success.
bool ReadScript(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "cannot read " + path + ": no such file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    if (in) s << in.rdbuf();
    // Tests the file stream and not the string stream: copying an empty file sets the fail bit on
    // the latter, yet an empty script is accepted.
    if (!in || in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    text = s.str();
    return true;
}

std::string SnapshotLine(World& world, const RunOptions& o, std::size_t& logFrom) {
    std::string line = Snapshot(world, o.query, logFrom);
    // Inserts before the last character, so it relies on Snapshot returning an object with at
    // least one member and nothing after its closing brace: {"a":1} becomes {"a":1,"hash":"..."}.
    if (o.hash) line.insert(line.size() - 1, ",\"hash\":\"" + HashText(StateHash(world)) + "\"");
    return line;
}

}  // namespace

// The defaults in this text are written by hand. They are set in RunOptions, ParseArguments and
// Run, so a change there needs one here.
void PrintHelp(std::ostream& out) {
    out << "arena-headless: run a scene without a window and print JSON snapshots\n"
           "  --scene NAME        scene to run (default MainMenu, or Demo without it)\n"
           "  --frames N          frames to run (default 300); online, frames of the arena\n"
           "  --dt SECONDS        frame time, more than 0 and at most 1 (default 1/60)\n"
           "  --seed N            random seed (default 1)\n"
           "  --script FILE       input script (see README: joystick, tap, hold, drag, key);\n"
           "                      online, its frame 1 is the arena's first frame\n"
           "  --watch LIST        objects to show, comma separated: names, tag:T, type:C, *,\n"
           "                      profile (the stored keys) (default tag:Player)\n"
           "  --every N           a snapshot every N frames as well as at the end\n"
           "  --hash              each snapshot carries a hash of the whole world's state\n"
           "  --realtime          pace the frames to the wall clock (to share a room with\n"
           "                      windows and other runners)\n"
           "  --log               include the debug log in the snapshots\n"
           "  --online HOST:PORT  play in a room of the room service there (connects through\n"
           "                      the lobby); the application key comes from ARENA_APP_KEY;\n"
           "                      with --scene the run starts in that scene instead (the\n"
           "                      main menu's online button), its frames paced to the clock\n"
           "  --store PATH        keep the profile in this file (default: in memory)\n"
           "  --ads OUTCOME       what every advertisement does: completed (default), closed,\n"
           "                      not-loaded or failed\n"
           "  --ad-reports ORDER  how a completed rewarded one reports: reward-first (default)\n"
           "                      or dismiss-first\n"
           "  --sign-in OUTCOME   what every sign-in does: success (default), cancelled, offline,\n"
           "                      or already-signed-in (a session kept: signed in from the start)\n"
           "  --help              this text\n";
}

// Options are stored as they are read, so after Help or Error the struct may be partly filled.
// When an option is repeated, the last one wins.
ParseOutcome ParseArguments(int argc, const char* const* argv, RunOptions& o, std::string& error) {
    std::string watch = "tag:Player";
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // At the end of the line it gives an empty string and leaves i alone.
        auto value = [&]() -> std::string_view { return i + 1 < argc ? argv[++i] : ""; };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            return ParseOutcome::Help;
        } else if (a == "--scene") {
            o.scene = value();
        } else if (a == "--frames") {
            // Zero is allowed: the scene is loaded and only the final snapshot is written.
            ok = ParseNumber(value(), o.frames) && o.frames >= 0 && o.frames <= kMaxRunFrames;
        } else if (a == "--dt") {
            // Zero must be refused because Run divides by the frame time to get the lobby's frame
            // limit.
            ok = ParseNumber(value(), o.dt) && std::isfinite(o.dt) && o.dt > 0.0f && o.dt <= 1.0f;
        } else if (a == "--seed") {
            ok = ParseNumber(value(), o.seed);
        } else if (a == "--script") {
            o.scriptPath = value();
            // An empty path is how Run recognises a run without a script, so it cannot be accepted
            // as a file name.
            ok = !o.scriptPath.empty();
        } else if (a == "--watch") {
            watch = value();
        } else if (a == "--every") {
            ok = ParseNumber(value(), o.every) && o.every >= 0 && o.every <= kMaxRunFrames;
        } else if (a == "--hash") {
            o.hash = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--log") {
            o.query.log = true;
        } else if (a == "--online") {
            o.online = value();
        } else if (a == "--store") {
            o.storePath = value();
        } else if (a == "--ads") {
            auto v = ads::ParseAdOutcome(value());
            ok = v.has_value();
            // Dereferenced only after the check; an unknown word leaves the option as it was and
            // ends in the error below.
            if (ok) o.adOutcome = *v;
        } else if (a == "--ad-reports") {
            auto v = ads::ParseReportOrder(value());
            ok = v.has_value();
            if (ok) o.adReports = *v;
        } else if (a == "--sign-in") {
            auto v = services::ParseSignInOutcome(value());
            ok = v.has_value();
            if (ok) o.signInOutcome = *v;
        } else {
            ok = false;
        }
        if (!ok) {
            // After value() has moved i, this names the value and not the option: "--frames abc"
            // reports 'abc'.
            error = "bad argument '" + std::string(argv[i]) + "' (see --help)";
            return ParseOutcome::Error;
        }
    }
    // Drops the selector preset in RunOptions so that the list replaces it. Empty parts are
    // skipped: "a,,b" gives two selectors.
    o.query.selectors.clear();
    std::stringstream ws(watch);
    for (std::string part; std::getline(ws, part, ',');)
        if (!part.empty()) o.query.selectors.push_back(part);
    return ParseOutcome::Run;
}

int Run(const RunOptions& o, std::ostream& out, std::ostream& err) {
    // Compiled before the world is built, so a bad script ends the run without starting or
    // connecting anything.
    InputScript script;
    if (!o.scriptPath.empty()) {
        std::string text, error;
        if (!ReadScript(o.scriptPath, text, error)) {
            err << "arena-headless: " << error << "\n";
            return 1;
        }
        if (!CompileScript(text, script, &error)) {
            err << "arena-headless: " << o.scriptPath << ": " << error << "\n";
            return 1;
        }
    }

    World world(o.seed);
    scenes::SetUpGameWorld(world, {.inMemoryStore = o.storePath.empty(), .storePath = o.storePath});
    scenes::RegisterDemoScene(world);
    // Each system is looked up and may be absent, in which case its option has no effect.
    if (auto* a = world.GetSystem<ads::AdsClient>()) {
        a->SetDefaultOutcome(o.adOutcome);
        a->SetReportOrder(o.adReports);
    }
    if (auto* gs = world.GetSystem<services::GameServices>())
        gs->SetDefaultOutcome(o.signInOutcome);
    std::string scene = o.scene;
    if (scene.empty())
        scene = world.HasScene(scenes::kMainMenuScene) ? scenes::kMainMenuScene : "Demo";
    SessionWatch* watch = nullptr;
    // Online with a scene of its own (the menu): the script finds the way to the room itself.
    const bool ownWay = !o.online.empty() && !o.scene.empty();
    if (!o.online.empty()) {
        std::string error;
        if (!scenes::GoOnline(world, o.online, &error)) {
            err << "arena-headless: " << error << "\n";
            return 1;
        }
        SceneObject& watcher = world.CreateObject("HeadlessSessionWatch");
        // The lobby reaches the arena by changing scenes, and the watch pointer is read until the
        // run ends, so this object must outlive those loads.
        watcher.KeepAcrossLoads();
        watch = &watcher.AddComponent<SessionWatch>();
        if (!ownWay) scene = scenes::kConnectScene;
    }
    if (!world.LoadSceneNow(scene)) {
        err << "arena-headless: no scene named '" << scene << "'\n";
        return 1;
    }

    // Frames paced to the wall clock: always in the lobby, which waits on the network, and in
    // the arena when asked, so that a room's other players see this one at their own pace.
    using Clock = std::chrono::steady_clock;
    Clock::time_point paceFrom = Clock::now();
    std::int64_t paced = 0;
    // Sleeps until a deadline counted from paceFrom and not for a fixed time, so small delays do
    // not add up. At 1/60 the 60th call wakes one second after paceFrom; a frame that is already
    // late does not sleep.
    auto pace = [&] {
        ++paced;
        std::this_thread::sleep_until(
            paceFrom + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(o.dt * static_cast<double>(paced))));
    };
    // Offline there is no watcher, so the null test makes this false for the whole run.
    auto ended = [&]() { return watch && !watch->ended.empty(); };

    // Passed by reference to each snapshot, so the position carries over from one to the next.
    std::size_t logFrom = 0;
    if (watch && !ownWay) {
        // The lobby runs first; the script and the frame count start with the arena.
        const auto lobbyFrames = static_cast<std::int64_t>(std::ceil(kLobbySeconds / o.dt));
        std::int64_t f = 0;
        for (; f < lobbyFrames && world.SceneName() != scenes::kGameOnlineScene && !ended(); ++f) {
            world.Step(o.dt);
            pace();
        }
        // The loop can stop for three reasons. A lost session is tested first, so that it is
        // reported as such and not as a timeout.
        if (ended()) {
            err << "arena-headless: the session with the room service ended: " << watch->ended
                << "\n";
            return 1;
        }
        if (world.SceneName() != scenes::kGameOnlineScene) {
            err << "arena-headless: no room joined after " << kLobbySeconds
                << " s (still in scene '" << world.SceneName() << "')\n";
            return 1;
        }
    }

    auto* input = world.GetSystem<InputSystem>();
    // Both are reset together. With the old start time the first frames would rush to catch up;
    // with the old count the first frame would sleep for as long as the lobby took.
    paceFrom = Clock::now();
    paced = 0;
    // Counts from 1 because script frames do.
    for (std::int64_t f = 1; f <= o.frames; ++f) {
        InputFeed feed;
        script.Fill(world, f, feed);
        // Pushed before the step, so that input scripted for frame f is there when frame f runs.
        if (input && !feed.Empty()) input->Push(feed);
        world.Step(o.dt);
        // The way through the lobby waits on the network as the lobby itself does.
        if (o.realtime || ownWay) pace();
        if (ended()) {
            // The last state is still written when the session ends, ahead of the error and exit
            // code 1.
            out << SnapshotLine(world, o, logFrom) << "\n";
            err << "arena-headless: the session with the room service ended: " << watch->ended
                << "\n";
            return 1;
        }
        // The last frame is left out because the line after the loop covers it: 300 frames with a
        // snapshot every 100 give three lines, at 100, 200 and 300. The test for zero must come
        // first, as it guards the modulo.
        if (o.every > 0 && f % o.every == 0 && f != o.frames)
            out << SnapshotLine(world, o, logFrom) << "\n";
    }
    out << SnapshotLine(world, o, logFrom) << "\n";
    return 0;
}

}  // namespace arena::headless
