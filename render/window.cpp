/*
 * Opens an SDL window with an OpenGL ES context and turns SDL's events into the engine's own
 * WindowEvent values. Open is the way in: it sets hints and GL attributes before the calls that
 * read them, and hands back a Window once every required step has worked. PollEvents drains the
 * queue and also keeps the stored focus and drawable size up to date. Pointer and finger positions
 * are scaled by that stored size, so they share one pixel space with Width and Height.
 */
#include "render/window.h"

#include <SDL.h>

#include "render/gles.h"

namespace arena::render {
namespace {

// By scancode, so the keys keep their place on other keyboard layouts (WASD stays WASD).
Key KeyOf(SDL_Scancode s) {
    // SDL's letter scancodes are consecutive, and this relies on Key listing its letters in the
    // same order: D lies 3 after A, so it becomes Key::A + 3.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    // SDL places 0 after 9, so the run covers 1 to 9 and 0 has its own case below.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_0:
            return Key::Alpha0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_KP_ENTER:
            return Key::KeypadEnter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;  // a phone's back button
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        default:
            // A key without an entry is still reported by PollEvents, with its key and keyName set
            // and inputKey None.
            return Key::None;
    }
}

// Rules out the two indirect kinds instead of asking for the direct one, so a device whose type
// SDL cannot tell still counts. HasTouchScreen is stricter and accepts direct devices alone.
bool ScreenTouch(SDL_TouchID device) {
    SDL_TouchDeviceType type = SDL_GetTouchDeviceType(device);
    return type != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE && type != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}

}  // namespace

// Owns the SDL handles and remembers the last state applied, so the setters can skip calls that
// would change nothing.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool offscreen = false;
    // Starts true, so a focus gain before any loss is not reported.
    bool focused = true;
    bool fullscreen = false;
    bool grabbed = false;
    bool cursorHidden = false;
    int width = 0;
    int height = 0;

    // Also cleans up after an Open that failed halfway, hence the null checks. The context goes
    // before its window, and the subsystems last. An Impl may exist only after SDL_InitSubSystem
    // has succeeded, since this gives back that one reference.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // The drawable size can exceed the window size on high-density screens, so it is asked for
    // separately.
    void RefreshSize() { SDL_GL_GetDrawableSize(window, &width, &height); }

    // Window coordinates to drawable pixels, which differ on high-density screens.
    void ToPixels(int wx, int wy, float& x, float& y) const {
        // In a 1280-wide window with a 2560-wide drawable, a click at 100 becomes 100 * 2560 /
        // 1280 = 200. The fallback of 1 keeps the division defined if SDL reports a zero size.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        x = static_cast<float>(wx) * static_cast<float>(width) /
            static_cast<float>(ww > 0 ? ww : 1);
        y = static_cast<float>(wy) * static_cast<float>(height) /
            static_cast<float>(wh > 0 ? wh : 1);
    }
};

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string& error) {
    // SDL picks its video driver during initialisation, so the hint has to come first. Override
    // priority makes it win over a driver named in the environment.
    if (config.offscreen)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Touches stay touches and the mouse stays the mouse; the input bridge decides.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("video: ") + SDL_GetError();
        return nullptr;
    }
    // From here on each early return destroys the Impl, which undoes whatever has been set up so
    // far.
    auto impl = std::make_unique<Impl>();
    impl->offscreen = config.offscreen;
    // These attributes must be set before SDL_CreateWindow, which chooses the window's pixel
    // format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen && !config.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A zero or negative width or height falls back to its default on its own, so 0 by 600 opens
    // as 1280 by 600.
    int w = config.width > 0 ? config.width : 1280;
    int h = config.height > 0 ? config.height : 720;
    impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) {
        error = std::string("window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // Applies to the current context, so it follows SDL_GL_MakeCurrent. Offscreen there is no
    // display to wait for. The result is ignored: a driver that refuses vsync does not stop the
    // window from opening.
    SDL_GL_SetSwapInterval(config.vsync && !config.offscreen ? 1 : 0);
    // Typing is switched on only while an input field has the focus (a phone shows its
    // keyboard for it).
    SDL_StopTextInput();
    impl->fullscreen = config.fullscreen && !config.offscreen;
    // The window may not have the size asked for, in fullscreen for example, so the real one is
    // read before anyone calls Width or Height.
    impl->RefreshSize();
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

// Appends to `out` without clearing it. Inside the switch, `break` leads to the push at the end of
// the loop, while `continue` drops the event and takes the next.
void Window::PollEvents(std::vector<WindowEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        WindowEvent ev;
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                ev.type = WindowEventType::Quit;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                ev.type = WindowEventType::Background;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                ev.type = WindowEventType::Foreground;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Refreshed before the event is passed on, so finger events later in the same
                    // queue are scaled by the new size.
                    impl_->RefreshSize();
                    ev.type = WindowEventType::Resized;
                    ev.width = impl_->width;
                    ev.height = impl_->height;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                           e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // Minimising can bring both a minimised and a focus-lost event. The flag lets
                    // the first through, so FocusLost and FocusGained strictly alternate.
                    if (!impl_->focused) continue;
                    impl_->focused = false;
                    ev.type = WindowEventType::FocusLost;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    if (impl_->focused) continue;
                    impl_->focused = true;
                    ev.type = WindowEventType::FocusGained;
                } else {
                    continue;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.repeat) continue;
                ev.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
                // The symbol follows the keyboard layout, while inputKey follows the position. On
                // a French layout the key right of Tab gives 'a' here but Key::Q below.
                ev.key = e.key.keysym.sym;
                ev.keyName = SDL_GetKeyName(e.key.keysym.sym);
                ev.inputKey = KeyOf(e.key.keysym.scancode);
                ev.control = (e.key.keysym.mod & KMOD_CTRL) != 0;
                break;
            case SDL_TEXTINPUT:
                ev.type = WindowEventType::TextInput;
                ev.text = e.text.text;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Drops mouse events that SDL makes up from touches, in case they arrive despite
                // the hint set in Open. Otherwise one tap would be reported as both a touch and a
                // click.
                if (e.button.which == SDL_TOUCH_MOUSEID) continue;
                ev.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::MouseDown
                                                        : WindowEventType::MouseUp;
                ev.button = e.button.button;
                impl_->ToPixels(e.button.x, e.button.y, ev.x, ev.y);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
                ev.type = WindowEventType::MouseMove;
                impl_->ToPixels(e.motion.x, e.motion.y, ev.x, ev.y);
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which == SDL_TOUCH_MOUSEID) continue;
                ev.type = WindowEventType::MouseWheel;
                // The precise value can be a fraction of a step, as smooth-scrolling devices send.
                ev.y = e.wheel.preciseY;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                // A touchpad's fingers lie on the pad, not on the window, and already move
                // the pointer; only a screen's (or an unknown device's) fingers are touches.
                if (!ScreenTouch(e.tfinger.touchId)) continue;
                ev.type = e.type == SDL_FINGERDOWN ? WindowEventType::TouchDown
                          : e.type == SDL_FINGERUP ? WindowEventType::TouchUp
                                                   : WindowEventType::TouchMove;
                // The id stays the same while a finger is down, which ties its down, move and up
                // events together.
                ev.finger = static_cast<std::int64_t>(e.tfinger.fingerId);
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // the drawable size directly, without ToPixels: 0.5 on a 1280-wide drawable is
                // 640.
                ev.x = e.tfinger.x * static_cast<float>(impl_->width);
                ev.y = e.tfinger.y * static_cast<float>(impl_->height);
                break;
            default:
                continue;
        }
        out.push_back(std::move(ev));
    }
}

