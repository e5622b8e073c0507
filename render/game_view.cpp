/*
 * Draws one whole frame: the posed world, then text and canvases standing in it, then the flash
 * tint, and last the screen canvases, notices and open dropdown. Draw fixes the order and stores
 * the camera, size and view-projection matrix in Impl, where the later steps read them.
 * DrawWorldLabels also collects the pop-ups that DrawScreenPopups goes through afterwards, so it
 * has to run first in each frame. World and screen canvases share DrawWidget; they differ in the
 * surface begun on the painter and in the function that converts rectangles.
 */
#include "render/game_view.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/anim/pose.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/fx/floating_text.h"
#include "platform/fx/fx_system.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/virtual_joystick.h"
#include "render/glm_matrix.h"
#include "render/renderer.h"

namespace arena::render {
namespace {

using UiRect = arena::Rect;

// Painter surfaces run y down; the engine's planes run y up.
const glm::mat4 kFlipY = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f));

// The strongest the hit flash covers the scene: 0.4 of the colour over it at the most.
constexpr float kFlashMostAlpha = 0.4f;

void Split(TextAlignment a, Align& h, Align& v) {
    // Relies on the alignments being numbered in rows of three, left to right and top to bottom: 5
    // gives h = 2 and v = 1.
    int i = static_cast<int>(a);
    h = static_cast<Align>(i % 3);
    v = static_cast<Align>(i / 3);
}

// Sizes of text drawn in 3D move continuously; whole steps keep the cache from filling.
int QuantizedPixels(float pixels) {
    // 29 becomes 28 and 30 becomes 32; anything outside 8 to 96 takes the nearer end.
    int p = static_cast<int>(std::lround(pixels / 4.0f)) * 4;
    return std::clamp(p, 8, 96);
}

// Cuts a filled image down to its visible part. Rectangles here run y up, so filling from the top
// has to move y: at 0.25 of a height of 100 the strip starts at y + 75.
UiRect Filled(UiRect r, const Image& image) {
    if (image.type != ImageType::Filled) return r;
    float f = image.FillAmount();
    float w = r.width * f, h = r.height * f;
    switch (image.fillDirection) {
        case FillDirection::LeftToRight:
            return {r.x, r.y, w, r.height};
        case FillDirection::RightToLeft:
            return {r.x + r.width - w, r.y, w, r.height};
        case FillDirection::BottomToTop:
            return {r.x, r.y, r.width, h};
        case FillDirection::TopToBottom:
            return {r.x, r.y + r.height - h, r.width, h};
        case FillDirection::Radial360:
            return f > 0.0f ? r : UiRect{};
    }
    return r;
}

Color Scaled(Color c, float k) {
    // Alpha stays as it was, so a shaded image gets darker without getting more transparent.
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// How a label's font size becomes drawn text: `unitsPerFont` painter units per font unit,
// `screenPerUnit` screen pixels per painter unit. On the screen (1 pixel a unit) the text is
// drawn at its exact pixel size; in the world at about the size it shows, in steps.
struct TextFit {
    float unitsPerFont = 1.0f;
    float screenPerUnit = 1.0f;
    bool onScreen = true;

    // A font size of 20 at 1.5 units each is 30 units. On the screen that is 30 pixels at scale 1;
    // in the world at 0.5 pixels a unit it asks for 15, gets 16, and a scale of 30 / 16 restores
    // the size.
    void For(int fontSize, int& pixels, float& scale) const {
        float units = static_cast<float>(fontSize) * unitsPerFont;
        if (onScreen) {
            pixels = std::clamp(static_cast<int>(std::lround(units)), 4, 256);
            scale = 1.0f;
            return;
        }
        pixels = QuantizedPixels(units * screenPerUnit);
        scale = units / static_cast<float>(pixels);
    }
};

}  // namespace

struct GameView::Impl {
    GameViewStats stats;
    std::vector<Animator*> animators;
    std::vector<ClipPlayer*> clips;
    std::vector<Text3D*> labels;
    std::vector<FloatingText*> popups;
    std::vector<Canvas*> canvases;
    glm::mat4 viewProjection{1.0f};
    CameraView camera;
    float pixelsAtUnitDepth = 1.0f;
    int width = 1, height = 1;

