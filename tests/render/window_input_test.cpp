// The window's whole input path on the online arena: SDL events pushed into the offscreen
// window's queue, read by Window::PollEvents, turned into touches and the mouse by the input
// bridge, routed by the interface to the arena's own heads-up display. What a desktop mouse or
// a phone's fingers do in the window, without a display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/player/player_control.h"
#include "game/weapons/weapon_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mixer.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/touch_drag_field.h"
#include "platform/ui/virtual_joystick.h"
#include "render/input_bridge.h"
#include "render/offscreen.h"
#include "render/window.h"
#include "scenes/game_world.h"
#include "tests/render/offscreen_surface.h"

namespace arena::render {
namespace {

// The program's shared surface has this size (see game_view_test.cpp).
constexpr int kWidth = 960;
constexpr int kHeight = 540;

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        Offscreen* surface = test::SharedOffscreen(kWidth, kHeight, error);
        if (!surface) GTEST_SKIP() << "no GL ES 3.0 context here: " << error;
        window_ = &surface->GetWindow();
        std::vector<WindowEvent> stale;
        window_->PollEvents(stale);  // whatever an earlier test left in the queue
        scenes::SetUpGameWorld(world_, {.inMemoryStore = true,
                                        .screenWidth = static_cast<float>(kWidth),
                                        .screenHeight = static_cast<float>(kHeight)});
        if (!world_.HasScene("GameOnline")) GTEST_SKIP() << "the online arena is not registered";
        ASSERT_TRUE(world_.LoadSceneNow("GameOnline"));
        Frames(30);  // the character lands
        SceneObject* player = world_.FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        player_ = player->GetComponent<game::PlayerControl>();
        ASSERT_NE(player_, nullptr);
        SceneObject* stick = world_.Find("JoystickKiri");
        ASSERT_NE(stick, nullptr);
        joystick_ = stick->GetComponent<VirtualJoystick>();
        ASSERT_NE(joystick_, nullptr);
    }
    void TearDown() override {
        // The window outlives the test: leave it focused and its queue empty.
        if (window_ && !window_->Focused()) Frame({WindowEventOf(SDL_WINDOWEVENT_FOCUS_GAINED)});
        std::vector<WindowEvent> stale;
        if (window_) window_->PollEvents(stale);
    }

    // One frame: the events go through SDL's queue and the window, then the bridge, then the
    // world steps, as in the game's loop.
    void Frame(std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        std::vector<WindowEvent> read;
        window_->PollEvents(read);
        bridge_.Feed(world_, read, window_->Width(), window_->Height(), window_->HasTouchScreen());
        world_.Step(1.0f / 60.0f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame({});
    }

    // Window pixels (origin top left) of a point of the engine's screen (origin bottom left).
    static SDL_Point ToWindow(Vector2 screen) {
        return {static_cast<int>(std::lround(screen.x)),
                static_cast<int>(std::lround(static_cast<float>(kHeight) - screen.y))};
    }
    SDL_Point CentreOf(const char* name) {
        SceneObject* o = world_.Find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        arena::Rect r = o->GetComponent<RectTransform>()->ScreenRect();
        return ToWindow({r.x + r.width / 2, r.y + r.height / 2});
    }

    static SDL_Event Button(Uint32 type, SDL_Point p, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = p.x;
        e.button.y = p.y;
        return e;
    }
    static SDL_Event Motion(SDL_Point p, SDL_Point from, bool held) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.state = held ? SDL_BUTTON_LMASK : 0;
        e.motion.x = p.x;
        e.motion.y = p.y;
        e.motion.xrel = p.x - from.x;
        e.motion.yrel = p.y - from.y;
        return e;
    }
    static SDL_Event Finger(Uint32 type, SDL_FingerID finger, SDL_Point p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = static_cast<float>(p.x) / kWidth;  // fingers come normalised
        e.tfinger.y = static_cast<float>(p.y) / kHeight;
        e.tfinger.pressure = 1.0f;
        return e;
    }
    static SDL_Event KeyOf(Uint32 type, SDL_Scancode code, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = sym;
        return e;
    }
    // A key pressed in one frame and let go in the next.
    void Press(SDL_Scancode code, SDL_Keycode sym) {
        Frame({KeyOf(SDL_KEYDOWN, code, sym)});
        Frame({KeyOf(SDL_KEYUP, code, sym)});
    }
    static SDL_Event RightButton(Uint32 type, SDL_Point p) {
        SDL_Event e = Button(type, p);
        e.button.button = SDL_BUTTON_RIGHT;
        return e;
    }
    static SDL_Event WindowEventOf(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }

    int JumpsHeard() {
        int n = 0;
        for (const audio::PlayRecord& r :
             world_.GetSystem<audio::AudioSystem>()->GetMixer().Record())
            n += r.name == "jump" ? 1 : 0;
        return n;
    }
    Vector3 PlayerAt() const { return player_->Object().Position(); }

    World world_{3};
    Window* window_ = nullptr;
    InputBridge bridge_;
    game::PlayerControl* player_ = nullptr;
    VirtualJoystick* joystick_ = nullptr;
};

