/*
 * Paints a full-screen advertisement card with a countdown and a close box, and closes the
 * advertisement on a press in that box or an escape reported by the modal filter. Input and
 * drawing both take the box from CloseButton, so they agree as long as both are given the same
 * width and height.
 */
#include "render/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/ads_client.h"
#include "platform/core/world.h"
#include "render/renderer.h"

namespace arena::render {

Rect AdOverlay::CloseButton(int width, int height) {
    // A tenth of the shorter side, but at least 48 pixels: 1280 by 720 gives a side of 72, a
    // margin of 21.6 and x 1186.4.
    float side = std::max(48.0f, static_cast<float>(std::min(width, height)) * 0.1f);
    float margin = side * 0.3f;
    return {static_cast<float>(width) - side - margin, margin, side, side};
}

void AdOverlay::Filter(World& world, std::vector<WindowEvent>& events, int width, int height) {
    auto* ads = world.GetSystem<ads::AdsClient>();
    // Runs on every call, also when nothing is showing, so the modal filter is told of both
    // states.
    ModalInput::Taken taken = modal_.Filter(ads && ads->Showing(), events);
    Rect close = CloseButton(width, height);
    bool closing = taken.escape;
    for (Vector2 p : taken.presses) closing = closing || Contains(close, p);
    if (closing) ads->Close();
}

void AdOverlay::Draw(Renderer& renderer, const World& world) const {
    auto* ads = world.GetSystem<ads::AdsClient>();
    if (!ads) return;
    std::optional<ads::AdOnScreen> ad = ads->OnScreen();
    if (!ad) return;
    const float w = static_cast<float>(renderer.Width());
    const float h = static_cast<float>(renderer.Height());
    // Text sizes and gaps are written for a shorter side of 720 pixels; at 1080 the unit is 1.5
    // and size 44 becomes 66.
    const float unit = std::min(w, h) / 720.0f;
    Painter& p = renderer.Paint();
    p.BeginScreen(renderer.Width(), renderer.Height());
    p.FillRect({0, 0, w, h}, Color::Hex(0x14161F));
    // The advertisement itself: a banded card, since there is no network to bring one.
    Rect card{w * 0.15f, h * 0.18f, w * 0.7f, h * 0.5f};
    p.FillRect(card, Color::Hex(0x2B5FD9));
    // The band starts at 0.62 of the card's height and takes the other 0.38, so it ends exactly at
    // the card's edge.
    p.FillRect({card.x, card.y + card.height * 0.62f, card.width, card.height * 0.38f},
               Color::Hex(0xF2B705));
    bool rewarded = ad->kind == ads::AdKind::Rewarded;
    p.DrawText(rewarded ? "Rewarded advertisement" : "Advertisement",
               {card.x, card.y, card.width, card.height * 0.62f},
               static_cast<int>(std::lround(44 * unit)), Color::White(), Align::Center,
               Align::Center);
    p.DrawText("Arena", {card.x, card.y + card.height * 0.62f, card.width, card.height * 0.38f},
               static_cast<int>(std::lround(36 * unit)), Color::Hex(0x14161F), Align::Center,
               Align::Center);

    std::string status;
    // Rounded up, so 4.2 seconds reads 5 and the final message appears only when no time is left.
    int left = static_cast<int>(std::ceil(ad->secondsLeft));
    if (left > 0)
        status = rewarded ? "Reward in " + std::to_string(left) + " s  (closing now gives none)"
                          : "Closes in " + std::to_string(left) + " s";
    else
        status = rewarded ? "Reward earned: close to collect" : "Close to go back";
    p.DrawText(status, {0, card.y + card.height + 24 * unit, w, 60 * unit},
               static_cast<int>(std::lround(30 * unit)), Color::White(), Align::Center,
               Align::Start);
    // The countdown bar.
    double total = std::max(ads->ShowSeconds(), 1e-6);
    // With 2 of 5 seconds left the bar is 0.6 full.
    float done = static_cast<float>(std::clamp(1.0 - ad->secondsLeft / total, 0.0, 1.0));
    Rect bar{card.x, card.y + card.height + 90 * unit, card.width, 10 * unit};
    p.FillRect(bar, Color::Hex(0x3A3F55));
    p.FillRect({bar.x, bar.y, bar.width * done, bar.height}, Color::Hex(0x30E040));

    Rect close = CloseButton(renderer.Width(), renderer.Height());
    p.FillRect(close, Color::Hex(0xE8E8E8));
    p.DrawText("X", close, static_cast<int>(std::lround(close.height * 0.6f)), Color::Hex(0x14161F),
               Align::Center, Align::Center);
    p.Flush();
}

}  // namespace arena::render
