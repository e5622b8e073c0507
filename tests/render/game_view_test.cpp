// The game as the window draws it, offscreen: a scene made with the game's own world set-up,
// a few frames stepped, then pixels checked where the engine's camera and layout say things
// are. The pictures are kept in the build's artifacts folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/arena/game_system_online.h"
#include "game/arena/stored_profile.h"
#include "game/arena/tanda_kena.h"
#include "game/enemies/en_control_online.h"
#include "game/enemies/en_darah_musuh.h"
#include "game/enemies/spawner_musuh_online.h"
#include "game/player/player_control.h"
#include "game/tap_arena/en_control.h"
#include "game/tap_arena/game_system.h"
#include "game/weapons/jejak_peluru.h"
#include "game/weapons/weapon_manager.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/fx/floating_text.h"
#include "platform/fx/fx_system.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/input/input_system.h"
#include "platform/store/store_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/virtual_joystick.h"
#include "render/game_view.h"
#include "render/offscreen.h"
#include "scenes/arena/enemies.h"
#include "scenes/arena/pickups.h"
#include "scenes/arena/weapons.h"
#include "scenes/game_world.h"
#include "scenes/kit/parts.h"
#include "scenes/kit/widgets.h"
#include "scenes/tap_arena/tap_arena.h"
#include "tests/render/offscreen_surface.h"

namespace arena::render {
namespace {

using graphics::MeshRenderer;
using graphics::Primitive;
namespace kit = scenes::kit;

// Not the interface's reference size: the layout must scale to it.
constexpr int kWidth = 960;
constexpr int kHeight = 540;

struct Pixel {
    int r = 0, g = 0, b = 0;
};

bool Reddish(Pixel p) {
    return p.r > 120 && p.r > 2 * p.g && p.r > 2 * p.b;
}
bool Bluish(Pixel p) {
    return p.b > 120 && p.b > 2 * p.r && p.b > p.g + 40;
}
bool Greenish(Pixel p) {
    return p.g > 150 && p.g > 2 * p.r && p.g > p.b + 60;
}
bool Yellowish(Pixel p) {
    return p.r > 180 && p.g > 160 && p.b < 90;
}
bool White(Pixel p) {
    return p.r > 225 && p.g > 225 && p.b > 225;
}

constexpr Color kCube = Color::Hex(0xD03030);
constexpr Color kBall = Color::Hex(0x2050E0);
constexpr Color kBar = Color::Hex(0x30E040);
constexpr Color kBarBack = Color::Hex(0x101418);
constexpr Color kSign = Color::Hex(0xF0D020);

// Meshes before a camera, a screen canvas with a half-full bar, a counter, a button and a
// stick, a sign on a world-space canvas, a 3D label and a pop-up template.
void RegisterCheckScene(World& world) {
    world.RegisterTemplate("Pop", [](SceneObject& root) {
        auto& t = root.AddComponent<FloatingText>();
        t.color = Color::White();
        t.size = 0.8f;
        t.lifetime = 10.0f;
        t.riseSpeed = 0.0f;
        t.fade = false;
    });
    world.RegisterScene("RenderCheck", [](World& w) {
        SceneObject& cam = w.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetPosition({0, 4, -10});
        cam.SetRotation(Quaternion::LookRotation(Vector3{0, 1, 0} - cam.Position()));
        cam.AddComponent<Camera>().fieldOfView = 45.0f;

        SceneObject& floor = w.CreateObject("Floor");
        kit::Shape(floor, Primitive::Cube, Color::Hex(0x707070), {20, 0.1f, 20}, {0, -0.05f, 0});
        SceneObject& cube = w.CreateObject("Cube");
        cube.SetPosition({-2.5f, 1, 0});
        kit::Shape(cube, Primitive::Cube, kCube, {1.5f, 2, 1.5f});
        SceneObject& ball = w.CreateObject("Ball");
        ball.SetPosition({2.5f, 1, 0});
        kit::Shape(ball, Primitive::Sphere, kBall, {2, 2, 2});
        SceneObject& label = w.CreateObject("Label3D");
        label.SetPosition({0, 3.2f, 0});
        label.AddComponent<Text3D>("HELLO").size = 0.6f;

        SceneObject& sign = w.CreateObject("Sign");
        sign.SetPosition({0, 0.8f, -1});
        sign.SetLocalScale({0.01f, 0.01f, 0.01f});
        sign.AddComponent<Canvas>().space = CanvasSpace::World;
        sign.AddComponent<RectTransform>().SetSize({100, 60});
        kit::Cover(sign, "Board").AddComponent<Image>().color = kSign;

        SceneObject& canvas = w.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& bar =
            kit::Panel(canvas, "Bar", {{0, 1}, {170, -40}, {300, 30}}, kBarBack).Object();
        auto& image = kit::Cover(bar, "BarFill").AddComponent<Image>();
        image.color = kBar;
        image.type = ImageType::Filled;
        image.SetFillAmount(0.5f);
        kit::Label(canvas, "Counter", "777", {{1, 1}, {-120, -40}, {200, 50}}, 40).color =
            Color::White();
        Image& button = kit::Panel(canvas, "Button", {{1, 0}, {-120, 120}, {140, 140}}, kCube);
        button.sprite = "circle";
        button.Object().AddComponent<Button>();
        SceneObject& stick = kit::Widget(canvas, "Stick", {{0, 0}, {160, 160}, {200, 200}});
        stick.AddComponent<Image>("ring", Color(1, 1, 1, 0.4f));
        stick.AddComponent<VirtualJoystick>();
    });
}

class GameViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        offscreen_ = test::SharedOffscreen(kWidth, kHeight, error);
        if (!offscreen_) GTEST_SKIP() << "no GL ES 3.0 context here: " << error;
        scenes::SetUpGameWorld(world_, {.inMemoryStore = true,
                                        .screenWidth = static_cast<float>(kWidth),
                                        .screenHeight = static_cast<float>(kHeight)});
        RegisterCheckScene(world_);
    }