    // Animators go before clip players, so on an object with both the clip player's pose is
    // applied last. A disabled component or a null pose applies nothing.
    void ApplyPoses(World& world) {
        animators.clear();
        clips.clear();
        world.FindObjectsOfType<Animator>(animators);
        world.FindObjectsOfType<ClipPlayer>(clips);
        for (Animator* a : animators)
            if (const Pose* p = a->IsActiveAndEnabled() ? a->CurrentPose() : nullptr)
                ApplyPose(*p, a->Object(), a->PoseTime());
        for (ClipPlayer* c : clips)
            if (const Pose* p = c->IsActiveAndEnabled() ? c->CurrentPose() : nullptr)
                ApplyPose(*p, c->Object(), c->PoseTime());
    }

    // Screen pixels that one world unit covers at `point`, facing the camera.
    float PixelsPerUnit(Vector3 point) const {
        // Depth is measured along the view direction, not as straight distance. A point nearer
        // than the near plane gives 0, which makes WorldText skip the label.
        float depth = Dot(point - camera.position, camera.Forward());
        return depth > camera.nearClip ? pixelsAtUnitDepth / depth : 0.0f;
    }

    // Text in a plane of the world: `plane` maps painter units (y down) to world units.
    void WorldText(Renderer& r, const std::string& text, const glm::mat4& plane, float lineHeight,
                   float screenPixels, Color color, TextAlignment anchor) {
        // Under 2 pixels the text could not be read, and this also drops labels behind the camera.
        if (text.empty() || screenPixels < 2.0f || color.a <= 0.0f) return;
        int pixels = QuantizedPixels(screenPixels);
        int line = r.Text().LineHeight(pixels);
        if (line <= 0) return;
        float k = lineHeight / static_cast<float>(line);
        // Read from the right: glyph pixels to world units, onto the plane, then to clip space.
        glm::mat4 m = viewProjection * plane * glm::scale(glm::mat4(1.0f), glm::vec3(k, k, 1.0f));
        r.Paint().BeginWorld(ToArray(m));
        Align h, v;
        Split(anchor, h, v);
        // The box has no size, so the alignment places the text around the plane's origin.
        r.Paint().DrawText(text, render::Rect{0, 0, 0, 0}, pixels, color, h, v);
        ++stats.worldLabels;
    }

    void DrawWorldLabels(Renderer& r, World& world) {
        labels.clear();
        world.FindObjectsOfType<Text3D>(labels);
        for (Text3D* t : labels) {
            if (!t->IsActiveAndEnabled()) continue;
            const SceneObject& o = t->Object();
            // The scale enters here through the height, which is why the plane is built with a
            // scale of one; using it in both would apply it twice. The absolute value keeps a
            // mirrored object's height positive.
            float height = t->size * std::fabs(o.LossyScale().y);
            glm::mat4 plane = Trs(o.Position(), o.Rotation(), Vector3::One()) * kFlipY;
            WorldText(r, t->text, plane, height, height * PixelsPerUnit(o.Position()), t->color,
                      t->anchor);
        }
        // Pop-ups turn to the camera, so a number is readable from any side. A pop-up placed
        // on the display (under a screen canvas) is a notice and is drawn with the display.
        popups.clear();
        if (auto* fx = world.GetSystem<FxSystem>()) fx->Collect(popups);
        Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
        for (FloatingText* p : popups) {
            if (!p->IsActiveAndEnabled()) continue;
            // Left for DrawScreenPopups, which makes the opposite test, so a pop-up is drawn in
            // one of the two places.
            if (OnScreenCanvas(p->Object(), screen)) continue;
            Vector3 at = p->Object().Position();
            float height = p->size * std::fabs(p->Object().LossyScale().y);
            // The camera's rotation takes the place of the object's own, which turns the text
            // parallel to the picture.
            glm::mat4 plane = Trs(at, camera.rotation, Vector3::One()) * kFlipY;
            WorldText(r, p->text, plane, height, height * PixelsPerUnit(at), p->CurrentColor(),
                      TextAlignment::MiddleCenter);
        }
    }

