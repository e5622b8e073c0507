// The headless runner: runs a registered scene for a number of frames at a fixed frame time
// and prints what happened, with no window or sound.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "apps/headless/demo_scene.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace {

void PrintHelp() {
    std::puts(
        "arena-headless: run a scene without a window\n"
        "  --scene NAME     scene to run (default Demo)\n"
        "  --frames N       frames to run (default 300)\n"
        "  --dt SECONDS     frame time (default 1/60)\n"
        "  --seed N         random seed (default 1)\n"
        "  --help           this text");
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene = "Demo";
    int frames = 300;
    float dt = 1.0f / 60.0f;
    unsigned long long seed = 1;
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
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "arena-headless: bad argument '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }

    arena::World world(seed);
    world.AddSystem<arena::tween::TweenSystem>();
    arena::RegisterDemoScene(world);
    if (!world.LoadSceneNow(scene)) {
        std::fprintf(stderr, "arena-headless: no scene named '%s'\n", scene.c_str());
        return 1;
    }
    world.RunFrames(frames, dt);

    std::printf("scene %s: %d frames, %.2f s of game time, %zu objects\n", scene.c_str(), frames,
                world.GetTime().time, world.ObjectCount());
    for (const auto& line : world.GetLog().Lines()) std::printf("  %s\n", line.text.c_str());
    return 0;
}
