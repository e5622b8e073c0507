// The headless runner: runs any registered scene for a number of frames at a fixed frame time,
// with a seed, single-player or against a room service, driven by an input script, and prints
// JSON snapshots of the objects it is asked for.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "apps/headless/input_timeline.h"
#include "apps/headless/online_mode.h"
#include "apps/headless/snapshot.h"
#include "apps/parse_number.h"
#include "platform/ads/ads_client.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/net/engine/network_system.h"
#include "platform/services/game_services.h"
#include "scenes/demo_scene.h"
#include "scenes/game_world.h"
#include "scenes/lobby/lobby_scenes.h"

namespace {

using arena::apps::ParseNumber;

void PrintHelp() {
    std::puts(
        "arena-headless: run a scene without a window and print JSON snapshots\n"
        "  --scene NAME        scene to run (default GameOnline, or Demo without it)\n"
        "  --frames N          frames to run (default 300)\n"
        "  --dt SECONDS        frame time (default 1/60)\n"
        "  --seed N            random seed (default 1)\n"
        "  --script FILE       input script (see README: joystick, tap, hold, drag, key)\n"
        "  --watch LIST        objects to show, comma separated: names, tag:T, type:C, *\n"
        "                      (default tag:Player)\n"
        "  --every N           a snapshot every N frames as well as at the end\n"
        "  --log               include the debug log in the snapshots\n"
        "  --online HOST:PORT  play in a room of the room service there (connects through\n"
        "                      the lobby); the application key comes from ARENA_APP_KEY\n"
        "  --store PATH        keep the profile in this file (default: in memory)\n"
        "  --ads OUTCOME       what every advertisement does: completed (default), closed,\n"
        "                      not-loaded or failed\n"
        "  --sign-in OUTCOME   what every sign-in does: success (default), cancelled, offline\n"
        "  --help              this text");
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene;
    int frames = 300;
    float dt = 1.0f / 60.0f;
    unsigned long long seed = 1;
    std::string scriptPath, online, storePath;
    int every = 0;
    arena::ads::AdOutcome adOutcome = arena::ads::AdOutcome::Completed;
    arena::services::SignInOutcome signInOutcome = arena::services::SignInOutcome::Success;
    arena::headless::SnapshotQuery query;
    std::string watch = "tag:Player";
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> std::string_view { return i + 1 < argc ? argv[++i] : ""; };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else if (a == "--scene") {
            scene = value();
        } else if (a == "--frames") {
            ok = ParseNumber(value(), frames) && frames >= 0;
        } else if (a == "--dt") {
            ok = ParseNumber(value(), dt) && dt > 0.0f;
        } else if (a == "--seed") {
            ok = ParseNumber(value(), seed);
        } else if (a == "--script") {
            scriptPath = value();
        } else if (a == "--watch") {
            watch = value();
        } else if (a == "--every") {
            ok = ParseNumber(value(), every) && every >= 0;
        } else if (a == "--log") {
            query.log = true;
        } else if (a == "--online") {
            online = value();
        } else if (a == "--store") {
            storePath = value();
        } else if (a == "--ads") {
            auto o = arena::ads::ParseAdOutcome(value());
            ok = o.has_value();
            if (ok) adOutcome = *o;
        } else if (a == "--sign-in") {
            auto o = arena::services::ParseSignInOutcome(value());
            ok = o.has_value();
            if (ok) signInOutcome = *o;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "arena-headless: bad argument '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    std::stringstream ws(watch);
    for (std::string part; std::getline(ws, part, ',');)
        if (!part.empty()) query.selectors.push_back(part);

    arena::headless::InputTimeline timeline;
    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath);
        if (!in) {
            std::fprintf(stderr, "arena-headless: cannot read %s\n", scriptPath.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!timeline.Parse(text.str(), &error)) {
            std::fprintf(stderr, "arena-headless: %s: %s\n", scriptPath.c_str(), error.c_str());
            return 1;
        }
    }

    arena::World world(seed);
    arena::scenes::SetUpGameWorld(world,
                                  {.inMemoryStore = storePath.empty(), .storePath = storePath});
    arena::scenes::RegisterDemoScene(world);
    if (auto* ads = world.GetSystem<arena::ads::AdsClient>()) ads->SetDefaultOutcome(adOutcome);
    if (auto* gs = world.GetSystem<arena::services::GameServices>())
        gs->SetDefaultOutcome(signInOutcome);
    if (scene.empty()) scene = world.HasScene("GameOnline") ? "GameOnline" : "Demo";
    if (!online.empty()) {
        std::string error;
        if (!arena::headless::GoOnline(world, online, &error)) {
            std::fprintf(stderr, "arena-headless: %s\n", error.c_str());
            return 1;
        }
        scene = arena::scenes::kConnectScene;
    }
    if (!world.LoadSceneNow(scene)) {
        std::fprintf(stderr, "arena-headless: no scene named '%s'\n", scene.c_str());
        return 1;
    }

    auto* input = world.GetSystem<arena::InputSystem>();
    std::size_t logFrom = 0;
    for (int f = 1; f <= frames; ++f) {
        arena::InputFeed feed;
        timeline.Feed(world, f, feed);
        if (input && !feed.Empty()) input->Push(feed);
        world.Step(dt);
        if (every > 0 && f % every == 0 && f != frames)
            std::puts(arena::headless::Snapshot(world, query, logFrom).c_str());
    }
    std::puts(arena::headless::Snapshot(world, query, logFrom).c_str());
    return 0;
}
