// The app sent to the background and brought back, as a phone does: SDL's lifecycle events
// pushed into the offscreen window's queue, read by Window::PollEvents and handled by
// AppLifecycle on a world with its profile in a real file and a real (dummy) sound device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/arena/stored_profile.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"
#include "render/app_lifecycle.h"
#include "render/audio_device.h"
#include "render/offscreen.h"
#include "render/window.h"
#include "scenes/game_world.h"
#include "tests/render/offscreen_surface.h"

namespace arena::render {
namespace {

namespace fs = std::filesystem;

// Pushes one event holding nothing but its type, then drains the window's whole queue. Whatever
// was already waiting comes back too, so a caller expecting exactly one event needs an empty queue
// beforehand.
std::vector<WindowEvent> Push(Window& window, SDL_EventType type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
    std::vector<WindowEvent> out;
    window.PollEvents(out);
    return out;
}

TEST(AppLifecycleTest, AwayTheProfileIsWholeOnDiskAndSilentBackItResumes) {
    // The final 0 keeps a driver already set in the environment. SDL reads the variable when its
    // video starts, so it is set before the surface is asked for.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    Offscreen* surface = test::SharedOffscreen(960, 540, error);
    if (!surface) GTEST_SKIP() << "no GL ES 3.0 context here: " << error;
    Window& window = surface->GetWindow();
    std::vector<WindowEvent> stale;
    // The surface is shared between tests; events left in its queue would break the exact counts
    // below.
    window.PollEvents(stale);

    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() /
                         ("arena-lifecycle-" + std::to_string(static_cast<long>(getpid())));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path profile = dir / "profile.sqlite";
    {
        World world;
        scenes::SetUpGameWorld(world, {.storePath = profile.string()});
        store::KeyValueStore& store = world.GetSystem<store::StoreSystem>()->Store();
        game::profile::SetKoin(store, 120);
        const fs::path wal = profile.string() + "-wal";
        ASSERT_TRUE(fs::exists(wal));
        // Without bytes in the log here, the zero length checked after going away would prove
        // nothing.
        ASSERT_GT(fs::file_size(wal), 0u) << "the write sits in the log until a checkpoint";

        AudioDevice device;
        const bool sound = device.Open(error);
        // With no sound device the lifecycle gets null, and the pause checks are skipped while the
        // profile checks still run.
        AppLifecycle life(world, sound ? &device : nullptr);

        std::vector<WindowEvent> away = Push(window, SDL_APP_WILLENTERBACKGROUND);
        ASSERT_EQ(away.size(), 1u);
        EXPECT_EQ(away[0].type, WindowEventType::Background);
        life.Handle(away[0]);
        EXPECT_TRUE(life.Away());
        // SQLite can copy the log's pages and still leave the log file at its old length; zero
        // bytes means it was truncated as well.
        EXPECT_EQ(fs::file_size(wal), 0u) << "folded into the database file";
        // The database file alone holds the coins: what is left if the phone ends the app.
        fs::copy_file(profile, dir / "alone.sqlite");
        {
            // The copy has no log beside it under its new name, so the 120 can only come from the
            // main file.
            store::KeyValueStore alone = store::KeyValueStore::Open(dir / "alone.sqlite");
            EXPECT_EQ(game::profile::Koin(alone), 120);
        }
        if (sound) {
            EXPECT_TRUE(device.Paused());
        }
        life.Handle(away[0]);  // a second report changes nothing
        EXPECT_TRUE(life.Away());
        // Going away, even reported twice, must not count as a return.
        EXPECT_FALSE(life.TakeReturned());

        std::vector<WindowEvent> back = Push(window, SDL_APP_DIDENTERFOREGROUND);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].type, WindowEventType::Foreground);
        life.Handle(back[0]);
        EXPECT_FALSE(life.Away());
        if (sound) {
            EXPECT_FALSE(device.Paused());
        }
        // Reading the flag clears it, so the order of these two calls matters.
        EXPECT_TRUE(life.TakeReturned());
        EXPECT_FALSE(life.TakeReturned()) << "once per return";
        EXPECT_EQ(game::profile::Koin(store), 120);
    }
    // Comes after the inner block so that the world using this folder is destroyed first.
    fs::remove_all(dir);
}

// Checks just the translation of the event: no loop runs, and neither a world nor an AppLifecycle
// is needed.
TEST(AppLifecycleTest, TheTerminatingReportEndsTheLoopLikeAQuit) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    Offscreen* surface = test::SharedOffscreen(960, 540, error);
    if (!surface) GTEST_SKIP() << "no GL ES 3.0 context here: " << error;
    std::vector<WindowEvent> out = Push(surface->GetWindow(), SDL_APP_TERMINATING);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowEventType::Quit);
}

}  // namespace
}  // namespace arena::render
