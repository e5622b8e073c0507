/*
 * Filters the event list in place while an overlay is up, and wraps that time in a made-up focus
 * loss and focus gain for the game. It must run every frame, overlay or not, because it follows
 * the window's real focus from the events and acts on changes of `up`.
 */
#include "render/modal_input.h"

namespace arena::render {

ModalInput::Taken ModalInput::Filter(bool up, std::vector<WindowEvent>& events) {
    using T = WindowEventType;
    // Must come before the removal below, which drops FocusGained events.
    for (const WindowEvent& e : events) {
        if (e.type == T::FocusLost) windowFocused_ = false;
        if (e.type == T::FocusGained) windowFocused_ = true;
    }
    Taken taken;
    if (!up) {
        if (covering_) {
            covering_ = false;
            if (windowFocused_) {
                WindowEvent back;
                back.type = T::FocusGained;
                // Goes in front so the game has focus again before it sees this batch's other
                // events.
                events.insert(events.begin(), back);
            }
        }
        return taken;
    }
    for (const WindowEvent& e : events) {
        if ((e.type == T::MouseDown && e.button == 1) || e.type == T::TouchDown)
            taken.presses.push_back({e.x, e.y});
        if (e.type == T::KeyDown && e.keyName == "Escape") taken.escape = true;
    }
    // A focus that comes back waits for the overlay to go.
    std::erase_if(events, [](const WindowEvent& e) {
        return e.type != T::Quit && e.type != T::Resized && e.type != T::FocusLost;
    });
    // Sent once, on the first covered frame.
    if (!covering_) {
        covering_ = true;
        WindowEvent away;
        away.type = T::FocusLost;
        events.insert(events.begin(), away);
    }
    return taken;
}

}  // namespace arena::render