    // Steps and draws `frames` frames; 0 draws the current state again.
    void Draw(int frames) {
        Renderer& r = offscreen_->GetRenderer();
        for (int i = 0; i < std::max(frames, 1); ++i) {
            if (frames > 0) world_.Step(1.0f / 60.0f);
            r.BeginFrame(kWidth, kHeight);
            view_.Draw(r, world_);
            r.EndFrame();
        }
        pixels_ = offscreen_->Capture();
    }
    void Save(const char* name) {
        std::string error;
        EXPECT_TRUE(offscreen_->SavePng(std::string(ARENA_ARTIFACTS_DIR) + "/" + name, error))
            << error;
    }

    // Window pixels, origin top left.
    Pixel At(int x, int y) const {
        x = std::clamp(x, 0, kWidth - 1);
        y = std::clamp(y, 0, kHeight - 1);
        const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // A point of the engine's screen (origin bottom left).
    Pixel AtScreen(Vector2 p) const {
        return At(static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y));
    }
    Vector2 Projected(Vector3 world) {
        Vector3 s = Camera::Main(world_)->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    template <class Test>
    int CountIn(arena::Rect r, Test test) const {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                n += test(AtScreen({static_cast<float>(x), static_cast<float>(y)})) ? 1 : 0;
        return n;
    }
    arena::Rect ScreenRectOf(const char* name) {
        SceneObject* o = world_.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<RectTransform>()->ScreenRect() : arena::Rect{};
    }

    // Where the drawn picture shows a point of the world, window pixels from the top left.
    bool Shown(Vector3 p, float& x, float& y) {
        return ProjectToScreen(offscreen_->GetRenderer().LastFrame().ViewProjection(), p, kWidth,
                               kHeight, x, y);
    }
    // How many pixels of a square around (x, y) change between two pictures.
    static int Changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                       float x, float y, int half) {
        int n = 0;
        for (int py = static_cast<int>(y) - half; py <= static_cast<int>(y) + half; ++py)
            for (int px = static_cast<int>(x) - half; px <= static_cast<int>(x) + half; ++px) {
                if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
                std::size_t i = (static_cast<std::size_t>(py) * kWidth + px) * 4;
                int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                        std::abs(a[i + 2] - b[i + 2]);
                n += d > 40 ? 1 : 0;
            }
        return n;
    }
    static void ShowMeshes(SceneObject& o, bool on) {
        std::vector<MeshRenderer*> meshes;
        o.GetComponentsInChildren(meshes);
        for (MeshRenderer* m : meshes) m->SetEnabled(on);
    }

