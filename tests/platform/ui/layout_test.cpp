#include <cmath>

#include "platform/ui/image.h"
#include "ui_fixture.h"

namespace arena {
namespace {

using test::UiFixture;

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST_F(UiFixture, AnchorsPivotAndSizePlaceRectanglesInTheCanvas) {
    // Top-right corner, pivot at its own top-right, 20 units in from both edges.
    SceneObject& corner = world.CreateObject("corner", canvasObject);
    corner.AddComponent<RectTransform>().Place({1, 1}, {-20, -20}, {200, 100}, {1, 1});
    ExpectRect(corner.GetComponent<RectTransform>()->ScreenRect(), 1060, 600, 200, 100);

    // Stretched across the bottom with insets, and a child centred in it.
    SceneObject& bar = world.CreateObject("bar", canvasObject);
    auto& barRt = bar.AddComponent<RectTransform>();
    barRt.Stretch({0, 0}, {1, 0}, {10, 0}, {30, -50});
    ExpectRect(barRt.ScreenRect(), 10, 0, 1240, 50);
    SceneObject& child = Box("child", {0.5f, 0.5f}, {5, 0}, {40, 20}, &bar);
    ExpectRect(child.GetComponent<RectTransform>()->ScreenRect(), 615, 15, 40, 20);

    // A parent's scale scales its children about the parent's pivot.
    bar.SetLocalScale({0.5f, 1, 1});
    ExpectRect(child.GetComponent<RectTransform>()->ScreenRect(), 622.5f, 15, 20, 20);

    // SetSize keeps the anchors and changes the size delta; a stretched rect follows the
    // parent's size.
    barRt.SetSize({600, 80});
    EXPECT_NEAR(barRt.Size().x, 600, 1e-3f);
    EXPECT_NEAR(barRt.sizeDelta.x, 600 - 1280, 1e-3f);
    EXPECT_NEAR(barRt.sizeDelta.y, 80, 1e-3f);
}

TEST_F(UiFixture, ScreenCanvasLaysItsContentsOutInsideTheSafeArea) {
    // A phone's cut-out on the left in landscape, and rounded corners at the bottom.
    SceneObject& corner = Box("corner", {1, 1}, {-20, -20}, {200, 100});
    corner.GetComponent<RectTransform>()->pivot = {1, 1};
    SceneObject& stick = Box("stick", {0, 0}, {100, 100}, {160, 160});
    input.SetSafeAreaInsets({.left = 80, .top = 0, .right = 30, .bottom = 24});
    ExpectRect(corner.GetComponent<RectTransform>()->ScreenRect(), 1030, 600, 200, 100);
    ExpectRect(stick.GetComponent<RectTransform>()->ScreenRect(), 100, 44, 160, 160);
    // Touches follow the layout: the button is where it is drawn.
    Counts counts;
    CountingButton(stick, counts);
    script.TapAt(Frame() + 1, {240, 190});  // inside only because of the insets
    Step(3);
    EXPECT_EQ(counts.clicks, 1);

    // Bad values count as no inset; insets past the screen leave a pixel of it.
    input.SetSafeAreaInsets({.left = NAN, .top = -5, .right = INFINITY, .bottom = 0});
    EXPECT_EQ(input.SafeArea(), SafeAreaInsets{});
    input.SetSafeAreaInsets({.left = 1000, .top = 0, .right = 1000, .bottom = 0});
    EXPECT_NEAR(input.SafeArea().left + input.SafeArea().right, 1279, 1e-2f);
}

TEST_F(UiFixture, ScreenCanvasScalesTheReferenceResolutionToTheScreen) {
    SceneObject& box = Box("box", {0, 0}, {100, 50}, {200, 100});
    auto& rt = *box.GetComponent<RectTransform>();
    struct Case {
        Vector2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1280, 720}, 0.0f, 1.0f}, {{2560, 1440}, 0.0f, 2.0f},
        {{640, 720}, 0.0f, 0.5f},   // matching width
        {{640, 720}, 1.0f, 1.0f},   // matching height
        {{640, 1440}, 0.5f, 1.0f},  // half way on a log scale: sqrt(0.5 * 2)
    };
    for (const Case& c : cases) {
        input.SetScreenSize(c.screen);
        canvas->matchWidthOrHeight = c.match;
        SCOPED_TRACE(c.screen.x);
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
        ExpectRect(rt.ScreenRect(), (100 - 100) * c.scale, (50 - 50) * c.scale, 200 * c.scale,
                   100 * c.scale);
    }
    canvas->scaleMode = CanvasScale::ConstantPixelSize;
    canvas->scaleFactor = 3.0f;
    EXPECT_EQ(canvas->ScaleFactor(), 3.0f);
}

