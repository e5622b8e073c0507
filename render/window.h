#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/key.h"

namespace arena::render {

struct WindowConfig {
    std::string title = "Arena";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;  // desktop-sized, borderless
    bool resizable = true;
    bool vsync = true;
    // The offscreen video driver: no display, nothing shown; for screenshots, tests and CI.
    bool offscreen = false;
};

enum class WindowEventType : std::uint8_t {
    Quit,
    Resized,  // width, height: the new drawable size in pixels
    FocusLost,
    FocusGained,
    KeyDown,  // key, keyName; repeats are not reported
    KeyUp,
    TextInput,  // text: UTF-8 typed
    MouseDown,  // x, y, button (1 left, 2 middle, 3 right)
    MouseUp,
    MouseMove,
    MouseWheel,  // y: steps, positive away from the user
    TouchDown,   // finger, x, y
    TouchMove,
    TouchUp,
    // The phone sends the app to the background (SDL_APP_WILLENTERBACKGROUND) and brings it
    // back (SDL_APP_DIDENTERFOREGROUND): see AppLifecycle.
    Background,
    Foreground,
};

// What the window reports, in drawable pixels with the origin at the top left.
struct WindowEvent {
    WindowEventType type = WindowEventType::Quit;
    float x = 0.0f;
    float y = 0.0f;
    int button = 0;
    std::int64_t finger = 0;
    // Printable keys are their lower-case character ('a', '1', ' '); others use keyName.
    int key = 0;
    std::string keyName;       // "Space", "Escape", "Left", "A", "Return", ...
    Key inputKey = Key::None;  // the engine's key, by position on the keyboard
    bool control = false;      // a Ctrl key was held with this key
    std::string text;
    int width = 0;
    int height = 0;
};

// An SDL2 window with an OpenGL ES 3.0 context current on the calling thread.
class Window {
public:
    // Null, with the reason in `error`, when no window or context can be made.
    static std::unique_ptr<Window> Open(const WindowConfig& config, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Appends the events that arrived since the last call.
    void PollEvents(std::vector<WindowEvent>& out);
    void SwapBuffers();

    int Width() const;  // drawable pixels
    int Height() const;
    bool Focused() const;
    bool Offscreen() const;
    bool HasTouchScreen() const;  // a touch screen, not a touchpad
    void SetFullscreen(bool fullscreen);
    bool Fullscreen() const;
    // Text typing for input fields (shows the on-screen keyboard where there is one).
    void SetTextInput(bool on);
    // Keeps the pointer inside the window (grab) and hides it; changes only what differs.
    void SetCursorGrab(bool grab, bool hidden);
    // A monotonic clock in seconds.
    double Seconds() const;
    // "offscreen", "x11", "wayland", "android", ...
    std::string DriverName() const;
    std::string GlVersion() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::render