    Offscreen* offscreen_ = nullptr;
    World world_{7};
    GameView view_;
    std::vector<std::uint8_t> pixels_;
};

TEST_F(GameViewTest, MeshesCanvasesAndLabelsAreWhereTheEngineSaysTheyAre) {
    ASSERT_TRUE(world_.LoadSceneNow("RenderCheck"));
    Popups::Spawn(world_, "Pop", {0, 1, -3}, "+5");
    Draw(3);
    Save("game_view.png");
    ASSERT_FALSE(view_.Stats().overview) << "the scene's camera is used";

    // The main camera's field of view and place: mesh centres land where it projects them.
    EXPECT_TRUE(Reddish(AtScreen(Projected({-2.5f, 1.3f, -0.76f}))));
    EXPECT_TRUE(Bluish(AtScreen(Projected({2.5f, 1.0f, -1.0f}))));
    // Lit, not flat: the cube's top and its front face differ in shade.
    Pixel top = AtScreen(Projected({-2.5f, 2.0f, 0.0f}));
    Pixel front = AtScreen(Projected({-2.5f, 1.0f, -0.75f}));
    EXPECT_TRUE(Reddish(top) && Reddish(front));
    EXPECT_GT(std::abs(top.r - front.r), 8);

    // The world-space sign, the 3D label (white text pixels around its place) and the pop-up.
    EXPECT_TRUE(Yellowish(AtScreen(Projected({0, 0.8f, -1}))));
    Vector2 label = Projected({0, 3.2f, 0});
    EXPECT_GT(CountIn({label.x - 40, label.y - 12, 80, 24}, White), 30);
    Vector2 pop = Projected({0, 1, -3});
    EXPECT_GT(CountIn({pop.x - 30, pop.y - 15, 60, 30}, White), 20);

    // The bar is half full: green in its left half, its dark back in the right.
    arena::Rect bar = ScreenRectOf("Bar");
    EXPECT_NEAR(bar.width, 300.0f * kWidth / 1280.0f, 1.0f) << "laid out scaled to the screen";
    EXPECT_TRUE(Greenish(AtScreen({bar.x + bar.width * 0.25f, bar.y + bar.height * 0.5f})));
    Pixel back = AtScreen({bar.x + bar.width * 0.75f, bar.y + bar.height * 0.5f});
    EXPECT_LT(back.r + back.g + back.b, 90);
    // The counter's digits are inside its rectangle; the button and stick are drawn.
    EXPECT_GT(CountIn(ScreenRectOf("Counter"), White), 80);
    arena::Rect button = ScreenRectOf("Button");
    EXPECT_TRUE(Reddish(AtScreen({button.x + button.width / 2, button.y + button.height / 2})));
    EXPECT_FALSE(Reddish(AtScreen({button.x + 2, button.y + 2}))) << "a disc, not a square";
    arena::Rect stick = ScreenRectOf("Stick");
    EXPECT_GT(CountIn(stick, [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }), 500)
        << "the knob";
}

TEST_F(GameViewTest, HitFlashTintsTheWholeScreenAndIdenticalMeshesShareADrawCall) {
    ASSERT_TRUE(world_.LoadSceneNow("RenderCheck"));
    Draw(2);
    Pixel sky = At(kWidth / 2, 2);
    int calls = offscreen_->GetRenderer().Stats().meshDrawCalls;

    HitFlash::Flash(world_, Color(1, 0, 0, 0.5f), 1.0f);
    Draw(1);
    Save("game_view_flash.png");
    Pixel flashed = At(kWidth / 2, 2);
    EXPECT_GT(flashed.r, sky.r + 40);
    EXPECT_LT(flashed.b, sky.b - 40);
    // An opaque colour, as a hit asks for, still tints: the scene shows through.
    HitFlash::Flash(world_, Color(1, 0, 0, 1), 1.0f);
    Draw(1);
    Save("game_view_flash_opaque.png");
    Pixel opaque = At(kWidth / 2, 2);
    EXPECT_GT(opaque.r, sky.r + 40);
    EXPECT_GT(opaque.b, sky.b / 2) << "the sky's blue shows through the red";
    EXPECT_GT(opaque.g, sky.g / 2);

    for (int i = 0; i < 300; ++i) {
        SceneObject& o = world_.CreateObject("Crate");
        o.SetPosition({static_cast<float>(i % 20) - 10.0f, 0.2f, static_cast<float>(i / 20)});
        kit::Shape(o, Primitive::Cube, Color::Hex(0x906030), {0.3f, 0.3f, 0.3f});
    }
    Draw(1);
    EXPECT_EQ(offscreen_->GetRenderer().Stats().meshDrawCalls, calls)
        << "cubes were drawn already; 300 more add no call";
}