    static bool OnScreenCanvas(const SceneObject& o, Vector2 screen) {
        const Canvas* c = LayoutOf(o, screen).canvas;
        // Without a canvas above it the object counts as part of the world.
        return c && c->space != CanvasSpace::World;
    }

    // Notices on the display: centred on their anchor's rectangle, moved by their own local
    // position (the rise) and sized in canvas units, so they scale with the rest of it.
    void DrawScreenPopups(Renderer& r) {
        Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
        r.Paint().BeginScreen(width, height);
        for (FloatingText* p : popups) {
            if (!p->IsActiveAndEnabled() || !OnScreenCanvas(p->Object(), screen)) continue;
            const SceneObject& o = p->Object();
            const SceneObject* anchor = o.Parent();
            // The parent supplies the rectangle and the canvas scale, so a pop-up without one
            // cannot be placed.
            if (!anchor) continue;
            RectLayout at = LayoutOf(*anchor, screen);
            UiRect rect = at.InCanvas();
            float px = at.pixels;
            Vector3 rise = o.LocalPosition();
            // Still in canvas units with y up; the box below multiplies by px to reach screen
            // pixels.
            Vector2 centre{rect.x + rect.width * 0.5f + rise.x,
                           rect.y + rect.height * 0.5f + rise.y};
            float size = p->size * std::fabs(o.LocalScale().y);
            int pixels = QuantizedPixels(size * px);
            Color color = p->CurrentColor();
            if (p->text.empty() || pixels < 2 || color.a <= 0.0f) continue;
            int w = 0, h = 0;
            r.Text().Measure(p->text, pixels, w, h);
            // The box is built around the measured text, with 4 pixels to spare on each side. A
            // centre at 100 units, 2 pixels a unit and text 60 wide give half = 34 and a box from
            // 166 to 234.
            float half = static_cast<float>(std::max(w, 1)) * 0.5f + 4.0f;
            float line = static_cast<float>(std::max(h, pixels));
            UiRect box{centre.x * px - half, centre.y * px - line * 0.5f, half * 2.0f, line};
            r.Paint().DrawText(p->text, FromScreen(box), pixels, color, Align::Center,
                               Align::Center);
            ++stats.screenPopups;
        }
    }

    // One interface object: its image, its text, and a joystick's knob. `toPainter` turns a
    // rectangle of canvas units (y up) into the painter's (y down).
    template <class ToPainter>
    void DrawWidget(Renderer& r, SceneObject& o, const RectLayout& layout, const TextFit& fit,
                    ToPainter toPainter) {
        ++stats.widgets;
        Painter& p = r.Paint();
        UiRect rect = layout.InCanvas();
        const auto* button = o.GetComponent<Button>();
        // A press darkens the image alone, while a button that is not interactable fades both
        // image and text.
        float shade = button && button->IsPressed() ? 0.78f : 1.0f;
        float fade = button && !button->interactable ? 0.5f : 1.0f;
        if (const auto* image = o.GetComponent<Image>(); image && image->IsActiveAndEnabled()) {
            Color c = Scaled(image->color, shade);
            c.a *= fade;
            p.DrawSprite(toPainter(Filled(rect, *image)), image->sprite, c);
        }
        if (const auto* text = o.GetComponent<Text>(); text && text->IsActiveAndEnabled()) {
            Align h, v;
            Split(text->alignment, h, v);
            int pixels = 0;
            float textScale = 1.0f;
            fit.For(text->fontSize, pixels, textScale);
            render::Rect box = toPainter(rect);
            Color c = text->color;
            c.a *= fade;
            int w = 0, hgt = 0;
            r.Text().Measure(text->text, pixels, w, hgt);
            // The measured width is in glyph pixels and is scaled to painter units before it is
            // compared with the box. The half unit of slack keeps text that just fits from
            // wrapping through rounding.
            bool wrap = static_cast<float>(w) * textScale > box.width + 0.5f;
            p.DrawText(text->text, box, pixels, c, h, v, wrap, textScale);
        }
        if (const auto* stick = o.GetComponent<VirtualJoystick>();
            stick && stick->IsActiveAndEnabled() && layout.pixels > 0.0f) {
            // The stick reports its radius and positions in screen pixels, so these squares go
            // through ScreenRect and not through toPainter.
            float radius = stick->RadiusPixels();
            Vector2 c = stick->CentreScreenPosition(), k = stick->KnobScreenPosition();
            // The ring stands in for a missing base picture. The test is for the component alone,
            // so a disabled Image also suppresses the ring.
            if (!o.GetComponent<Image>())
                p.DrawSprite(ScreenRect(c, radius), "ring", Color(1, 1, 1, 0.35f));
            p.DrawSprite(ScreenRect(k, radius * 0.45f), "knob",
                         Color(1, 1, 1, stick->IsPressed() ? 0.85f : 0.6f));
        }
    }