TEST_F(WindowInputTest, MouseClickOnTheJumpButtonJumpsOnceAndOnTheWeaponBarTakesTheGun) {
    ASSERT_TRUE(player_->BisaLoncat);
    SDL_Point loncat = CentreOf("Btn_Loncat");
    Frame({Motion(loncat, loncat, false), Button(SDL_MOUSEBUTTONDOWN, loncat)});
    Frame({Button(SDL_MOUSEBUTTONUP, loncat)});
    Frames(5);
    EXPECT_FALSE(player_->BisaLoncat) << "the press reached the jump button";
    EXPECT_EQ(JumpsHeard(), 1) << "one click is one press, not a touch as well";
    EXPECT_EQ(bridge_.MouseTouchDown(), false);

    // The first gun's button on the weapon bar: a click (press and release on it) takes it.
    ASSERT_FALSE(player_->IsPakeSenjata);
    ASSERT_NE(player_->IDSenjata, 0);
    SDL_Point pistol = CentreOf("Btn_Senjata0");
    Frame({Motion(pistol, loncat, false), Button(SDL_MOUSEBUTTONDOWN, pistol)});
    Frame({Button(SDL_MOUSEBUTTONUP, pistol)});
    Frames(2);
    EXPECT_TRUE(player_->IsPakeSenjata);
    EXPECT_EQ(player_->IDSenjata, 0);
}

TEST_F(WindowInputTest, KeysAndTheMousePlayTheArenaAtADesk) {
    auto* weapons = player_->Object().GetComponent<game::WeaponManager>();
    ASSERT_NE(weapons, nullptr);
    // Space jumps.
    ASSERT_TRUE(player_->BisaLoncat);
    Press(SDL_SCANCODE_SPACE, SDLK_SPACE);
    Frames(3);
    EXPECT_FALSE(player_->BisaLoncat);
    EXPECT_EQ(JumpsHeard(), 1);
    Frames(120);  // landed

    // 2 and 3 take the guns, 1 the sword again.
    Press(SDL_SCANCODE_3, SDLK_3);
    EXPECT_TRUE(player_->IsPakeSenjata);
    EXPECT_EQ(player_->IDSenjata, 1);
    Press(SDL_SCANCODE_1, SDLK_1);
    EXPECT_FALSE(player_->IsPakeSenjata);
    Press(SDL_SCANCODE_2, SDLK_2);
    ASSERT_TRUE(player_->IsPakeSenjata);
    ASSERT_EQ(player_->IDSenjata, 0);

    // The left button held on the open field fires at the gun's pace; letting go stops it.
    const float loaded = weapons->Tembakan[0].Peluru.x;
    const SDL_Point field{kWidth / 2 + 120, kHeight / 3};
    Frame({Motion(field, field, false), Button(SDL_MOUSEBUTTONDOWN, field)});
    Frames(40);
    Frame({Button(SDL_MOUSEBUTTONUP, field)});
    const float afterBurst = weapons->Tembakan[0].Peluru.x;
    EXPECT_LT(afterBurst, loaded) << "held fire spent rounds";
    Frames(40);
    EXPECT_EQ(weapons->Tembakan[0].Peluru.x, afterBurst) << "released, it stops";

    // A left click on a display button is that button's, not a shot.
    SDL_Point melee = CentreOf("Btn_Melee");
    Frame({Motion(melee, field, false), Button(SDL_MOUSEBUTTONDOWN, melee)});
    Frame({Button(SDL_MOUSEBUTTONUP, melee)});
    Frames(30);
    EXPECT_EQ(weapons->Tembakan[0].Peluru.x, afterBurst);
    Press(SDL_SCANCODE_2, SDLK_2);

    // R reloads the gun in hand.
    const float reserve = weapons->Tembakan[0].Peluru.y;
    Press(SDL_SCANCODE_R, SDLK_r);
    Frames(100);  // the pistol reloads in 1.2 s
    EXPECT_EQ(weapons->Tembakan[0].Peluru.x, loaded);
    EXPECT_LT(weapons->Tembakan[0].Peluru.y, reserve);

    // The right button held turns the camera with the mouse; moving without it does not.
    const float angle = player_->CameraAngle;
    SDL_Point at{200, 200};
    Frame({Motion(at, at, false)});
    Frame({Motion({240, 200}, at, false)});
    EXPECT_FLOAT_EQ(player_->CameraAngle, angle);
    Frame({RightButton(SDL_MOUSEBUTTONDOWN, {240, 200})});
    Frame({Motion({300, 200}, {240, 200}, false)});
    EXPECT_GT(player_->CameraAngle, angle + 5.0f);
    Frame({RightButton(SDL_MOUSEBUTTONUP, {300, 200})});
}