// The camera that draws last (highest depth) is the picture, as on a phone: a camera riding on
// the main one shows its own view and field of view.
TEST_F(GameViewTest, TheDeepestLiveCameraIsThePicture) {
    ASSERT_TRUE(world_.LoadSceneNow("RenderCheck"));
    SceneObject* main = world_.Find("Main Camera");
    ASSERT_NE(main, nullptr);
    SceneObject& sub = world_.CreateObject("SubCamera", main);
    sub.SetRotation(Quaternion::LookRotation(Vector3{2.5f, 1, 0} - main->Position()));
    auto& aim = sub.AddComponent<Camera>();
    aim.fieldOfView = 20.0f;
    aim.depth = 1.0f;
    Draw(1);
    Save("game_view_sub.png");
    bool overview = true;
    CameraView shown = GameView::ChooseCamera(world_, overview);
    EXPECT_FALSE(overview);
    EXPECT_FLOAT_EQ(shown.fieldOfView, 20.0f);
    // At 20 degrees the cube is out of the picture and the ball is where this camera puts it.
    Vector3 s = aim.WorldToScreenPoint({-2.5f, 1, 0});
    EXPECT_LT(s.x, 0.0f);
    EXPECT_EQ(CountIn({0, 200, kWidth, 300}, Reddish), 0) << "above the button";
    Vector3 b = aim.WorldToScreenPoint({2.5f, 1.0f, -1.0f});
    EXPECT_TRUE(Bluish(AtScreen({b.x, b.y})));

    sub.SetActive(false);
    Draw(1);
    EXPECT_TRUE(Reddish(AtScreen(Projected({-2.5f, 1.3f, -0.76f}))));
}

// The online arena, single-player, as it starts: the character standing on the arena in the
// middle of the picture, the health bar full and the counters written.
TEST_F(GameViewTest, OnlineArenaShowsTheCharacterTheArenaTheHealthBarAndTheCounters) {
    if (!world_.HasScene("GameOnline")) GTEST_SKIP() << "the online arena is not registered";
    ASSERT_TRUE(world_.LoadSceneNow("GameOnline"));
    Draw(30);
    Save("arena.png");
    ASSERT_FALSE(view_.Stats().overview);
    std::vector<std::uint8_t> shown = pixels_;

    // The character: its meshes make the difference around its middle, near the centre.
    SceneObject* player = world_.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    float x = 0, y = 0;
    ASSERT_TRUE(Shown(player->Position() + Vector3{0, 1.0f, 0}, x, y));
    EXPECT_NEAR(x, kWidth / 2.0f, kWidth / 4.0f);
    EXPECT_NEAR(y, kHeight / 2.0f, kHeight / 3.0f);
    ShowMeshes(*player, false);
    Draw(0);
    EXPECT_GT(Changed(shown, pixels_, x, y, 6), 120) << "the character covers its middle";
    ShowMeshes(*player, true);

    // The arena: its floor fills the picture under the character's feet and beside them.
    SceneObject* floor = world_.Find("Lantai");
    ASSERT_NE(floor, nullptr);
    float fx = 0, fy = 0;
    ASSERT_TRUE(Shown(player->Position() + Vector3{1.5f, 0.0f, 1.5f}, fx, fy));
    ShowMeshes(*floor, false);
    Draw(0);
    EXPECT_GT(Changed(shown, pixels_, fx, fy, 5), 100) << "the floor is drawn";
    ShowMeshes(*floor, true);

    // The health bar is full and green; the counters have their digits in their boxes.
    arena::Rect bar = ScreenRectOf("UI_Darah");
    EXPECT_GT(bar.width, 100.0f);
    EXPECT_TRUE(Greenish(AtScreen({bar.x + bar.width * 0.1f, bar.y + bar.height * 0.5f})));
    EXPECT_TRUE(Greenish(AtScreen({bar.x + bar.width * 0.3f, bar.y + bar.height * 0.5f})));
    for (const char* counter :
         {"TeksDarah", "TeksCoin", "TeksGem", "TeksScore", "Ui_Info_Level", "Ui_Info_Musuh"})
        EXPECT_GT(CountIn(ScreenRectOf(counter), White), 15) << counter;
}