    // A square around a point of the screen (origin bottom left) in painter pixels.
    render::Rect ScreenRect(Vector2 centre, float half) const {
        // On a screen 1080 high, a centre at y = 200 with half = 50 gives a top edge of 830.
        return {centre.x - half, static_cast<float>(height) - centre.y - half, 2 * half, 2 * half};
    }
    render::Rect FromScreen(UiRect r) const {
        // The rectangle's upper edge becomes the painter's y: y = 100 and height 50 on a 1080
        // screen give 930.
        return {r.x, static_cast<float>(height) - (r.y + r.height), r.width, r.height};
    }

    void DrawCanvases(Renderer& r, World& world, bool worldSpace) {
        auto* ui = world.GetSystem<UiSystem>();
        if (!ui) return;
        Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
        Canvas* current = nullptr;
        float canvasScreenPerUnit = 1.0f;
        ui->VisitDrawOrder(world, [&](SceneObject& o, Canvas& canvas) {
            // Each call visits the canvases of both kinds and skips those meant for the other
            // pass.
            if ((canvas.space == CanvasSpace::World) != worldSpace) return;
            RectLayout layout = LayoutOf(o, screen);
            if (!worldSpace) {
                // The surface is begun when the visit reaches a new canvas, not for each widget.
                if (current != &canvas) {
                    r.Paint().BeginScreen(width, height);
                    current = &canvas;
                }
                float px = layout.pixels;
                // Layout scale times pixels per canvas unit turns a font size straight into screen
                // pixels.
                TextFit fit{layout.scale.y * px, 1.0f, true};
                DrawWidget(r, o, layout, fit, [&](UiRect c) {
                    return FromScreen({c.x * px, c.y * px, c.width * px, c.height * px});
                });
                return;
            }
            const SceneObject& co = canvas.Object();
            if (current != &canvas) {
                // The canvas's place, turn and scale all go into the matrix, so its widgets are
                // drawn in plain canvas units.
                glm::mat4 m =
                    viewProjection * Trs(co.Position(), co.Rotation(), co.LossyScale()) * kFlipY;
                r.Paint().BeginWorld(ToArray(m));
                current = &canvas;
                // Taken once at the canvas's origin, so its labels share one resolution even when
                // the canvas is seen at an angle.
                canvasScreenPerUnit = PixelsPerUnit(co.Position()) * std::fabs(co.LossyScale().y);
            }
            TextFit fit{layout.scale.y, canvasScreenPerUnit, false};
            // Flips y and nothing else, since the matrix already holds the rest.
            DrawWidget(r, o, layout, fit, [](UiRect c) {
                return render::Rect{c.x, -(c.y + c.height), c.width, c.height};
            });
        });
    }

    void DrawDropdown(Renderer& r, World& world) {
        auto* ui = world.GetSystem<UiSystem>();
        Dropdown* d = ui ? ui->ExpandedDropdown() : nullptr;
        if (!d || !d->IsActiveAndEnabled()) return;
        Painter& p = r.Paint();
        p.BeginScreen(width, height);
        // Used when the dropdown has no caption, or a caption without a RectTransform. Otherwise
        // the options match the caption's size on screen.
        int pixels = 16;
        if (const Text* caption = d->captionText.Get()) {
            if (const auto* rt = caption->Object().GetComponent<RectTransform>())
                pixels = static_cast<int>(
                    std::lround(static_cast<float>(caption->fontSize) * rt->ScreenScale().y));
        }
        for (int i = 0; i < d->OptionCount(); ++i) {
            render::Rect box = FromScreen(d->OptionScreenRect(i));
            p.FillRect(box, i == d->Value() ? Color(0.82f, 0.88f, 1.0f) : Color::White());
            // A thin line along the row's bottom edge separates it from the next option.
            p.FillRect({box.x, box.y + box.height - 1, box.width, 1}, Color(0, 0, 0, 0.15f));
            render::Rect inset{box.x + 10, box.y, box.width - 20, box.height};
            p.DrawText(d->Options()[static_cast<std::size_t>(i)].text, inset,
                       std::clamp(pixels, 6, 128), Color(0.1f, 0.1f, 0.1f), Align::Start,
                       Align::Center);
        }
    }
};