// With vsync on, this may block until the display is ready for the next frame.
void Window::SwapBuffers() {
    SDL_GL_SwapWindow(impl_->window);
}
int Window::Width() const {
    return impl_->width;
}
int Window::Height() const {
    return impl_->height;
}
bool Window::Focused() const {
    return impl_->focused;
}
bool Window::Offscreen() const {
    return impl_->offscreen;
}
bool Window::HasTouchScreen() const {
    // Asks SDL on each call instead of remembering the answer, so a change in its device list is
    // noticed.
    for (int i = 0, n = SDL_GetNumTouchDevices(); i < n; ++i)
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
    return false;
}
bool Window::Fullscreen() const {
    return impl_->fullscreen;
}

void Window::SetFullscreen(bool fullscreen) {
    if (impl_->offscreen || fullscreen == impl_->fullscreen) return;
    // The flag changes only if SDL accepts the switch, so after a failure Fullscreen still tells
    // the truth and a later call tries again.
    if (SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        impl_->fullscreen = fullscreen;
    // Lets Width and Height follow at once, without waiting for the next PollEvents.
    impl_->RefreshSize();
}

void Window::SetTextInput(bool on) {
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void Window::SetCursorGrab(bool grab, bool hidden) {
    if (impl_->offscreen) return;
    // Grab and visibility are compared separately, so either can change without touching the
    // other. Callers can therefore repeat the same request every frame at little cost.
    if (grab != impl_->grabbed) {
        SDL_SetWindowGrab(impl_->window, grab ? SDL_TRUE : SDL_FALSE);
        impl_->grabbed = grab;
    }
    if (hidden != impl_->cursorHidden) {
        SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
        impl_->cursorHidden = hidden;
    }
}

double Window::Seconds() const {
    // The counter's starting point is unspecified, so only the difference between two readings
    // means anything.
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

std::string Window::DriverName() const {
    const char* name = SDL_GetCurrentVideoDriver();
    // SDL returns null when no video driver is running, and a std::string must not be built from
    // null.
    return name ? name : "";
}

std::string Window::GlVersion() const {
    // Needs the context current on the calling thread. Without one glGetString gives null, which
    // becomes "?" for the version and leaves out the renderer in brackets.
    const GLubyte* v = glGetString(GL_VERSION);
    const GLubyte* r = glGetString(GL_RENDERER);
    std::string out = v ? reinterpret_cast<const char*>(v) : "?";
    if (r) out += std::string(" (") + reinterpret_cast<const char*>(r) + ")";
    return out;
}

}  // namespace arena::render