// The pick-up notice and the reload notice are drawn on the display at their anchors, at the
// size of the display's text, not as world text at the arena's origin.
TEST_F(GameViewTest, OnlineArenaNoticesAreDrawnOnTheDisplayAtTheirAnchors) {
    ASSERT_TRUE(world_.LoadSceneNow("GameOnline"));
    game::SpawnerMusuhOnline::instance.In(world_)->WaktuSpawn = {1e9f};
    Draw(30);
    const int labelsBefore = view_.Stats().worldLabels;
    std::vector<std::uint8_t> before = pixels_;
    {
        WorldScope scope(world_);
        game::GameSystemOnline::instance.In(world_)->SpawnTulisanInfo("+5 Koin");
        SceneObject* player = world_.FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        auto* wm = player->GetComponent<game::WeaponManager>();
        ASSERT_NE(wm, nullptr);
        wm->Tembakan[0].Peluru = {1.0f, 30.0f};
        wm->PaksaReload(0);
    }
    Draw(1);
    Save("arena_notices.png");
    EXPECT_EQ(view_.Stats().screenPopups, 2) << "both notices on the display";
    EXPECT_EQ(view_.Stats().worldLabels, labelsBefore) << "neither drawn in the world";

    // Text pixels inside a band around each anchor, a line of display text high; little
    // changes elsewhere in the picture.
    int inside = 0;
    for (const char* name : {"TempatInfoKecil", "TempatInfoReload"}) {
        arena::Rect at = ScreenRectOf(name);
        float cx = at.x + at.width * 0.5f, cy = kHeight - (at.y + at.height * 0.5f);
        int n = Changed(before, pixels_, cx, cy, static_cast<int>(at.height));
        EXPECT_GT(n, 40) << name;
        inside += n;
    }
    int whole =
        Changed(before, pixels_, kWidth / 2.0f, kHeight / 2.0f, std::max(kWidth, kHeight) / 2);
    EXPECT_LT(whole - inside, whole / 2) << "the notices do not fill the view";
}

// An enemy of the online arena in front of the character: its body, and over it the health
// bar with its name, full at first, then at half after a hit.
TEST_F(GameViewTest, OnlineArenaShowsAnEnemyWithItsNamedHealthBarFullThenHalfAfterAHit) {
    ASSERT_TRUE(world_.LoadSceneNow("GameOnline"));
    game::SpawnerMusuhOnline::instance.In(world_)->WaktuSpawn = {1e9f};
    Draw(30);
    SceneObject* player = world_.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    Vector3 ahead = Camera::Main(world_)->Object().Forward();
    ahead.y = 0.0f;
    ahead = ahead.Normalized();
    SceneObject* enemy = nullptr;
    {
        WorldScope scope(world_);
        enemy = world_.Instantiate(scenes::kMusuhKuat, player->Position() + ahead * 6.0f,
                                   Quaternion::LookRotation(ahead * -1.0f));
    }
    ASSERT_NE(enemy, nullptr);
    auto* e = enemy->GetComponent<game::En_Control_Online>();
    e->SensorCari->SetRange(0.1f);  // it stands where it was put
    Draw(20);
    Save("arena_enemy.png");
    std::vector<std::uint8_t> shown = pixels_;
    float x = 0, y = 0;
    ASSERT_TRUE(Shown(enemy->Position() + Vector3{0.0f, 1.2f, 0.0f}, x, y));
    ShowMeshes(*enemy, false);
    Draw(0);
    EXPECT_GT(Changed(shown, pixels_, x, y, 8), 100) << "the body is drawn";
    ShowMeshes(*enemy, true);

    SceneObject& bar = e->Ui_Darah->Object();
    float bx = 0, by = 0;
    ASSERT_TRUE(Shown(bar.Position(), bx, by));
    bar.SetActive(false);
    Draw(0);
    EXPECT_GT(Changed(shown, pixels_, bx, by, 6), 60) << "the bar is drawn over it";
    bar.SetActive(true);
    {
        WorldScope scope(world_);
        e->TerkenaTembak(90);
    }
    Draw(20);
    Save("arena_enemy_hit.png");
    EXPECT_NEAR(e->Ui_Darah->Darah->Size().x, 500.0f, 0.5f);
}

