// The game in a window: SDL2 and OpenGL ES 3.0. Owns the loop: window events into the
// engine's input, one world frame, drawing, swap. The world is set up exactly as the headless
// runner's, so the same scenes run in both. With --screenshot it draws a number of frames through
// the offscreen video driver and writes the last one as a PNG, which needs no display.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "apps/parse_number.h"
#include "game/arena/stored_profile.h"
#include "platform/ads/ads_client.h"
#include "platform/app/app_services.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mixer.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/physics/bullet_memory.h"
#include "platform/services/game_services.h"
#include "platform/store/store_system.h"
#include "render/ad_overlay.h"
#include "render/app_lifecycle.h"
#include "render/audio_device.h"
#include "render/game_area.h"
#include "render/game_view.h"
#include "render/image_file.h"
#include "render/input_bridge.h"
#include "render/renderer.h"
#include "render/sign_in_dialog.h"
#include "render/window.h"
#include "scenes/demo_scene.h"
#include "scenes/game_world.h"
#include "scenes/lobby/lobby_scenes.h"
#include "scenes/lobby/online_mode.h"
#include "scenes/menu/main_menu.h"

namespace {

using namespace arena;
using apps::ParseNumber;

// Filled by ParseArguments before anything is opened. Later main changes only `scene`, once the
// start scene is settled, and `stats`, which F3 toggles.
struct Options {
    std::string scene;  // empty: MainMenu when it is registered, else Demo
    unsigned long long seed = 1;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    std::string screenshot;
    int frames = -1;  // -1: until closed
    bool stats = false;
    // Shown advertisements wait for the player; these outcomes are for the rest.
    ads::AdOutcome adOutcome = ads::AdOutcome::Completed;
    services::SignInOutcome signIn = services::SignInOutcome::Success;
    int frameCap = 0;         // 0: the profile's setting
    int battery = -1;         // -1: the profile's setting, else 0 or 1
    SafeAreaInsets safeArea;  // pixels a display cut-out hides at each edge
    std::string online;       // HOST:PORT of a room service: play in a room there
};

void PrintHelp() {
    std::puts(
        "arena: the game in a window (SDL2, OpenGL ES 3.0)\n"
        "  --scene NAME        scene to open (default MainMenu, or Demo without it)\n"
        "  --seed N            random seed (default 1)\n"
        "  --windowed          in a window (default)\n"
        "  --fullscreen        full screen at the desktop's size\n"
        "  --size WxH          window size in pixels (default 1280x720)\n"
        "  --screenshot FILE   draw offscreen, no display needed, and write the last frame\n"
        "                      as a PNG\n"
        "  --frames N          frames to run (with --screenshot: default 60)\n"
        "  --ads OUTCOME       advertisements: completed (default: shown, the player closes\n"
        "                      them), closed (the same), not-loaded or failed\n"
        "  --sign-in OUTCOME   sign-ins: a dialogue where the player signs in or cancels\n"
        "                      (default), offline (every sign-in fails) or already-signed-in\n"
        "  --stats             frame figures in the top left corner (F3 toggles them),\n"
        "                      and the run's frame rate and CPU time per frame at the end\n"
        "  --frame-cap 30|60   frames a second at most (default: the profile's setting)\n"
        "  --online HOST:PORT  play in a room of the room service there, through the lobby\n"
        "                      (the application key from ARENA_APP_KEY or the network\n"
        "                      settings, as for the headless runner)\n"
        "  --safe-area L,T,R,B pixels a display cut-out hides at the left, top, right and\n"
        "                      bottom edges: the display keeps clear of them (default: the\n"
        "                      ARENA_SAFE_AREA environment variable, else none)\n"
        "  --battery on|off    battery mode: 30 frames a second, 70% render scale (default:\n"
        "                      the profile's setting)\n"
        "  --help              this text\n"
        "keys: F11 toggles full screen, F3 the figures, Ctrl+Q quits; every other key goes\n"
        "to the game. Without a touch screen the mouse's left button is also a touch.");
}

// "L,T,R,B": four whole numbers of pixels, each from 0 to 1000.
bool ParseInsets(std::string_view text, SafeAreaInsets& out) {
    int v[4];
    for (int i = 0; i < 4; ++i) {
        // Each round reads up to the next comma and cuts that piece off. The fourth takes all that
        // is left, so "1,2,3,4,5" fails on "4,5", which is not a number, and "1,2,3" fails for
        // want of a third comma.
        const std::size_t comma = i < 3 ? text.find(',') : text.size();
        if (comma == std::string_view::npos) return false;
        if (!ParseNumber(text.substr(0, comma), v[i]) || v[i] < 0 || v[i] > 1000) return false;
        text.remove_prefix(i < 3 ? comma + 1 : comma);
    }
    // Written only once all four numbers have passed, so a bad text leaves the earlier insets as
    // they were.
    out = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
           static_cast<float>(v[3])};
    return true;
}

