// The phone's entry point. SDL's Java side loads libmain.so and calls SDL_main; the window app's
// main() is compiled into the same library under another name and runs unchanged. On Android the
// profile goes to the app's private files folder and the font comes from the package's assets.
#include <SDL.h>
#include <SDL_main.h>

#include <cstdlib>
#include <string>

int ArenaWindowMain(int argc, char** argv);

int SDL_main(int argc, char* argv[]) {
#if defined(__ANDROID__)
    if (const char* files = SDL_AndroidGetInternalStoragePath(); files && *files) {
        const std::string profile = std::string(files) + "/profile.sqlite";
        setenv("ARENA_PROFILE_PATH", profile.c_str(), 0);
    }
    // SDL_RWFromFile reads a relative path from the package's assets.
    setenv("ARENA_FONT", "DejaVuSans.ttf", 0);
    // SDL would block this thread while the app is paused (as it is behind a full-screen
    // advertisement): the loop keeps running instead, servicing the room and drawing nothing.
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
#endif
    return ArenaWindowMain(argc, argv);
}