// A round fired at a crate as the player sees it: the flash at the muzzle, the streak on its
// way, the marks on the crate's face after a burst, and the hit marker around the crosshair.
TEST_F(GameViewTest, OnlineArenaShowsTheShotsFlashStreakMarksAndTheHitMarker) {
    ASSERT_TRUE(world_.LoadSceneNow("GameOnline"));
    game::SpawnerMusuhOnline::instance.In(world_)->WaktuSpawn = {1e9f};
    Draw(10);
    SceneObject* player = world_.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* pc = player->GetComponent<game::PlayerControl>();
    auto* wm = pc->WM.Get();
    {
        WorldScope scope(world_);
        // In front of the crate at (-8, 0.75, 4), the camera behind, a pistol up.
        player->SetPosition({-8.0f, 0.05f, 11.0f});
        pc->CameraAngle = 0.0f;
        pc->CameraAngleY = 1.2f;
        pc->IDSenjata = 0;
        pc->SetPakeSenjataPaksa(true);
        wm->Tembakan[0].Peluru = {100.0f, 0.0f};
    }
    Draw(60);
    // Each shot goes to a point of the crate's face: a camera of the test's own gives the
    // weapon manager its ray (the picture stays the aiming camera's).
    Camera* aim = &world_.CreateObject("KameraUji").AddComponent<Camera>();
    aim->SetEnabled(false);
    auto fireAt = [&](Vector3 to) {
        WorldScope scope(world_);
        SceneObject* muzzle = pc->TempatSpawn.Get();
        const Vector3 from = muzzle->Position();
        aim->Object().SetPositionAndRotation(from, Quaternion::LookRotation(to - from));
        wm->BantuBidik = false;
        wm->PeluruNembak(muzzle, aim);
    };
    auto fire = [&](float dx, float dy) {
        const Vector3 from = pc->TempatSpawn->Position();
        fireAt({from.x + dx, from.y + dy, 4.75f});
    };
    const Vector3 muzzle = pc->TempatSpawn->Position();
    // First across the view, to the right, at the pillar standing at (-16, 2.5, 0).
    fireAt({-15.4f, 2.0f, 0.0f});
    Draw(1);
    Save("arena_shot_flash.png");
    float mx = 0, my = 0;
    ASSERT_TRUE(Shown(muzzle, mx, my));
    std::vector<SceneObject*> flashes;
    for (const auto& o : world_.Objects())
        if (o->Name() == scenes::kKilatTembakan && o->ActiveInHierarchy())
            flashes.push_back(o.get());
    ASSERT_EQ(flashes.size(), 1u);
    std::vector<std::uint8_t> lit = pixels_;
    ShowMeshes(*flashes[0], false);
    Draw(0);
    EXPECT_GT(Changed(lit, pixels_, mx, my, 10), 40) << "the flash at the muzzle";
    ShowMeshes(*flashes[0], true);
    // Five frames on, the streak is 2.5 m long and 8 m out.
    Draw(5);
    Save("arena_shot_streak.png");
    std::vector<game::JejakPeluru*> rounds;
    world_.FindObjectsOfType(rounds);
    ASSERT_EQ(rounds.size(), 1u);
    SceneObject* garis = rounds[0]->Garis.Get();
    ASSERT_NE(garis, nullptr);
    ASSERT_TRUE(garis->ActiveInHierarchy());
    float gx = 0, gy = 0;
    ASSERT_TRUE(Shown(garis->Position(), gx, gy));
    std::vector<std::uint8_t> streak = pixels_;
    garis->SetActive(false);
    Draw(0);
    EXPECT_GT(Changed(streak, pixels_, gx, gy, 3), 3) << "the streak on the round's line";
    garis->SetActive(true);

    // A burst across the face: dark marks where the rounds landed.
    for (int i = 0; i < 9; ++i) {
        fire(-0.1f + 0.13f * float(i), -0.3f + 0.08f * float(i % 3));
        Draw(3);
    }
    Draw(20);
    Save("arena_shot_marks.png");
    std::vector<SceneObject*> marks;
    for (const auto& o : world_.Objects())
        if (o->Name() == scenes::kBekasPeluru && o->ActiveInHierarchy()) marks.push_back(o.get());
    EXPECT_EQ(marks.size(), 10u) << "the pillar's and the crate's";
    std::vector<std::uint8_t> marked = pixels_;
    for (SceneObject* m : marks) ShowMeshes(*m, false);
    Draw(0);
    int darker = 0;
    for (SceneObject* m : marks) {
        float x = 0, y = 0;
        ASSERT_TRUE(Shown(m->Position(), x, y));
        darker += Changed(marked, pixels_, x, y, 2) > 3 ? 1 : 0;
    }
    EXPECT_GE(darker, 8) << "the marks show on the face";
    for (SceneObject* m : marks) ShowMeshes(*m, true);

    // The hit marker around the crosshair, then gone.
    Draw(0);
    std::vector<std::uint8_t> plain = pixels_;
    {
        WorldScope scope(world_);
        game::TandaKena::Kena();
    }
    Draw(1);
    Save("arena_hit_marker.png");
    arena::Rect x = ScreenRectOf("TandaKena");
    EXPECT_GT(Changed(plain, pixels_, x.x + x.width * 0.5f, kHeight - (x.y + x.height * 0.5f),
                      static_cast<int>(x.width * 0.5f)),
              60);
    Draw(20);
    EXPECT_FALSE(game::TandaKena::instance.In(world_)->Tampak());
}