TEST_F(WindowInputTest, MouseDragOnTheStickMovesItsValueAndWalksTheCharacter) {
    const Vector2 centre = joystick_->CentreScreenPosition();
    const float radius = joystick_->RadiusPixels();
    ASSERT_GT(radius, 20.0f);
    const SDL_Point from = ToWindow(centre);
    const SDL_Point half = ToWindow(centre + Vector2{0, radius * 0.5f});
    const SDL_Point up = ToWindow(centre + Vector2{0, radius});  // window y runs down
    const Vector3 start = PlayerAt();

    Frame({Motion(from, from, false), Button(SDL_MOUSEBUTTONDOWN, from)});
    EXPECT_TRUE(joystick_->IsPressed());
    Frame({Motion(half, from, true)});
    EXPECT_NEAR(joystick_->Vertical(), 0.5f, 0.05f);
    Frame({Motion(up, half, true)});
    EXPECT_NEAR(joystick_->Vertical(), 1.0f, 0.05f);
    EXPECT_NEAR(joystick_->Horizontal(), 0.0f, 0.05f);
    Frames(40);
    EXPECT_GT((PlayerAt() - start).Magnitude(), 0.5f) << "held up, the character walks";

    Frame({Button(SDL_MOUSEBUTTONUP, up)});
    EXPECT_FALSE(joystick_->IsPressed());
    EXPECT_EQ(joystick_->Value(), (Vector2{}));
}

TEST_F(WindowInputTest, TwoFingersSteerAndTurnTheCameraAndATouchIsNotAlsoAClick) {
    const Vector2 centre = joystick_->CentreScreenPosition();
    const float radius = joystick_->RadiusPixels();
    const SDL_Point stick = ToWindow(centre);
    const SDL_Point right = ToWindow(centre + Vector2{radius, 0});
    const SDL_Point drag{kWidth * 3 / 4, kHeight * 2 / 5};  // the camera's field, right half
    const float angle = player_->CameraAngle;

    Frame({Finger(SDL_FINGERDOWN, 501, stick), Finger(SDL_FINGERDOWN, 77, drag)});
    EXPECT_TRUE(joystick_->IsPressed());
    SDL_Point to = drag;
    for (int i = 1; i <= 4; ++i) {
        SDL_Point next{drag.x + 20 * i, drag.y + 3 * i};
        Frame({Finger(SDL_FINGERMOTION, 501, right), Finger(SDL_FINGERMOTION, 77, next)});
        to = next;
    }
    EXPECT_NEAR(joystick_->Horizontal(), 1.0f, 0.05f);
    EXPECT_NE(player_->CameraAngle, angle) << "the drag on the right half turned the camera";
    Frame({Finger(SDL_FINGERUP, 501, right), Finger(SDL_FINGERUP, 77, to)});
    EXPECT_EQ(joystick_->Value(), (Vector2{}));
    EXPECT_EQ(bridge_.FingersDown(), 0);

    // SDL may copy a touch as a mouse press; the copy is dropped, so the button hears the
    // finger alone and the game sees no mouse button.
    auto& input = *world_.GetSystem<InputSystem>();
    SDL_Point loncat = CentreOf("Btn_Loncat");
    Frame({Finger(SDL_FINGERDOWN, 9, loncat),
           Button(SDL_MOUSEBUTTONDOWN, loncat, SDL_TOUCH_MOUSEID)});
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_EQ(input.TouchCount(), 1);
    Frame({Finger(SDL_FINGERUP, 9, loncat), Button(SDL_MOUSEBUTTONUP, loncat, SDL_TOUCH_MOUSEID)});
    Frames(3);
    EXPECT_EQ(JumpsHeard(), 1);
    EXPECT_FALSE(player_->BisaLoncat);
}

TEST_F(WindowInputTest, LosingFocusLetsGoOfTheStickAndIgnoresPressesUntilItComesBack) {
    const Vector2 centre = joystick_->CentreScreenPosition();
    const SDL_Point from = ToWindow(centre);
    const SDL_Point up = ToWindow(centre + Vector2{0, joystick_->RadiusPixels()});
    Frame({Motion(from, from, false), Button(SDL_MOUSEBUTTONDOWN, from)});
    Frame({Motion(up, from, true)});
    ASSERT_GT(joystick_->Vertical(), 0.9f);

    Frame({WindowEventOf(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(window_->Focused());
    EXPECT_FALSE(joystick_->IsPressed());
    EXPECT_EQ(joystick_->Value(), (Vector2{}));
    const Vector3 still = PlayerAt();
    SDL_Point loncat = CentreOf("Btn_Loncat");
    Frame({Button(SDL_MOUSEBUTTONUP, up), Motion(loncat, up, false),
           Button(SDL_MOUSEBUTTONDOWN, loncat)});
    Frame({Button(SDL_MOUSEBUTTONUP, loncat)});
    Frames(20);
    EXPECT_TRUE(player_->BisaLoncat) << "no press while out of focus";
    EXPECT_LT((PlayerAt() - still).Magnitude(), 0.2f) << "the character stopped";

    Frame({WindowEventOf(SDL_WINDOWEVENT_FOCUS_GAINED)});
    Frame({Button(SDL_MOUSEBUTTONDOWN, loncat)});
    Frame({Button(SDL_MOUSEBUTTONUP, loncat)});
    EXPECT_FALSE(player_->BisaLoncat) << "presses work again";
}

}  // namespace
}  // namespace arena::render