TEST_F(UiFixture, WorldCanvasPutsItsRectangleInTheObjectsTransform) {
    // A health bar 1000 x 100 units at 0.01 scale, two units above an enemy.
    SceneObject& enemy = world.CreateObject("enemy");
    enemy.SetPosition({10, 0, 5});
    SceneObject& barCanvas = world.CreateObject("bar", &enemy);
    barCanvas.AddComponent<Canvas>().space = CanvasSpace::World;
    barCanvas.AddComponent<RectTransform>().sizeDelta = {1000, 100};
    barCanvas.SetLocalPosition({0, 2, 0});
    barCanvas.SetLocalScale({0.01f, 0.01f, 0.01f});
    SceneObject& fill = world.CreateObject("fill", &barCanvas);
    auto& fillRt = fill.AddComponent<RectTransform>();
    fillRt.Place({0, 0.5f}, {0, 0}, {500, 100}, {0, 0.5f});  // grows from the left edge

    auto corners = fillRt.WorldCorners();
    EXPECT_NEAR(corners[0].x, 5.0f, 1e-4f);   // left edge: 10 - 500 * 0.01
    EXPECT_NEAR(corners[2].x, 10.0f, 1e-4f);  // half the bar
    EXPECT_NEAR(corners[0].y, 1.5f, 1e-4f);
    EXPECT_NEAR(corners[2].y, 2.5f, 1e-4f);
    EXPECT_NEAR(corners[0].z, 5.0f, 1e-4f);
    EXPECT_EQ(fillRt.ScreenRect(), Rect{});  // not on the screen
    EXPECT_EQ(fillRt.GetCanvas(), barCanvas.GetComponent<Canvas>());

    // A negative width (health below zero) grows the other way; the screen-facing rect is
    // always normalised.
    fillRt.SetSize({-200, 100});
    corners = fillRt.WorldCorners();
    EXPECT_NEAR(corners[0].x, 5.0f, 1e-4f);
    EXPECT_NEAR(corners[2].x, 3.0f, 1e-4f);
}

TEST_F(UiFixture, FilledImagesShowTheirFillAmountAlongTheirDirection) {
    SceneObject& o = Box("bar", {0, 0}, {100, 100}, {200, 100});
    auto& img = o.AddComponent<Image>("bar");
    img.type = ImageType::Filled;
    img.SetFillAmount(0.25f);
    ExpectRect(img.FilledScreenRect(), 0, 50, 50, 100);
    img.fillDirection = FillDirection::RightToLeft;
    ExpectRect(img.FilledScreenRect(), 150, 50, 50, 100);
    img.fillDirection = FillDirection::TopToBottom;
    ExpectRect(img.FilledScreenRect(), 0, 125, 200, 25);
    img.SetFillAmount(7.0f);
    EXPECT_EQ(img.FillAmount(), 1.0f);
    img.SetFillAmount(std::nanf(""));
    EXPECT_EQ(img.FillAmount(), 0.0f);
}

TEST_F(UiFixture, DrawOrderIsCanvasOrderThenHierarchyOrder) {
    SceneObject& a = Box("a", {0, 0}, {}, {10, 10});
    Box("a1", {0, 0}, {}, {10, 10}, &a);
    SceneObject& hidden = Box("hidden", {0, 0}, {}, {10, 10});
    Box("b", {0, 0}, {}, {10, 10});
    hidden.SetActive(false);
    SceneObject& front = world.CreateObject("front");
    front.AddComponent<Canvas>().sortingOrder = 5;
    Box("f", {0, 0}, {}, {10, 10}, &front);
    SceneObject& back = world.CreateObject("back");
    back.AddComponent<Canvas>().sortingOrder = -1;

    std::string order;
    ui.VisitDrawOrder(world, [&](SceneObject& o, Canvas&) { order += o.Name() + " "; });
    EXPECT_EQ(order, "back Canvas a a1 b front f ");
}

}  // namespace
}  // namespace arena