// The tap arena in play: enemies walking down the field, one thrown up and spinning after a
// touch, the score and level labels and the level bar after two kills; then the defeat screen
// with the score and the best score.
TEST_F(GameViewTest, TapArenaInPlayShowsTheEnemiesTheLabelsAndTheBarThenTheDefeatScreen) {
    ASSERT_TRUE(world_.LoadSceneNow(scenes::kTapArenaScene));
    Draw(7 * 60);  // three enemies on their way
    auto* gs = world_.FindObjectOfType<game::GameSystem>();
    ASSERT_NE(gs, nullptr);
    {
        WorldScope scope(world_);
        for (int i = 0; i < 2; ++i) {
            gs->TambahScore(100.0f);
            gs->SetTeks();
        }
    }
    std::vector<SceneObject*> enemies;
    world_.FindAllWithTag("Enemy", enemies);
    ASSERT_GE(enemies.size(), 3u);
    // The one nearest the defended spot takes a touch; the others walk on.
    std::sort(enemies.begin(), enemies.end(),
              [](SceneObject* a, SceneObject* b) { return a->Position().z < b->Position().z; });
    SceneObject* hit = enemies.front();
    SceneObject* walker = enemies.back();
    auto* input = world_.GetSystem<InputSystem>();
    InputFeed down;
    down.TouchDown(1, Projected(hit->Position() + Vector3{0.0f, 0.85f, 0.0f}));
    input->Push(down);
    Draw(1);
    InputFeed up;
    up.TouchUp(1, {kWidth / 2.0f, kHeight - 1.0f});  // lifted over the sky
    input->Push(up);
    Draw(32);  // the bar's tween is over
    Save("tap_arena.png");
    ASSERT_FALSE(view_.Stats().overview);
    std::vector<std::uint8_t> shown = pixels_;
    EXPECT_TRUE(hit->GetComponent<game::En_Control>()->IsDead);
    EXPECT_GT(hit->Position().y, 0.3f) << "thrown up";

    // Both enemies are drawn where the camera puts them.
    for (SceneObject* e : {hit, walker}) {
        float x = 0, y = 0;
        ASSERT_TRUE(Shown(e->Position() + Vector3{0.0f, 0.85f, 0.0f}, x, y));
        ShowMeshes(*e, false);
        Draw(0);
        EXPECT_GT(Changed(shown, pixels_, x, y, 4), 20) << e->Name();
        ShowMeshes(*e, true);
    }
    Draw(0);

    // The labels have their digits; the bar is two fifths of its 720 units, in its colour.
    for (const char* label : {"Teks_Score", "Teks_Level"})
        EXPECT_GT(CountIn(ScreenRectOf(label), White), 40) << label;
    EXPECT_NEAR(gs->Ui_Slider->Size().x, 2.0f * 720.0f / 5.0f, 0.5f);
    arena::Rect bar = ScreenRectOf("Ui_Slider");
    EXPECT_GT(bar.width, 40.0f);
    EXPECT_TRUE(Yellowish(AtScreen({bar.x + bar.width * 0.5f, bar.y + bar.height * 0.5f})));
    EXPECT_FALSE(Yellowish(AtScreen({bar.x + bar.width + 8.0f, bar.y + bar.height * 0.5f})));

    {
        WorldScope scope(world_);
        gs->GameSelesai();
    }
    Draw(2);
    Save("tap_arena_defeat.png");
    SceneObject* kalah = gs->UI_Kalah.Get();
    ASSERT_NE(kalah, nullptr);
    EXPECT_EQ(kalah->FindChild("Teks_Score")->GetComponent<Text>()->text, "200");
    EXPECT_EQ(kalah->FindChild("Teks_BestScore")->GetComponent<Text>()->text, "200");
    for (const char* label : {"UI_Kalah/Teks_Score", "UI_Kalah/Teks_BestScore", "UI_Kalah/Judul"}) {
        SceneObject* o = world_.Find(std::string("HUD/") + label);
        ASSERT_NE(o, nullptr) << label;
        EXPECT_GT(CountIn(o->GetComponent<RectTransform>()->ScreenRect(), White), 40) << label;
    }
}