GameView::GameView() : impl_(std::make_unique<Impl>()) {}
GameView::~GameView() = default;

CameraView GameView::ViewOf(const Camera& camera) {
    CameraView v;
    v.position = camera.Object().Position();
    v.rotation = camera.Object().Rotation();
    // Clamping would let NaN through, so finiteness is tested first. The limits keep the tangent
    // of the half angle above zero and finite.
    v.fieldOfView =
        std::isfinite(camera.fieldOfView) ? std::clamp(camera.fieldOfView, 1.0f, 179.0f) : 60.0f;
    // A NaN fails the comparison too and falls back to the default, as does a far plane at or
    // before the near one. The far test needs the corrected near value, hence the order.
    v.nearClip = camera.nearClip > 0.0f ? camera.nearClip : 0.3f;
    v.farClip = camera.farClip > v.nearClip ? camera.farClip : v.nearClip + 1000.0f;
    return v;
}

CameraView GameView::ChooseCamera(World& world, bool& overview) {
    // Cameras draw in depth order and each covers the whole screen, so the picture is the
    // last one's: a camera riding on the main one (an aiming view) shows when it is live.
    thread_local std::vector<Camera*> cameras;
    // The list is kept per thread to reuse its memory, so the last call's cameras have to be
    // cleared.
    cameras.clear();
    Camera::AllActive(world, cameras);
    // The main camera is asked for only when the active list is empty; if that gives null as well,
    // the overview is used.
    Camera* top = cameras.empty() ? Camera::Main(world) : cameras.back();
    if (top) {
        overview = false;
        return ViewOf(*top);
    }
    overview = true;
    return DebugCamera(world);
}

void GameView::Draw(Renderer& r, World& world) {
    Impl& s = *impl_;
    // Reset before ChooseCamera, which writes the overview flag into it.
    s.stats = {};
    s.width = r.Width();
    s.height = r.Height();
    // Poses move scene objects, so they come before the camera and the meshes are read; otherwise
    // a camera on an animated object would lag behind it.
    s.ApplyPoses(world);
    s.camera = ChooseCamera(world, s.stats.overview);
    r.DrawWorld(world, s.camera);
    // Taken from the frame just built, so labels line up with the meshes exactly.
    s.viewProjection = glm::make_mat4(r.LastFrame().ViewProjection().data());
    // The same formula as in FrameBuilder::Build: 1080 pixels at 60 degrees give about 935.
    s.pixelsAtUnitDepth =
        static_cast<float>(s.height) * 0.5f / std::tan(glm::radians(s.camera.fieldOfView * 0.5f));

    s.DrawWorldLabels(r, world);
    s.DrawCanvases(r, world, true);
    // The flash goes in between the two canvas passes: it tints the world and its canvases but
    // leaves the display clear.
    r.Paint().BeginScreen(s.width, s.height);
    if (const auto* fx = world.GetSystem<FxSystem>()) {
        // A tint over the scene, never a wall of colour: the player still sees what bit.
        Color flash = fx->FlashColor();
        flash.a = std::min(flash.a, kFlashMostAlpha);
        if (flash.a > 0.0f)
            r.Paint().FillRect({0, 0, static_cast<float>(s.width), static_cast<float>(s.height)},
                               flash);
    }
    s.DrawCanvases(r, world, false);
    s.DrawScreenPopups(r);
    // Comes after all other widgets, so the open list covers whatever lies under it.
    s.DrawDropdown(r, world);
    // Leaves the painter on the screen surface for whatever is drawn after the view.
    r.Paint().BeginScreen(s.width, s.height);
}

const GameViewStats& GameView::Stats() const {
    return impl_->stats;
}

}  // namespace arena::render
