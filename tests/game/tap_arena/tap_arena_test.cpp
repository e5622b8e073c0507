// The tap arena on the real engine: the game's own scene with its physics, navigation mesh,
// tweens, sound bank and store, driven by touches through the input system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/arena/stored_profile.h"
#include "game/tap_arena/en_control.h"
#include "game/tap_arena/game_spawner.h"
#include "game/tap_arena/game_system.h"
#include "game/tap_arena/ui_kalah.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mixer.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav_agent.h"
#include "platform/store/store_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/game_world.h"
#include "scenes/menu/main_menu.h"
#include "scenes/tap_arena/tap_arena.h"
#include "scenes/tap_arena/tap_arena_templates.h"

namespace arena::game {
namespace {

namespace profile = arena::game::profile;

// A power of two, so that spawn intervals are whole numbers of frames.
constexpr float kDt = 1.0f / 64.0f;
// An open stretch of the field, clear of cover between it and the camera.
const Vector3 kLapangan{2.0f, 0.0f, 10.0f};
// A screen point whose ray passes over the far wall and hits nothing.
constexpr Vector2 kLangit{640.0f, 719.0f};

// Shared by the TEST_F cases: each gets a fresh world with the tap arena loaded, drives it by
// pushing input and running frames, and reads the results back from components, labels, the log
// and the mixer's record.
struct TapArenaTest : ::testing::Test {
    World world{3};
    // Both pointers reach into the loaded scene and dangle once it is loaded again, so a test that
    // reloads must look up what it still uses.
    GameSystem* gs = nullptr;
    GameSpawner* spawner = nullptr;
    // TapAt counts up from 1 and gives no id twice. Tests that push touches by hand use 77 and 99,
    // far above what TapAt reaches here.
    TouchId nextTouch = 1;

    // Loads the scene but runs no frame, which is why tests can still change thresholds and
    // intervals before their first Step. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        scenes::SetUpGameWorld(world, {.inMemoryStore = true});
        ASSERT_TRUE(world.LoadSceneNow(scenes::kTapArenaScene));
        gs = world.FindObjectOfType<GameSystem>();
        spawner = world.FindObjectOfType<GameSpawner>();
        ASSERT_NE(gs, nullptr);
        ASSERT_NE(spawner, nullptr);
    }

    // Most cases place their own enemies.
    void StopSpawner() { spawner->SetEnabled(false); }
    // At 64 frames to the second, Step(64) is one second of play.
    void Step(int frames = 1) { world.RunFrames(frames, kDt); }
    bool Active() { return GameSystem::IsGameActive.In(world); }

    // Turns the enemy half a circle about the up axis so that it faces the world's -z, the way it
    // walks. The reference is good until the enemy is destroyed.
    En_Control& Spawn(const char* templateName, Vector3 at) {
        SceneObject* o =
            world.Instantiate(templateName, at, Quaternion::AngleAxis(180.0f, Vector3::Up()));
        EXPECT_NE(o, nullptr);
        return *o->GetComponent<En_Control>();
    }
    // Where the body of an enemy shows on the screen.
    Vector2 ScreenOf(const En_Control& e) {
        // Aims 0.8 above the object's position, at the body rather than the ground it stands on.
        // The point goes stale as the enemy moves, so take it right before the touch.
        Vector3 s = Camera::Main(world)->WorldToScreenPoint(e.Object().Position() +
                                                            Vector3{0.0f, 0.8f, 0.0f});
        return {s.x, s.y};
    }
    // Fingers down at these points for one frame. A touch counts in every frame it is listed,
    // the one it ends in too, so they slide off into the sky above the field to be lifted.
    void TapAt(const std::vector<Vector2>& points) {
        // Runs exactly one frame, the one in which the touches land, so their effect can be
        // checked as soon as this returns.
        auto* input = world.GetSystem<InputSystem>();
        InputFeed down;
        std::vector<TouchId> ids;
        for (Vector2 p : points) {
            ids.push_back(nextTouch++);
            down.TouchDown(ids.back(), p);
        }
        input->Push(down);
        Step();
        InputFeed up;
        for (TouchId id : ids) up.TouchUp(id, kLangit);
        // The lift waits in the input system until the caller's next frame. By then the finger is
        // over the sky, so the frame that ends the touch cannot score a second hit.
        input->Push(up);
    }
    // Puts all fingers on the same point under separate touch ids, so two fingers mean two hits in
    // one frame.
    void Tap(const En_Control& e, int fingers = 1) {
        TapAt(std::vector<Vector2>(static_cast<std::size_t>(fingers), ScreenOf(e)));
    }
    // Costs one frame, which tests that count frames must include. The release is taken in with
    // the next frame, so a second call is seen as a new press.
    void PressSpace() {
        auto* input = world.GetSystem<InputSystem>();
        InputFeed f;
        f.KeyDown(Key::Space);
        input->Push(f);
        Step();
        InputFeed up;
        up.KeyUp(Key::Space);
        input->Push(up);
    }