TEST_F(GameViewTest, MainMenuShowsTheBalancesTheNameAndThePlayButtons) {
    ASSERT_TRUE(world_.HasScene("MainMenu"));
    auto& store = world_.GetSystem<store::StoreSystem>()->Store();
    game::profile::SetKoin(store, 1250);
    game::profile::SetGem(store, 7);
    game::profile::SetSavedNama(store, "Budi");
    ASSERT_TRUE(world_.LoadSceneNow("MainMenu"));
    Draw(60);  // the play buttons have popped in
    Save("menu.png");
    // The balances and the name have their digits and letters in their boxes.
    for (const char* label : {"TeksDuit", "TeksGem", "TeksNamaPlayer", "Judul"})
        EXPECT_GT(CountIn(ScreenRectOf(label), White), 15) << label;
    // The play buttons in their colours, each at full size.
    arena::Rect single = ScreenRectOf("Btn_MainSendiri");
    EXPECT_GT(single.width, 200.0f);
    EXPECT_GT(CountIn(single, Greenish), single.width * single.height * 0.3f);
    arena::Rect online = ScreenRectOf("Btn_MainOnline");
    EXPECT_GT(CountIn(online, Bluish), online.width * online.height * 0.3f);
    arena::Rect coin = ScreenRectOf("IkonKoin");
    EXPECT_GT(CountIn(coin, Yellowish), 40);
    // With a name stored the name panel stays closed.
    EXPECT_EQ(world_.Find("Gui_Nama"), nullptr);
}

TEST_F(GameViewTest, RewardScreenCoversTheArenaWithTheCountedReward) {
    ASSERT_TRUE(world_.LoadSceneNow("GameOnline"));
    Draw(5);
    arena::Rect fire = ScreenRectOf("Btn_Tembak");
    std::vector<std::uint8_t> before = pixels_;
    {
        WorldScope s(world_);
        game::GameSystemOnline::instance.Get()->TambahScore(250);
        world_.FindObjectOfType<game::PlayerControl>()->HP = 1;
        world_.Instantiate(scenes::kDuri, world_.FindWithTag("Player")->Position());
    }
    Draw(150);  // the death, the buttons popping in and the count reaching the reward
    Save("reward.png");
    // The reward counted up to 20 in its label, and the claim button is green.
    EXPECT_EQ(world_.Find("Teks_Koin_Bonus")->GetComponent<Text>()->text, "20");
    EXPECT_GT(CountIn(ScreenRectOf("Teks_Koin_Bonus"), Yellowish), 30);
    arena::Rect claim = ScreenRectOf("Btn_Claim");
    EXPECT_GT(CountIn(claim, Greenish), claim.width * claim.height * 0.3f);
    // The display's fire button lies under the dimmed cover: darker than it was.
    auto brightness = [&](const std::vector<std::uint8_t>& px, arena::Rect r) {
        long sum = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                const int wy = kHeight - 1 - y;
                const std::size_t i = (static_cast<std::size_t>(wy) * kWidth + x) * 4;
                sum += px[i] + px[i + 1] + px[i + 2];
            }
        return sum;
    };
    EXPECT_LT(brightness(pixels_, fire) * 2, brightness(before, fire));
}

}  // namespace
}  // namespace arena::render