bool ParseSize(std::string_view text, int& w, int& h) {
    // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because
    // "720x2" is not a number. Both sides must lie between 64 and 8192.
    auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    return ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) && w >= 64 &&
           h >= 64 && w <= 8192 && h <= 8192;
}

// 0: run, 1: exit with success (help), 2: bad arguments.
int ParseArguments(int argc, char** argv, Options& o) {
    // Read before the arguments, so --safe-area replaces it. An unset or empty variable is
    // skipped, but a malformed one ends the program even when the option is given as well.
    if (const char* env = std::getenv("ARENA_SAFE_AREA");
        env && *env && !ParseInsets(env, o.safeArea)) {
        std::fprintf(stderr, "arena: ARENA_SAFE_AREA is not L,T,R,B in pixels\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument and moves `i` onto it, so the error message below names the bad
        // value. At the end of the line it returns an empty text and leaves `i` alone; the options
        // that take a value reject that, and the message names the option itself.
        auto value = [&]() -> std::string_view { return i + 1 < argc ? argv[++i] : ""; };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 1;
        } else if (a == "--scene") {
            o.scene = value();
            ok = !o.scene.empty();
        } else if (a == "--seed") {
            ok = ParseNumber(value(), o.seed);
        } else if (a == "--windowed") {
            o.fullscreen = false;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--size") {
            ok = ParseSize(value(), o.width, o.height);
        } else if (a == "--screenshot") {
            o.screenshot = value();
            ok = !o.screenshot.empty();
        } else if (a == "--frames") {
            // Zero and negative counts are refused here, which leaves -1 free to mean that no
            // count was given.
            ok = ParseNumber(value(), o.frames) && o.frames >= 1;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--ads") {
            auto outcome = ads::ParseAdOutcome(value());
            ok = outcome.has_value();
            if (ok) o.adOutcome = *outcome;
        } else if (a == "--sign-in") {
            auto outcome = services::ParseSignInOutcome(value());
            ok = outcome.has_value();
            if (ok) o.signIn = *outcome;
        } else if (a == "--online") {
            o.online = value();
            ok = !o.online.empty();
        } else if (a == "--safe-area") {
            ok = ParseInsets(value(), o.safeArea);
        } else if (a == "--frame-cap") {
            ok = ParseNumber(value(), o.frameCap) && (o.frameCap == 30 || o.frameCap == 60);
        } else if (a == "--battery") {
            std::string_view v = value();
            // Any word but on and off gives -1, which the next line turns into an error.
            o.battery = v == "on" ? 1 : v == "off" ? 0 : -1;
            ok = o.battery >= 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "arena: bad argument '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    // A picture needs a last frame to be taken from, so a screenshot run cannot be endless. Done
    // after the loop, so the two options may come in either order.
    if (!o.screenshot.empty() && o.frames < 0) o.frames = 60;
    return 0;
}

// The pace the player chose: the frame cap, and battery mode, which lowers the cap and draws
// fewer pixels. Read from the profile now and then, so the settings panel takes effect.
struct Pace {
    int cap = 60;
    float renderScale = 1.0f;
};

// Works in layers: built-in defaults, then the profile if the world has a store, then the command
// line. Battery mode is decided last and beats the cap, so --frame-cap 60 with --battery on still
// gives the low cap. --battery off likewise overrules a profile that has it on.
Pace PaceOf(World& world, const Options& o) {
    int cap = game::settings::kFrameCapHigh;
    bool battery = false;
    if (auto* store = store::StoreSystem::Of(world)) {
        cap = game::settings::FrameCap(*store);
        battery = game::settings::BatteryMode(*store);
    }
    if (o.frameCap) cap = o.frameCap;
    if (o.battery >= 0) battery = o.battery == 1;
    if (battery) return {game::settings::kFrameCapLow, 0.7f};
    return {cap, 1.0f};
}

// A running average of the frame time in which each new frame weighs 5%, so the figure on screen
// does not flicker. From 1/60 s, one frame of 0.1 s moves it to about 0.0208 s, that is from 60 to
// 48 fps.
struct FrameClock {
    double smoothed = 1.0 / 60.0;
    void Add(double dt) { smoothed += (dt - smoothed) * 0.05; }
    double Fps() const { return smoothed > 1e-6 ? 1.0 / smoothed : 0.0; }
};

// What the sound card has taken from the mixer: seconds pulled and the one-shots it mixed, so a
// silent machine (a dummy driver, no speakers) still shows that the game's sounds are played.
std::string SoundLine(const audio::Mixer* mixer, const std::string& driver, bool latest) {
    // main passes null when no device was opened or the world has no audio system.
    if (!mixer) return "sound: off (no audio device)";
    audio::MixerStats s = mixer->Stats();
    char line[200];
    std::snprintf(line, sizeof line,
                  "sound: %s   %.1f s pulled   clips: %llu asked, %llu mixed, %llu done, "
                  "%llu dropped",
                  driver.c_str(), mixer->Now(), static_cast<unsigned long long>(s.requested),
                  static_cast<unsigned long long>(s.started),
                  static_cast<unsigned long long>(s.finished),
                  static_cast<unsigned long long>(s.dropped));
    std::string out = line;
    if (latest) {
        std::vector<audio::PlayRecord> record = mixer->Record();
        // The last eight records at most: of 11, those from index 3 to 10. The test comes first
        // because the subtraction is unsigned and would wrap around with fewer than eight.
        std::size_t from = record.size() > 8 ? record.size() - 8 : 0;
        out += "   latest:";
        for (std::size_t i = from; i < record.size(); ++i) out += " " + record[i].name;
    }
    return out;
}

// Draws two lines of text, each on a dark box measured to fit it. The render figures are those of
// the frame before, because the current one is still being drawn when this runs.
void DrawHud(render::Renderer& r, const World& world, const render::RenderStats& lastFrame,
             const FrameClock& clock, bool overview, const std::string& sound) {
    render::Painter& p = r.Paint();
    char line[160];
    std::snprintf(line, sizeof line, "%s   %.0f fps   %d draw calls   %d meshes   %zu objects",
                  world.SceneName().c_str(), clock.Fps(), lastFrame.drawCalls, lastFrame.instances,
                  world.ObjectCount());
    int w = 0, h = 0;
    r.Text().Measure(line, 16, w, h);
    p.FillRect({6, 6, static_cast<float>(w) + 12, static_cast<float>(h) + 8},
               Color(0, 0, 0, 0.35f));
    p.DrawText(line, Vector2{12, 10}, 16, Color::White());
    int sw = 0, sh = 0;
    r.Text().Measure(sound, 14, sw, sh);
    // Puts the second box right under the first: with a text height of 20 the first box spans 6 to
    // 34, y is 36, and the second box starts at y - 2 = 34.
    float y = 16.0f + static_cast<float>(h);
    p.FillRect({6, y - 2, static_cast<float>(sw) + 12, static_cast<float>(sh) + 6},
               Color(0, 0, 0, 0.35f));
    p.DrawText(sound, Vector2{12, y}, 14, Color::White());
    if (overview)
        p.DrawText("no camera in the scene: overview", Vector2{12, y + static_cast<float>(sh) + 4},
                   14, Color(1, 1, 1, 0.8f));
}

}  // namespace

int main(int argc, char** argv) {
    arena::physics::UseBulletBlockPool();  // before anything of Bullet exists
    Options options;
    // Help comes back as 1 but is a success for the shell, so it turns into exit code 0; bad
    // arguments keep their 2.
    if (int rc = ParseArguments(argc, argv, options)) return rc == 1 ? 0 : rc;
    bool offscreen = !options.screenshot.empty();

    render::WindowConfig config;
    config.title = "Arena";
    config.width = options.width;
    config.height = options.height;
    config.fullscreen = options.fullscreen;
    config.offscreen = offscreen;
    // Offscreen there is no display to wait for, so the frames run as fast as they can be drawn.
    config.vsync = !offscreen;
    std::string error;
    std::unique_ptr<render::Window> window = render::Window::Open(config, error);
    if (!window) {
        std::fprintf(stderr, "arena: %s\n(no display? try --screenshot FILE, or arena-headless)\n",
                     error.c_str());
        return 1;
    }
    // Without a display SDL may fall back to drawing nowhere; only say so if it was not asked.
    if (!offscreen && window->DriverName() == "offscreen" && options.frames < 0) {
        // With --frames the run goes ahead even so, since it ends by itself; without it an
        // invisible window would stay open until the process was stopped from outside.
        std::fprintf(stderr,
                     "arena: no display to show a window on (try --screenshot FILE, or "
                     "arena-headless)\n");
        return 1;
    }
    std::unique_ptr<render::Renderer> renderer = render::Renderer::Create(error);
    if (!renderer) {
        std::fprintf(stderr, "arena: renderer: %s\n", error.c_str());
        return 1;
    }
    if (!renderer->Text().IsOpen())
        std::fprintf(stderr, "arena: no font at %s: text is not drawn\n",
                     render::TextCache::DefaultFontPath().c_str());

    // The device comes first, so the mixer knows whether something pulls it. Screenshots are
    // silent and mixed headless, as tests are.
    render::AudioDevice device;
    // An offscreen run does not even try to open the device. A failure is no reason to stop: the
    // game goes on with headless audio.
    bool sound = !offscreen && device.Open(error);
    if (!offscreen && !sound) std::printf("arena: running silent (%s)\n", error.c_str());

    {
        // The world lives in this inner block so that it is gone before the renderer is released
        // at the end of main. It is also destroyed before `device`, so each way out of the block
        // after the mixer is attached first calls Attach(nullptr); otherwise the device would be
        // left with a pointer to a mixer that no longer exists.
        World world(options.seed);
        const render::GameArea firstArea = render::GameArea::For(window->Width(), window->Height());
        // The screen size is that of the game area, not of the window, to agree with the size the
        // input and the renderer are given in the loop.
        scenes::SetUpGameWorld(world, {.headlessAudio = !sound,
                                       .screenWidth = static_cast<float>(firstArea.width),
                                       .screenHeight = static_cast<float>(firstArea.height)});
        scenes::RegisterDemoScene(world);
        // These systems are optional: GetSystem may give null, and the set-up for that system is
        // then skipped.
        if (auto* ads = world.GetSystem<ads::AdsClient>()) {
            ads->SetInteractive(true);
            ads->SetShowSeconds(5.0);
            ads->SetDefaultOutcome(options.adOutcome);
        }
        if (auto* gs = world.GetSystem<services::GameServices>()) {
            gs->SetInteractive(true);
            gs->SetDefaultOutcome(options.signIn);
        }
        auto* app = world.GetSystem<app::AppServices>();
        // Screenshots open nothing on the desktop.
        if (app && !offscreen) app->SetUrlOpener(app::DesktopOpener());
        // Stays null without a sound device, and SoundLine then reports the sound as off.
        audio::Mixer* pulled = nullptr;
        if (sound)
            if (auto* audio = world.GetSystem<audio::AudioSystem>()) pulled = &audio->GetMixer();
        device.Attach(pulled);
        render::AppLifecycle life(world, sound ? &device : nullptr);
        if (!options.online.empty()) {
            if (!scenes::GoOnline(world, options.online, &error)) {
                std::fprintf(stderr, "arena: %s\n", error.c_str());
                device.Attach(nullptr);
                return 2;
            }
            // Replaces whatever --scene asked for: online play starts from the connecting scene.
            options.scene = scenes::kConnectScene;
        }
        if (options.scene.empty())
            options.scene =
                world.HasScene(scenes::kMainMenuScene) ? scenes::kMainMenuScene : "Demo";
        // Loaded before the loop, so a wrong scene name ends the program with a message instead of
        // a window without a scene.
        if (!world.LoadSceneNow(options.scene)) {
            std::fprintf(stderr, "arena: no scene named '%s'\n", options.scene.c_str());
            device.Attach(nullptr);
            return 1;
        }

        render::InputBridge input;
        render::AdOverlay adOverlay;
        render::SignInDialog signInDialog;
        render::GameView view;
        // Kept outside the loop and cleared each frame, so its memory is reused.
        std::vector<render::WindowEvent> events;
        FrameClock clock;
        render::RenderStats lastStats;
        double last = window->Seconds();
        bool running = true;
        bool typing = false;
        Pace pace;
        // The clocks for the closing figures start here, so opening the window and loading the
        // first scene are not counted in them.
        const double startWall = window->Seconds();
        const std::clock_t startCpu = std::clock();
        int drawn = 0;
        for (int frame = 0; running && (options.frames < 0 || frame < options.frames); ++frame) {
            const double frameStart = window->Seconds();
            // The profile is read every 30 frames, about twice a second at 60 fps. Frame 0 is
            // included, so the pace is set before the first frame is drawn.
            if (frame % 30 == 0) {
                pace = PaceOf(world, options);
                renderer->SetRenderScale(pace.renderScale);
            }
            events.clear();
            window->PollEvents(events);
            for (const render::WindowEvent& e : events) {
                using T = render::WindowEventType;
                // Gets the raw window events, before the steps below translate and filter them for
                // the game.
                life.Handle(e);
                // Only clears the flag: the rest of this pass still runs, and the loop ends at its
                // next test.
                if (e.type == T::Quit) running = false;
                if (e.type != T::KeyDown) continue;
                if (e.keyName == "Q" && e.control) running = false;
                if (e.keyName == "F11") window->SetFullscreen(!window->Fullscreen());
                if (e.keyName == "F3") options.stats = !options.stats;
            }
            if (life.Away()) {  // in the background: no frames, the room kept, no count
                life.ServiceWhileAway();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // Cancels the loop's own increment, so time in the background does not use up the
                // frames asked for with --frames.
                --frame;
                continue;
            }
            // Without this the first step after a return would count the time away and jump ahead
            // by the full 0.1 s allowed below.
            if (life.TakeReturned()) last = window->Seconds();  // resumes where it was
            // A window narrower than 16:9 shows the game in a landscape band between bars.
            const render::GameArea area = render::GameArea::For(window->Width(), window->Height());
            // The order counts: positions are first made relative to the game area, then the
            // advertisement, the sign-in dialogue and the game get the events in turn. Drawing
            // runs the other way round, so what is drawn on top is also asked first.
            area.Translate(events);
            adOverlay.Filter(world, events, area.width, area.height);
            signInDialog.Filter(world, events, area.width, area.height);
            input.Feed(world, events, area.width, area.height, window->HasTouchScreen());
            // The step is held between 0 and 0.1 s. After a stall of half a second the game moves
            // on by 0.1 s and simply loses the rest, instead of taking one huge step.
            double now = window->Seconds();
            // Offscreen frames are evenly spaced, so a picture does not depend on the machine.
            double dt = offscreen ? 1.0 / 60.0 : std::clamp(now - last, 0.0, 0.1);
            last = now;
            clock.Add(dt);

            if (auto* in = world.GetSystem<InputSystem>()) in->SetSafeAreaInsets(options.safeArea);
            // Runs after the input is fed and before anything is drawn, so a key press shows its
            // effect in the same frame.
            world.Step(static_cast<float>(dt));
            // Asked after the step, so a request made during this frame counts at once; the frame
            // itself is still drawn.
            if (app && app->QuitRequested()) running = false;
            if (app) {
                // Any lock other than None grabs the cursor; the second argument tells the full
                // lock from a mere confinement.
                app::CursorLock lock = app->GetCursorLock();
                window->SetCursorGrab(lock != app::CursorLock::None,
                                      lock == app::CursorLock::Locked);
            }
            // The window is told only when the wish changes, not every frame.
            if (bool wants = render::InputBridge::WantsText(world); wants != typing) {
                typing = wants;
                window->SetTextInput(typing);
            }

            // The area's place is given in window pixels, with the vertical offset in GL's terms,
            // where y counts up from the bottom. BeginFrame then needs only the area's own size.
            renderer->SetFrameArea(area.x, area.GlY(), area.windowWidth, area.windowHeight);
            renderer->BeginFrame(area.width, area.height);
            // Later calls paint over earlier ones: the scene, the sign-in dialogue, the
            // advertisement, and the figures on top.
            view.Draw(*renderer, world);
            signInDialog.Draw(*renderer, world);
            adOverlay.Draw(*renderer, world);
            if (options.stats)
                DrawHud(*renderer, world, lastStats, clock, view.Stats().overview,
                        SoundLine(pulled, device.DriverName(), false));
            renderer->EndFrame();
            // Taken after EndFrame, when the frame's counts are complete, for the figures shown in
            // the next frame.
            lastStats = renderer->Stats();

            // Frames count from 0, so with --frames 60 the last one is number 59.
            bool lastFrame = options.frames > 0 && frame + 1 == options.frames;
            // The pixels are read before the swap, because GL does not promise what the back
            // buffer holds after it.
            if (offscreen && lastFrame) {
                if (!render::WritePng(options.screenshot, renderer->PictureWidth(),
                                      renderer->PictureHeight(), renderer->ReadPixels(), error)) {
                    std::fprintf(stderr, "arena: %s\n", error.c_str());
                    device.Attach(nullptr);
                    return 1;
                }
                const render::RenderStats& s = renderer->Stats();
                std::printf(
                    "arena: wrote %s (%dx%d, scene %s, %d frames, %d draw calls, %d meshes)\n",
                    options.screenshot.c_str(), renderer->PictureWidth(), renderer->PictureHeight(),
                    world.SceneName().c_str(), options.frames, s.drawCalls, s.instances);
            }
            window->SwapBuffers();
            ++drawn;
            // Out of focus the game and its room run on (input is paused), at a slower pace.
            if (!offscreen && !window->Focused())
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (!offscreen) {  // the cap: wait out the rest of the frame's time
                // Counted from the start of the frame, so the work already done is part of the
                // wait: at a cap of 60 a frame that took 10 ms waits about 6.7 ms more. A frame
                // that is already late does not wait.
                const double until = frameStart + 1.0 / pace.cap;
                // Sleeps in pieces of at most 2 ms and looks at the clock after each, since a
                // sleep may last longer than asked. The last half millisecond is not waited for,
                // which leaves room for that lateness.
                for (double t = window->Seconds(); t < until - 0.0005; t = window->Seconds())
                    std::this_thread::sleep_for(std::chrono::microseconds(
                        static_cast<long>(std::min(until - t, 0.002) * 1e6)));
            }
        }
        // Without a drawn frame there is nothing to divide by, for example when the window is
        // closed during the first pass in the background.
        if (options.stats && drawn > 0) {
            const double wall = window->Seconds() - startWall;
            // std::clock adds up the time of all the process's threads, so the share of a core can
            // pass 100%. 600 frames in 10 s with 3 s of CPU time print as 5.00 ms a frame and 30%
            // of a core.
            const double cpu = static_cast<double>(std::clock() - startCpu) / CLOCKS_PER_SEC;
            std::printf(
                "arena: %d frames in %.1f s: %.1f fps (cap %d, render scale %.2f), process CPU "
                "%.2f ms a frame, %.0f%% of a core\n",
                drawn, wall, drawn / std::max(wall, 1e-9), pace.cap, pace.renderScale,
                cpu * 1000.0 / drawn, 100.0 * cpu / std::max(wall, 1e-9));
        }
        // Detached while the world and its mixer still exist; the closing sound line below reads
        // the mixer, so it too must come before the end of this block.
        device.Attach(nullptr);
        if (!offscreen && options.stats)
            std::printf("arena: %s\n", SoundLine(pulled, device.DriverName(), true).c_str());
    }
    // Released while the window is still open, because freeing GL objects needs the window's
    // context.
    renderer.reset();
    return 0;
}