    int Count(std::string_view name) {
        int n = 0;
        // An object marked for destruction can still be listed, so it is skipped to count what is
        // left in play.
        for (const auto& o : world.Objects())
            if (o->Name() == name && !o->IsDestroyPending()) ++n;
        return n;
    }
    // Counts by tag and so takes in both enemy templates, where Count needs one exact name.
    int Enemies() {
        std::vector<SceneObject*> found;
        world.FindAllWithTag("Enemy", found);
        return static_cast<int>(std::count_if(
            found.begin(), found.end(), [](SceneObject* o) { return !o->IsDestroyPending(); }));
    }
    std::string Label(const char* path) {
        SceneObject* o = world.Find(path);
        return o ? o->GetComponent<Text>()->text : "<none>";
    }
    float BarWidth() { return gs->Ui_Slider->Size().x; }
    // Matches part of a line anywhere in the log so far. To prove that a message came again, clear
    // the log first.
    bool Logged(std::string_view line) {
        for (const LogLine& l : world.GetLog().Lines())
            if (l.text.find(line) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& r : world.GetSystem<audio::AudioSystem>()->GetMixer().Record())
            out.push_back(r.name);
        return out;
    }
    // Counts over the whole test, since the record is not cleared between steps. Names must match
    // exactly.
    int Played(std::string_view name) {
        auto s = Sounds();
        return static_cast<int>(std::count(s.begin(), s.end(), std::string(name)));
    }
    // A kill as a dying enemy pays it.
    void Kill(float score) {
        // Game code called from outside a frame needs its world made current first. No enemy and
        // no frame is involved: the level and its label change at once, while the bar and the
        // score label need frames to catch up.
        WorldScope scope(world);
        gs->TambahScore(score);
        gs->SetTeks();
    }
    store::KeyValueStore& Store() { return *store::StoreSystem::Of(world); }
};

TEST_F(TapArenaTest, TheFirstFrameWritesTheLabelsAndEmptiesTheBar) {
    gs->Ui_Slider->SetSize({300.0f, 30.0f});  // the tween starts from whatever it finds
    Step();
    EXPECT_TRUE(Active());
    EXPECT_EQ(Label("HUD/Teks_Score"), "0");
    EXPECT_EQ(Label("HUD/Teks_Level"), "Level - 1");
    EXPECT_LT(gs->Teks_Score->Object().LocalScale().x, 0.5f) << "the score pops in from nothing";
    // With the first frame this makes 41, about 0.64 s, by which time both the bar's and the
    // label's tweens have ended.
    Step(40);
    EXPECT_FLOAT_EQ(BarWidth(), 0.0f);
    EXPECT_FLOAT_EQ(gs->Ui_Slider->Size().y, 30.0f) << "the bar keeps its height";
    EXPECT_NEAR(gs->Teks_Score->Object().LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(TapArenaTest, TheScoreLabelEasesAnEighthOfTheGapAFrameRoundedUp) {
    StopSpawner();
    Step();
    Kill(100.0f);
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        Step();
        shown.push_back(Label("HUD/Teks_Score"));
    }
    // The running value gains an eighth of what is missing: 12.5, then 12.5 + 87.5 / 8 = 23.44,
    // then 23.44 + 76.56 / 8 = 33.01. Rounded up these show as 13, 24 and 34.
    EXPECT_EQ(shown, (std::vector<std::string>{"13", "24", "34"}));
    // The gap shrinks to 7/8 a frame, so from 100 it is below one point after 35 frames, and 200
    // leave ample room. The running value itself stays short of the score; rounding up makes the
    // label whole.
    Step(200);
    EXPECT_EQ(Label("HUD/Teks_Score"), "100");
    EXPECT_LT(gs->DataScoreSementara, 100.0f) << "shown whole once the gap is below a point";
}

TEST_F(TapArenaTest, KillsRaiseTheLevelAtEachThresholdAndTheBarStartsAgain) {
    StopSpawner();
    // Replaced before the first frame, so that a few kills are enough to pass two levels.
    gs->DataNaikLevel = {5, 8, 10};
    Step();
    for (int i = 0; i < 4; ++i) Kill(100.0f);
    Step(40);
    // Four of five kills fill 4/5 of the 720 wide bar, which is 576.
    EXPECT_NEAR(BarWidth(), 4.0f * 720.0f / 5.0f, 0.01f);
    EXPECT_EQ(Label("HUD/Teks_Level"), "Level - 1");
    Kill(100.0f);
    Step(40);
    EXPECT_EQ(gs->IDLevel, 1);
    EXPECT_EQ(gs->DataMusuh, 0.0f);
    EXPECT_EQ(Label("HUD/Teks_Level"), "Level - 2");
    EXPECT_FLOAT_EQ(BarWidth(), 0.0f) << "the full width is never reached";
    // The kill count went back to zero with the level, so the second threshold takes 8 further
    // kills, not 8 in total. Seven leave the level alone and the eighth raises it, making 13 kills
    // and 1300 points.
    for (int i = 0; i < 7; ++i) Kill(100.0f);
    EXPECT_EQ(Label("HUD/Teks_Level"), "Level - 2");
    Kill(100.0f);
    EXPECT_EQ(Label("HUD/Teks_Level"), "Level - 3");
    EXPECT_FLOAT_EQ(gs->DataScore, 1300.0f);
}

TEST_F(TapArenaTest, AThresholdThatIsNotAWholeNumberIsNeverMet) {
    StopSpawner();
    // The count goes from 4 to 5 and never equals 4.5, so the level stays while the bar keeps
    // growing: 6 / 4.5 of 720 is 960.
    gs->DataNaikLevel = {4.5f, 8};
    Step();
    for (int i = 0; i < 6; ++i) Kill(10.0f);
    Step(40);
    EXPECT_EQ(gs->IDLevel, 0);
    EXPECT_NEAR(BarWidth(), 6.0f * 720.0f / 4.5f, 0.01f) << "grows past the full width";
}

// The lists end somewhere; the level does not. Past the end the last entry holds.
TEST_F(TapArenaTest, ALevelPastTheEndOfTheListsKeepsTheLastEntry) {
    StopSpawner();
    gs->DataNaikLevel = {2, 3};
    spawner->WaktuSpawn = {2.0f, 1.0f};
    Step();
    // The first level takes 2 kills and the second 3. The next two are past the end of the list
    // and reuse the 3, so 11 kills end exactly on level index 4.
    for (int i = 0; i < 2 + 3 + 3 + 3; ++i) Kill(1.0f);
    EXPECT_EQ(gs->IDLevel, 4);
    EXPECT_EQ(gs->Ambang(), 3.0f);
    EXPECT_EQ(spawner->Interval(), 1.0f);
    Kill(1.0f);
    Step(40);
    // One kill of three is 720 / 3 = 240, which shows that the bar too divides by the last entry.
    // The label counts from one, so index 4 reads as level 5.
    EXPECT_NEAR(BarWidth(), 240.0f, 0.01f);
    EXPECT_EQ(Label("HUD/Teks_Level"), "Level - 5");
}

TEST_F(TapArenaTest, OneHitKillsAOnePointEnemyAndThreeHitsAThreePointOne) {
    StopSpawner();
    Step();
    En_Control& kecil = Spawn(scenes::kMusuhKecil, kLapangan);
    Step(5);
    Tap(kecil);
    EXPECT_TRUE(kecil.IsDead);
    EXPECT_EQ(kecil.HP, 0);
    // The agent is checked a frame after the killing hit, not straight after the tap.
    Step();
    EXPECT_FALSE(kecil.MusuhNav) << "the agent is gone; only physics moves the body";

    En_Control& besar = Spawn(scenes::kMusuhBesar, kLapangan + Vector3{-6.0f, 0.0f, 4.0f});
    Step(30);
    for (int hit = 1; hit <= 2; ++hit) {
        // Enemies walk towards -z, so a larger z a few frames after the hit can only come from the
        // knock.
        const float before = besar.Object().Position().z;
        Tap(besar);
        Step(6);
        EXPECT_FALSE(besar.IsDead) << hit;
        EXPECT_GT(besar.Object().Position().z, before) << "knocked back against its walk " << hit;
    }
    EXPECT_EQ(besar.HP, 1);
    // Hits that do not kill leave the navigation agent in place, so the enemy can walk on.
    EXPECT_TRUE(besar.MusuhNav);
    Tap(besar);
    EXPECT_TRUE(besar.IsDead);
    // A hit plays one of two sounds, so their counts are added: one hit on the small enemy and
    // three on the big one make 4.
    EXPECT_EQ(Played("hit") + Played("melee"), 4) << "a hit sound for every hit";
    EXPECT_EQ(Played("death"), 2) << "a death sound for every killing hit";
}

TEST_F(TapArenaTest, AKilledEnemyIsThrownSpinsAndVanishesThreeSecondsLaterPayingOnce) {
    StopSpawner();
    Step();
    En_Control& e = Spawn(scenes::kMusuhKecil, kLapangan);
    Step(5);
    const float y0 = e.Object().Position().y;
    // Two fingers kill it: the second hit in the same frame repeats the death, and its
    // routine ends in the same frame as the first one's.
    Tap(e, 2);
    EXPECT_EQ(e.HP, -1);
    Step(10);
    EXPECT_GT(e.Object().Position().y, y0 + 0.3f) << "thrown up";
    EXPECT_TRUE(e.Anim->IsPlaying("putar"));
    Step(20);
    Tap(e);  // and hit again while dying
    EXPECT_EQ(e.HP, -2);
    const int vanishBefore = Count(scenes::kEfekAsap);
    // 3 s after the killing hit (which was 32 frames ago) it is gone, and paid once.
    Step(3 * 64 - 32 - 2);
    // The 158 frames above bring the time since the killing frame to 189, just short of 3 s. The
    // three below make it 192, which is 3 * 64.
    EXPECT_EQ(Enemies(), 1);
    EXPECT_EQ(gs->DataScore, 0.0f);
    Step(3);
    EXPECT_EQ(Enemies(), 0);
    EXPECT_FLOAT_EQ(gs->DataScore, 100.0f);
    EXPECT_EQ(gs->DataMusuh, 1.0f);
    EXPECT_EQ(Count(scenes::kEfekAsap), vanishBefore + 1);
    // The hit on the dying enemy came 31 frames after the first, so a routine of its own would end
    // well within these four seconds and pay again if it had outlived the enemy.
    Step(4 * 64);
    EXPECT_FLOAT_EQ(gs->DataScore, 100.0f) << "the later routines ended with the enemy";
    EXPECT_EQ(Played("explosion") + Played("kill_notice"), 1) << "one vanishing sound";
}

TEST_F(TapArenaTest, TwoFingersOnOneEnemyHitItTwiceAndARestingFingerEveryFrame) {
    StopSpawner();
    Step();
    En_Control& besar = Spawn(scenes::kMusuhBesar, kLapangan);
    Step(5);
    Tap(besar, 2);
    EXPECT_EQ(besar.HP, 1);
    // One hit effect per finger, although both hits fall in the same frame.
    EXPECT_EQ(Count(scenes::kEfekHit), 2);

    // Stands well to the side, so that the finger's ray meets this enemy and not the first one.
    En_Control& other = Spawn(scenes::kMusuhBesar, kLapangan + Vector3{-7.0f, 0.0f, 2.0f});
    Step(5);
    auto* input = world.GetSystem<InputSystem>();
    InputFeed down;
    down.TouchDown(99, ScreenOf(other));
    input->Push(down);
    // The finger is never lifted, and three frames at one hit each are enough for an enemy that
    // takes three hits.
    Step(3);
    EXPECT_LE(other.HP, 0) << "a resting finger hits in every frame";
    EXPECT_TRUE(other.IsDead);
}

TEST_F(TapArenaTest, ATouchOnTheFloorLogsAndChangesNothing) {
    StopSpawner();
    Step();
    const Vector3 floor = Camera::Main(world)->WorldToScreenPoint({-8.0f, 0.0f, 16.0f});
    // Taken before the tap: an equal count afterwards shows that no effect or other object was
    // made.
    const std::size_t objects = world.ObjectCount();
    TapAt({{floor.x, floor.y}});
    EXPECT_TRUE(Logged("Kena Yang lain"));
    EXPECT_EQ(Count(scenes::kEfekHit), 0);
    EXPECT_EQ(world.ObjectCount(), objects);
    EXPECT_EQ(gs->DataScore, 0.0f);
    // The defended spot's trigger lets rays through to the floor under it.
    world.GetLog().Clear();
    const Vector3 spot = Camera::Main(world)->WorldToScreenPoint({0.0f, 1.0f, -2.0f});
    TapAt({{spot.x, spot.y}});
    EXPECT_TRUE(Logged("Kena Yang lain"));
}

TEST_F(TapArenaTest, SpacePausesTheGameAndResumesItAlsoOnTheDefeatScreen) {
    Step(40);
    En_Control& e = Spawn(scenes::kMusuhBesar, kLapangan);
    Step(30);
    PressSpace();
    EXPECT_FALSE(Active());
    // The spawner is left running in this test, so that its count has something to hold still
    // during the pause.
    const float counted = spawner->Counted();
    const Vector3 held = e.Object().Position();
    Tap(e);
    // A full second, long enough for a walking enemy or a running count to show a clear change.
    Step(64);
    EXPECT_EQ(e.HP, 3) << "touches are ignored";
    EXPECT_EQ(spawner->Counted(), counted) << "the spawner's count stands";
    EXPECT_LT(Distance(e.Object().Position(), held), 0.05f) << "enemies stop where they are";
    EXPECT_FALSE(e.MusuhNav->Enabled());
    PressSpace();
    EXPECT_TRUE(Active());
    Step(30);
    EXPECT_GT(Distance(e.Object().Position(), held), 0.5f) << "and walk on";

    {
        WorldScope scope(world);
        gs->GameSelesai();
    }
    EXPECT_FALSE(Active());
    EXPECT_TRUE(gs->UI_Kalah->ActiveSelf());
    // Space flips the active state without regard to the defeat, so play goes on beneath the
    // screen, which the key does not hide.
    PressSpace();
    EXPECT_TRUE(Active());
    Tap(e);
    EXPECT_EQ(e.HP, 2) << "touches shoot again";
    EXPECT_TRUE(gs->UI_Kalah->ActiveSelf()) << "while the screen stays";
}

struct BestScoreCase {
    float score;
    int stored;  // -1: no key
    const char* shown;
    const char* best;
    int after;
};

TEST_F(TapArenaTest, TheDefeatScreenShowsTheScoreAndKeepsTheBestScore) {
    // Fractions of the score are cut off, so 250.7 shows and is stored as 250. The best score is
    // the larger of the stored and the new one, and a missing key counts for nothing.
    const BestScoreCase cases[] = {
        {250.7f, -1, "250", "250", 250},
        {250.0f, 300, "250", "300", 300},
        {300.0f, 300, "300", "300", 300},
        {0.0f, -1, "0", "0", 0},
    };
    for (const BestScoreCase& c : cases) {
        SCOPED_TRACE(c.score);
        // A fresh store for every case. Otherwise the 300 of the third case would still be the
        // best score in the last one.
        world.GetSystem<store::StoreSystem>()->Store() = store::KeyValueStore::OpenInMemory();
        if (c.stored >= 0) profile::SetScore(Store(), c.stored);
        ASSERT_TRUE(world.LoadSceneNow(scenes::kTapArenaScene));
        // The load replaced the scene's objects, so the pointer from before it must not be used
        // again.
        gs = world.FindObjectOfType<GameSystem>();
        Step();
        gs->DataScore = c.score;
        {
            WorldScope scope(world);
            gs->GameSelesai();
        }
        EXPECT_FALSE(Active());
        EXPECT_EQ(Label("HUD/UI_Kalah/Teks_Score"), c.shown);
        EXPECT_EQ(Label("HUD/UI_Kalah/Teks_BestScore"), c.best);
        EXPECT_EQ(profile::Score(Store()), c.after);
        // Matters most for a score of 0 with no key, where reading a default could look the same
        // as a stored 0.
        EXPECT_TRUE(Store().HasKey(profile::kScore));
    }
    // The mixer's record runs on across scene loads, so the four cases add up.
    EXPECT_GE(Played("defeat"), 4);
}

TEST_F(TapArenaTest, AKillThatPaysAfterTheDefeatShowsOnTheDefeatScreenAndInTheBestScore) {
    StopSpawner();
    Step();
    En_Control& e = Spawn(scenes::kMusuhKecil, kLapangan);
    Step(5);
    Tap(e);
    ASSERT_TRUE(e.IsDead);
    // The defeat falls one second into the three that the dying enemy takes to pay.
    Step(64);
    {
        WorldScope scope(world);
        gs->GameSelesai();  // another enemy reached the spot while this one was dying
    }
    EXPECT_EQ(Label("HUD/UI_Kalah/Teks_Score"), "0");
    // Ends 256 frames after the killing hit, 64 past the payment at 192. The defeat screen and the
    // stored best score must follow a score that changes after they were first written.
    Step(3 * 64);
    ASSERT_FLOAT_EQ(gs->DataScore, 100.0f) << "the dying enemy paid";
    EXPECT_EQ(Label("HUD/UI_Kalah/Teks_Score"), "100");
    EXPECT_EQ(Label("HUD/UI_Kalah/Teks_BestScore"), "100");
    EXPECT_EQ(profile::Score(Store()), 100);
    EXPECT_EQ(Label("HUD/Teks_Score"), "100") << "the score label above says the same";
}

// A finger down and up on a widget of the screen, as a player presses a button.
void PressWidget(World& world, const char* path) {
    SceneObject* o = world.Find(path);
    ASSERT_NE(o, nullptr) << path;
    const arena::Rect r = o->GetComponent<RectTransform>()->ScreenRect();
    const Vector2 p{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    InputFeed f;
    f.TouchDown(77, p);
    f.TouchUp(77, p);
    world.GetSystem<InputSystem>()->Push(f);
}

TEST_F(TapArenaTest, TheDefeatScreensButtonsPlayAgainAndGoToTheMenu) {
    StopSpawner();
    Step();
    {
        WorldScope scope(world);
        gs->GameSelesai();
    }
    Step();
    PressWidget(world, "HUD/UI_Kalah/Btn_MainLagi");
    // The reloaded scene has the same name, so the name cannot tell when the change is done. This
    // reference turns null when the old object is destroyed.
    Ref<GameSystem> before(gs);
    for (int i = 0; i < 120 && before; ++i) Step();
    ASSERT_FALSE(before) << "the scene was loaded again behind the overlay";
    gs = world.FindObjectOfType<GameSystem>();
    ASSERT_NE(gs, nullptr);
    EXPECT_EQ(world.SceneName(), scenes::kTapArenaScene);
    Step();
    EXPECT_TRUE(Active());
    EXPECT_FALSE(gs->UI_Kalah->ActiveSelf());

    {
        WorldScope scope(world);
        gs->GameSelesai();
    }
    Step();
    PressWidget(world, "HUD/UI_Kalah/Btn_Menu");
    // Here the name does change, so it can be polled. The limit of 120 frames turns a button that
    // does nothing into a failed check rather than an endless loop.
    for (int i = 0; i < 120 && world.SceneName() == scenes::kTapArenaScene; ++i) Step();
    EXPECT_EQ(world.SceneName(), scenes::kMainMenuScene);
    EXPECT_GE(Played("click"), 2);
}

TEST_F(TapArenaTest, AnEnemyReachingTheSpotEndsTheGameUnlessThePlayerCannotLose) {
    StopSpawner();
    Step();
    gs->IsKebal = true;
    Spawn(scenes::kMusuhKecil, {1.0f, 0.0f, 3.0f});
    // Waits at most four seconds. If the enemy is still there, the loop ends and the check below
    // reports it.
    for (int i = 0; i < 4 * 64 && Enemies() > 0; ++i) Step();
    EXPECT_EQ(Enemies(), 0) << "it vanished at the spot";
    EXPECT_TRUE(Active());
    EXPECT_FALSE(gs->UI_Kalah->ActiveSelf());
    EXPECT_EQ(Played("defeat"), 0);
    EXPECT_EQ(gs->DataScore, 0.0f) << "no score for it";

    // The same walk from the other side, now with losing allowed, so the flag accounts for the
    // different outcome.
    gs->IsKebal = false;
    Spawn(scenes::kMusuhKecil, {-1.0f, 0.0f, 3.0f});
    for (int i = 0; i < 4 * 64 && Enemies() > 0; ++i) Step();
    EXPECT_EQ(Enemies(), 0);
    EXPECT_FALSE(Active());
    EXPECT_TRUE(gs->UI_Kalah->ActiveSelf());
    EXPECT_EQ(Played("defeat"), 1);
}

TEST_F(TapArenaTest, SpawnsComeAtTheLevelsIntervalCountedOnlyInActivePlay) {
    gs->DataNaikLevel = {1, 5};
    spawner->WaktuSpawn = {0.5f, 0.25f};  // 32 and 16 frames
    Step();                               // the first frame
    // Together with the first frame this is 31 of the 32 frames, one short of the spawn, so the
    // first frame counts towards the interval.
    Step(30);
    EXPECT_EQ(Enemies(), 0);
    Step();
    EXPECT_EQ(Enemies(), 1) << "after the first level's interval";
    // Frame times are exact sums of 1/64, so the count can be compared with zero without a
    // tolerance.
    EXPECT_EQ(spawner->Counted(), 0.0f);
    EXPECT_GE(Played("spawn"), 1);
    EXPECT_EQ(Count(scenes::kEfekAsap), 1) << "the spawn effect";
    // Ten frames into the next interval the level goes up; the count is not reset, so the
    // next enemy comes when it reaches the new interval.
    Step(10);
    Kill(1.0f);
    EXPECT_EQ(gs->IDLevel, 1);
    // Ten frames counted before the kill and five after it make 15, one short of the new interval
    // of 16.
    Step(5);
    EXPECT_EQ(Enemies(), 1);
    Step();
    EXPECT_EQ(Enemies(), 2);
    // A pause of 10 s in the middle of an interval: the remainder after it.
    Step(6);
    PressSpace();
    Step(10 * 64);
    EXPECT_EQ(Enemies(), 2);
    PressSpace();
    // Of the two frames that the key presses run, one counts: 6 + 1 + 8 is 15, and the next step
    // completes 16. The 640 frames between them add nothing.
    Step(8);
    EXPECT_EQ(Enemies(), 2);
    Step();
    EXPECT_EQ(Enemies(), 3);
}

TEST_F(TapArenaTest, SpawnPointsAndTemplatesNeverDrawTheLastEntry) {
    StopSpawner();
    Step();
    std::set<float> xs;
    std::set<std::string> kinds;
    {
        WorldScope scope(world);
        // Calling the spawn directly needs neither timing nor an enabled spawner. With 120 draws,
        // an entry that can be drawn is almost certain to turn up.
        for (int i = 0; i < 120; ++i) spawner->SpawnMusuh();
    }
    std::vector<SceneObject*> found;
    world.FindAllWithTag("Enemy", found);
    ASSERT_EQ(found.size(), 120u);
    for (SceneObject* o : found) {
        xs.insert(o->Position().x);
        kinds.insert(o->Name());
        EXPECT_NEAR(o->Forward().z, -1.0f, 1e-4f) << "faces the world's -z";
    }
    // No frame has run since the spawns, so the enemies still stand exactly on their points and
    // the values compare without tolerance.
    EXPECT_EQ(xs, (std::set<float>{-11.0f, -4.0f, 4.0f, 11.0f})) << "never the spare point";
    EXPECT_EQ(kinds, (std::set<std::string>{scenes::kMusuhKecil, scenes::kMusuhBesar}));

    for (SceneObject* o : found) world.Destroy(*o);
    // Lets the destruction finish, so that the next search finds the new enemies alone.
    Step();
    // The order is turned round to show that the choice goes by position in the list and not by
    // template.
    spawner->ObjMusuh = {scenes::kMusuhBesar, scenes::kMusuhKecil};
    // Leaving out the last entry of a list of one would leave nothing to draw, so that case must
    // give the single entry.
    spawner->PosSpawn.resize(1);
    {
        WorldScope scope(world);
        for (int i = 0; i < 20; ++i) spawner->SpawnMusuh();
    }
    found.clear();
    world.FindAllWithTag("Enemy", found);
    ASSERT_EQ(found.size(), 20u);
    for (SceneObject* o : found) {
        EXPECT_EQ(o->Name(), scenes::kMusuhBesar) << "of two, only the first";
        EXPECT_EQ(o->Position().x, -11.0f) << "a list of one always gives it";
    }
}

// Scene data with empty lists is refused when the scene is built, naming the list, instead
// of failing at the first spawn.
TEST(TapArenaSceneData, EmptyListsAreRefusedWithTheirNames) {
    World world;
    scenes::SetUpGameWorld(world, {.inMemoryStore = true});
    world.RegisterScene("Kosong", [](World& w) {
        w.CreateObject("Main Camera").SetTag("MainCamera");
        w.Find("Main Camera")->AddComponent<Camera>();
        auto& gs = w.CreateObject("GameSystem").AddComponent<GameSystem>();
        // The second threshold is 0, which could never be a kill count to reach; the message names
        // it by its index from zero. Of the other lists, some are left empty, one is too short,
        // and two are filled properly as a contrast.
        gs.DataNaikLevel = {5, 0};
        gs.Partikel = {scenes::kEfekHit};
        auto& sp = w.CreateObject("GameSpawner").AddComponent<GameSpawner>();
        sp.ObjMusuh = {scenes::kMusuhKecil};
        SceneObject& p = w.CreateObject("Titik");
        sp.PosSpawn = {Ref<SceneObject>(&p)};
    });
    // Refused data does not make the load fail. It is reported as errors in the log, which is
    // where the test looks.
    ASSERT_TRUE(world.LoadSceneNow("Kosong"));
    std::vector<std::string> errors;
    for (const LogLine& l : world.GetLog().Lines())
        if (l.level == LogLevel::Error) errors.push_back(l.text);
    auto said = [&](std::string_view what) {
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::string& e) { return e.find(what) != e.npos; });
    };
    EXPECT_TRUE(said("GameSpawner on 'GameSpawner': WaktuSpawn is empty"));
    EXPECT_TRUE(said("S_OnSpawnEnemy is empty"));
    EXPECT_TRUE(said("Partikel needs 2 entries, has 1"));
    EXPECT_TRUE(said("DataNaikLevel[1] is not a positive number"));
    // The properly filled lists must not be named, so the errors have to be about particular lists
    // and not the component as a whole.
    EXPECT_FALSE(said("ObjMusuh")) << errors.size();
    EXPECT_FALSE(said("PosSpawn"));
    // More than four and a half seconds of play, to show that the refused spawner stays idle and
    // the world still runs.
    world.RunFrames(300, kDt);
    std::vector<SceneObject*> enemies;
    world.FindAllWithTag("Enemy", enemies);
    EXPECT_TRUE(enemies.empty()) << "a refused spawner spawns nothing";
}

}  // namespace
}  // namespace arena::game
