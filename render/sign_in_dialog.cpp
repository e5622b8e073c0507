/*
 * Shows a modal question while the game services have a dialogue open, and passes the answer back
 * to them. Filter handles input and Draw paints; neither stores a layout. Both work out the
 * rectangles from the surface size, so Filter must be given the size the renderer draws at, or
 * presses will miss the visible buttons.
 */
#include "render/sign_in_dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/services/game_services.h"
#include "render/renderer.h"

namespace arena::render {

namespace {
// On 1280 x 720 both limits apply, giving 640 x 360 at (320, 180).
Rect Panel(int width, int height) {
    float w = static_cast<float>(width), h = static_cast<float>(height);
    float pw = std::min(w * 0.8f, 640.0f), ph = std::min(h * 0.7f, 360.0f);
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}
// Index 0 is the left button and 1 the right, with equal gaps around them. In a panel 640 wide at
// x = 320 the buttons are 243.2 wide with gaps of 51.2, so they start at 371.2 and 665.6.
Rect Button(int width, int height, int index) {
    Rect p = Panel(width, height);
    float bw = p.width * 0.38f, bh = p.height * 0.2f;
    float gap = (p.width - 2 * bw) / 3;
    return {p.x + gap + static_cast<float>(index) * (bw + gap),
            p.y + p.height - bh - p.height * 0.1f, bw, bh};
}
int Px(float size) {
    return static_cast<int>(std::lround(size));
}
}  // namespace

Rect SignInDialog::SignInButton(int width, int height) {
    return Button(width, height, 1);
}

Rect SignInDialog::CancelButton(int width, int height) {
    return Button(width, height, 0);
}

void SignInDialog::Filter(World& world, std::vector<WindowEvent>& events, int width, int height) {
    auto* services = world.GetSystem<services::GameServices>();
    // Runs even with no dialogue open, so that modal_ learns of closing as well as opening. A
    // world without the services counts as closed.
    ModalInput::Taken taken = modal_.Filter(services && services->DialogueOpen(), events);
    if (!modal_.Covering()) return;
    for (Vector2 p : taken.presses) {
        if (Contains(SignInButton(width, height), p)) {
            services->AnswerDialogue(true);
            // Leaving at the first hit gives one answer per call, even if more presses or Escape
            // arrived with it.
            return;
        }
        if (Contains(CancelButton(width, height), p)) {
            services->AnswerDialogue(false);
            return;
        }
    }
    if (taken.escape) services->AnswerDialogue(false);
}

void SignInDialog::Draw(Renderer& renderer, const World& world) const {
    auto* services = world.GetSystem<services::GameServices>();
    if (!services || !services->DialogueOpen()) return;
    int width = renderer.Width(), height = renderer.Height();
    Painter& p = renderer.Paint();
    // Returns the painter to screen pixels in case a world canvas was used last.
    p.BeginScreen(width, height);
    p.FillRect({0, 0, static_cast<float>(width), static_cast<float>(height)},
               Color(0.0f, 0.0f, 0.0f, 0.6f));
    Rect panel = Panel(width, height);
    p.FillRect(panel, Color::Hex(0xF4F5F7));
    // Offsets and text sizes are written for a panel 360 high. On a surface 400 high the panel is
    // 280, so the title's 32 becomes 25 pixels.
    float unit = panel.height / 360.0f;
    p.DrawText("Sign in to game services", {panel.x, panel.y + 30 * unit, panel.width, 50 * unit},
               Px(32 * unit), Color::Hex(0x1B1E28), Align::Center, Align::Center);
    p.DrawText("Account: " + services->AccountName(),
               {panel.x, panel.y + 100 * unit, panel.width, 40 * unit}, Px(24 * unit),
               Color::Hex(0x4A5060), Align::Center, Align::Center);
    Rect cancel = CancelButton(width, height), signIn = SignInButton(width, height);
    p.FillRect(cancel, Color::Hex(0xC9CDD6));
    p.DrawText("Cancel", cancel, Px(24 * unit), Color::Hex(0x1B1E28), Align::Center, Align::Center);
    p.FillRect(signIn, Color::Hex(0x2B8A3E));
    p.DrawText("Sign in", signIn, Px(24 * unit), Color::White(), Align::Center, Align::Center);
    p.Flush();
}

}  // namespace arena::render
