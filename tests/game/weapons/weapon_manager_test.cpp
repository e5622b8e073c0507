/*
 * Drives one character's weapon manager frame by frame and checks what the player would see and
 * hear: models, button texts, bullets, sounds and the reload bar. Ammunition is a pair per gun,
 * with x for the rounds loaded and y for the reserve; the tests write it directly, act through the
 * manager, then compare the pair with the button's text. Calls such as firing or forcing a reload
 * take effect at once, while bullet flight, reload progress and lifetimes move only when frames
 * are run. For this reason many checks sit between a call and the next step, and moving a step can
 * change what they measure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/arena/game_system_online.h"
#include "game/weapons/l_auto_destroy.h"
#include "game/weapons/tombol_ganti_senjata.h"
#include "game/weapons/tombol_senjata_info.h"
#include "game/weapons/weapon_manager.h"
#include "platform/anim/clip_player.h"
#include "platform/fx/floating_text.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/game_world.h"
#include "tests/game/weapons/weapon_test_scene.h"

namespace arena::testing {
namespace {

// One frame of simulated time; the waits below are counted in these, not in real time.
constexpr float kDt = 1.0f / 60.0f;

// Single-player play on the real engine: the arena's display and one character with its guns.
struct WeaponsTest : ::testing::Test {
    World world{7};
    // These four are plain pointers to objects that live in the world, so they are good only while
    // its scene stays loaded and the object is not destroyed.
    SceneObject* karakter = nullptr;
    game::WeaponManager* wm = nullptr;
    game::GameSystemOnline* gso = nullptr;
    Camera* cam = nullptr;

    void SetUp() override {
        // The order matters: the game world is set up first, the test scene is registered with it,
        // and only then can the scene be loaded by name. A failed ASSERT in here also skips the
        // test body, which keeps the tests from using null pointers.
        scenes::SetUpGameWorld(world, {.inMemoryStore = true});
        RegisterWeaponTestScene(world);
        ASSERT_TRUE(world.LoadSceneNow(kArenaUji));
        // Makes this world the current one. The singleton lookup below takes no world argument, so
        // it depends on this, and the tests open the same scope around their own calls to the
        // manager.
        WorldScope s(world);
        karakter = world.Instantiate(kKarakterUji, {0.0f, 0.0f, 0.0f});
        ASSERT_NE(karakter, nullptr);
        wm = karakter->GetComponent<game::WeaponManager>();
        gso = game::GameSystemOnline::instance.Get().Get();
        ASSERT_NE(gso, nullptr);
        wm->GSO = gso;  // as the character hands it over on its first frame
        cam = world.Find("Main Camera")->GetComponent<Camera>();
        Step();
        wm->LepasSenjata(0);  // the character's first frame: melee in hand, gun 0 on the back
    }

    void Step(int frames = 1) { world.RunFrames(frames, kDt); }
    // Rounds to the nearest whole frame, so 0.15 s is 9 frames. Without the added half, a quotient
    // just under 9 would be cut down to 8.
    void Run(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }
    // Fires whichever gun was taken or put away last, even with the melee weapon in hand: after
    // SetUp that is gun 0, and after PakeSenjata(1) it is gun 1. The call is one attempt, which
    // may end in a bullet, a reload, the notice or nothing.
    void Fire() {
        WorldScope s(world);
        wm->PeluruNembak(world.Find("Moncong"), cam);
    }
    // Returns a reference, so assigning to Peluru through it changes the manager's own counts. The
    // button's text is not touched by such a write.
    game::SenjataTembakan& Gun(int i) { return wm->Tembakan[static_cast<std::size_t>(i)]; }
    game::TombolSenjataInfo& Button(int i) {
        return *gso->Senjata->InfoSenjata[static_cast<std::size_t>(i)].Get();
    }
    std::size_t Bullets(const char* tag = scenes::kPeluruPistol) {
        std::vector<SceneObject*> out;
        world.FindAllWithTag(tag, out);
        return out.size();
    }
    // A running total that never tells which sound was played, so the tests compare it before and
    // after an action.
    int Sounds() { return karakter->GetComponent<audio::AudioSource>()->PlayedCount(); }
    bool Shown(const Ref<SceneObject>& o) { return o->ActiveSelf(); }
    // Loaded rounds, a slash, then the reserve, as the button shows them: "10/50".
    std::string Texts(int i) { return Button(i).TeksPeluru->text + "/" + Button(i).TeksMax->text; }
};

TEST_F(WeaponsTest, StartsWithTheMeleeWeaponAndEveryGunsCountsOnItsButton) {
    EXPECT_TRUE(Shown(wm->Melee[0].SenjataAktif));
    EXPECT_FALSE(Shown(wm->Melee[0].SenjataHolder));
    EXPECT_TRUE(Shown(Gun(0).ObjSenjataPunggung));
    EXPECT_FALSE(Shown(Gun(0).ObjSenjata));
    EXPECT_FALSE(Shown(Gun(1).ObjSenjata));
    EXPECT_FALSE(Shown(Gun(1).ObjSenjataPunggung));
    EXPECT_EQ(Texts(0), "10/50");
    EXPECT_EQ(Texts(1), "50/250");
    // The melee button starts selected.
    const auto& bar = *gso->Senjata;
    // Button 0 belongs to the melee weapon and the guns follow it. Colour 1 marks the selected
    // button and colour 0 the rest.
    EXPECT_EQ(bar.GambarBelakang[0]->color, bar.Warna[1]);
    EXPECT_EQ(bar.GambarBelakang[1]->color, bar.Warna[0]);
    EXPECT_EQ(bar.GambarBelakang[2]->color, bar.Warna[0]);
}

TEST_F(WeaponsTest, TakingAGunAndPuttingItAwaySwapTheModelsAndTheCrosshair) {
    WorldScope s(world);
    Image& cross = *gso->GambarCrossHair;
    EXPECT_FALSE(cross.Object().ActiveSelf());
    // Turned away on purpose, so that the identity check below passes only if taking the gun
    // straightens the holder.
    karakter->FindChild("WeaponHolder")->SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
    wm->PakeSenjata(1);
    EXPECT_EQ(wm->IdSenjataAktif, 1);
    EXPECT_TRUE(Shown(Gun(1).ObjSenjata));
    EXPECT_FALSE(Shown(Gun(0).ObjSenjata));
    EXPECT_FALSE(Shown(Gun(0).ObjSenjataPunggung));
    EXPECT_FALSE(Shown(Gun(1).ObjSenjataPunggung));
    EXPECT_FALSE(Shown(wm->Melee[0].SenjataAktif));
    EXPECT_TRUE(Shown(wm->Melee[0].SenjataHolder));
    EXPECT_TRUE(cross.Object().ActiveSelf());
    EXPECT_EQ(karakter->FindChild("WeaponHolder")->LocalRotation(), Quaternion::Identity());

    wm->LepasSenjata(1);
    // Putting a gun away does not clear the active index; it still names gun 1.
    EXPECT_EQ(wm->IdSenjataAktif, 1);
    EXPECT_TRUE(Shown(Gun(1).ObjSenjataPunggung));
    EXPECT_FALSE(Shown(Gun(1).ObjSenjata));
    EXPECT_FALSE(Shown(Gun(0).ObjSenjataPunggung));
    EXPECT_TRUE(Shown(wm->Melee[0].SenjataAktif));
    EXPECT_FALSE(Shown(wm->Melee[0].SenjataHolder));
    EXPECT_FALSE(cross.Object().ActiveSelf());
}

TEST_F(WeaponsTest, WeaponBarHighlightsExactlyOneButton) {
    WorldScope s(world);
    auto& bar = *gso->Senjata;
    // Button 0 starts selected, so with this order each call moves the highlight and has an old
    // button to turn off.
    for (int id : {1, 2, 0}) {
        bar.GantiWarna(id);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bar.GambarBelakang[static_cast<std::size_t>(i)]->color,
                      bar.Warna[i == id ? 1 : 0])
                << "selected " << id << ", button " << i;
    }
}

TEST_F(WeaponsTest, AShotSpendsARoundAndFliesAtTheCameraCentre) {
    {
        WorldScope s(world);
        wm->PakeSenjata(0);
    }
    Gun(0).Peluru = {10.0f, 40.0f};
    ASSERT_NE(Gun(0).ClipTembak, nullptr);
    EXPECT_EQ(Gun(0).ClipTembak->Name(), "shoot");
    const int sounds = Sounds();
    Fire();
    EXPECT_EQ(Sounds(), sounds + 1) << "the shot is heard";
    EXPECT_EQ(Gun(0).Peluru.x, 9.0f);
    EXPECT_EQ(Texts(0), "9/40");
    ASSERT_EQ(Bullets(), 1u);
    SceneObject* bullet = world.FindWithTag(scenes::kPeluruPistol);
    // Read before any frame runs, while the bullet is still exactly where it was made.
    const Vector3 start = bullet->Position();
    EXPECT_EQ(start, world.Find("Moncong")->Position());
    // The aim point: 50 units along the camera's centre ray.
    const Vector3 aim = cam->Object().Position() + cam->Object().Forward() * 50.0f;
    // The line runs from the muzzle to the aim point, not parallel to the camera's view, since the
    // two start from different places.
    const Vector3 way = (aim - start).Normalized();
    EXPECT_NEAR(Dot(bullet->Forward(), way), 1.0f, 1e-4f);
    // The speed is read after the physics has run, not from the state the bullet was made in.
    Step(2);
    const Vector3 v = bullet->GetComponent<Rigidbody>()->Velocity();
    EXPECT_NEAR(v.Magnitude(), 100.0f, 0.5f);
    EXPECT_NEAR(Dot(v.Normalized(), way), 1.0f, 1e-3f);
}

TEST_F(WeaponsTest, TheShotLandsUnderTheCrosshairAtEveryRange) {
    {
        WorldScope s(world);
        wm->PakeSenjata(0);
    }
    Gun(0).Peluru = {10.0f, 40.0f};
    const Vector3 eye = cam->Object().Position();
    const Vector3 centre = cam->Object().Forward();
    for (float range : {8.0f, 15.0f, 35.0f}) {  // from the camera; the muzzle is 6 m ahead
        // A plate across the centre ray: the crosshair covers the point where the ray meets it.
        SceneObject& plate = world.CreateObject("Plat");
        // The box is 0.2 deep, so its centre goes 0.1 past the range to put the near face on it:
        // for 8, the centre is at 8.1 and the face at 8. The plate is not rotated, so this counts
        // on a camera looking along z.
        plate.SetPosition(eye + centre * (range + 0.1f));
        plate.AddComponent<BoxCollider>().size = {20.0f, 20.0f, 0.2f};
        const Vector3 crosshair = eye + centre * range;
        Fire();
        SceneObject* bullet = world.FindWithTag(scenes::kPeluruPistol);
        ASSERT_NE(bullet, nullptr);
        const Vector3 start = bullet->Position();
        const Vector3 toCross = crosshair - start;
        const Vector3 way = bullet->Forward();
        // Splits the way to the crosshair into a part along the flight and a part across it. The
        // first must be positive, or the point would lie behind the muzzle; the length of the
        // second is how far the bullet's line misses the point.
        const float along = Dot(toCross, way);
        EXPECT_GT(along, 0.0f) << range;
        EXPECT_LT((toCross - way * along).Magnitude(), 0.05f) << "range " << range;
        WorldScope s(world);
        // Both must be gone before the next range. A leftover bullet could be the one FindWithTag
        // returns, and the plate at 8 would stand in front of the one at 15.
        bullet->SetActive(false);
        world.Destroy(bullet);
        plate.SetActive(false);
        world.Destroy(plate);
        Step();
    }
}

TEST_F(WeaponsTest, ABulletThatHitsNothingIsGoneThreeSecondsAfterItWasFired) {
    Fire();
    ASSERT_EQ(Bullets(), 1u);
    // 174 frames here and 9 more below make 183, or 3.05 s, so the two checks bracket the
    // three-second lifetime.
    Run(2.9f);
    EXPECT_EQ(Bullets(), 1u);
    Run(0.15f);
    EXPECT_EQ(Bullets(), 0u);
}

// A reload started by firing an empty magazine or by force, with the counts before and after.
struct ReloadCase {
    const char* name;
    Vector2 start;
    int shots;  // firing attempts; 0 forces the reload
    // Fewer than the attempts, because the attempt that finds the magazine empty starts the reload
    // instead of firing.
    int bulletsFired;
    Vector2 after;
};

TEST_F(WeaponsTest, ReloadsFillTheMagazineFromTheReserve) {
    // The magazine holds 10, and a reload moves the smaller of the free space and the reserve.
    // From {3, 60} the space is 7, giving {10, 53}; from {4, 3} the space is 6 but only 3 are
    // left, giving {7, 0}. In the first case the shot turns {1, 5} into {0, 5} before the reload
    // makes it {5, 0}.
    const ReloadCase cases[] = {
        {"emptied by a shot, reloaded by the next attempt", {1, 5}, 2, 1, {5, 0}},
        {"empty magazine, deep reserve", {0, 50}, 1, 0, {10, 40}},
        {"forced with 4 loaded and 3 in reserve", {4, 3}, 0, 0, {7, 0}},
        {"forced, reserve exactly the need", {4, 6}, 0, 0, {10, 0}},
        {"forced, reserve beyond a magazine", {3, 60}, 0, 0, {10, 53}},
    };
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Gun(0).Peluru = c.start;
        const int sounds = Sounds();
        // The cases share one world, so bullets are counted from here. No frame runs until the
        // last comparison with this number, so no older bullet can expire in between and upset the
        // unsigned subtraction.
        const std::size_t bullets = Bullets();
        if (c.shots == 0) {
            WorldScope s(world);
            wm->PaksaReload(0);
        }
        for (int i = 0; i < c.shots; ++i) Fire();
        EXPECT_EQ(Bullets() - bullets, static_cast<std::size_t>(c.bulletsFired));
        EXPECT_TRUE(wm->IsReloading(0));
        EXPECT_EQ(Sounds() - sounds, 1 + c.bulletsFired) << "the reload and each round fired";
        // Firing while the gun reloads does nothing at all.
        const Vector2 during = Gun(0).Peluru;
        Fire();
        EXPECT_EQ(Gun(0).Peluru, during);
        EXPECT_EQ(Bullets() - bullets, static_cast<std::size_t>(c.bulletsFired));

        RectTransform& bar = *Button(0).ImageReload;
        Step();
        EXPECT_TRUE(bar.Object().ActiveSelf());
        Run(Gun(0).LamaReload / 2.0f);
        // The slack leaves room for the extra frame stepped above and for Run rounding to whole
        // frames.
        EXPECT_NEAR(bar.Size().x, 120.0f, 6.0f);
        EXPECT_FLOAT_EQ(bar.Size().y, 65.71f);
        EXPECT_EQ(Gun(0).Peluru, during);  // nothing moves until the reload ends
        // The two added frames make up for rounding in both halves, so the reload's full time has
        // surely passed.
        Run(Gun(0).LamaReload / 2.0f + 2.0f * kDt);
        EXPECT_FALSE(wm->IsReloading(0));
        EXPECT_FALSE(bar.Object().ActiveSelf());
        EXPECT_EQ(Gun(0).Peluru, c.after);
        EXPECT_EQ(Texts(0), std::to_string(static_cast<int>(c.after.x)) + "/" +
                                std::to_string(static_cast<int>(c.after.y)));
        Run(1.5f);  // let the reload pop-ups go
    }
}

TEST_F(WeaponsTest, AReloadShowsItsPopUpOnTheReloadAnchor) {
    Gun(0).Peluru = {0.0f, 20.0f};
    Fire();
    SceneObject* anchor = gso->TempatInfoReload.Get();
    // Checked with no frame in between: the pop-up is made by the attempt itself, as a child of
    // the anchor with no offset.
    ASSERT_EQ(anchor->ChildCount(), 1u);
    SceneObject* popup = anchor->Child(0);
    EXPECT_EQ(popup->LocalPosition(), Vector3{});
    EXPECT_EQ(popup->GetComponent<FloatingText>()->text, "Reload...");
    EXPECT_TRUE(
        karakter->FindChild("WeaponHolder")->GetComponent<ClipPlayer>()->IsPlaying("putar1f"));
}

TEST_F(WeaponsTest, ForcedReloadThatCannotHelpDoesNothingAndIsSilent) {
    const Vector2 cases[] = {{10, 5} /* full */, {4, 0} /* no reserve */};
    for (Vector2 start : cases) {
        Gun(0).Peluru = start;
        const int sounds = Sounds();
        {
            WorldScope s(world);
            wm->PaksaReload(0);
        }
        EXPECT_FALSE(wm->IsReloading(0));
        EXPECT_EQ(Sounds(), sounds);
        // Waits out a full reload, so that a refill started without a sound would still show in
        // the counts.
        Run(Gun(0).LamaReload + 0.1f);
        EXPECT_EQ(Gun(0).Peluru, start);
    }
    // While that gun reloads already: no second sound and no second refill.
    Gun(0).Peluru = {4.0f, 3.0f};
    {
        WorldScope s(world);
        wm->PaksaReload(0);
    }
    // Taken after the first call, so that reload's own sound is not counted against the second.
    const int sounds = Sounds();
    {
        WorldScope s(world);
        wm->PaksaReload(0);
    }
    EXPECT_EQ(Sounds(), sounds);
    Run(Gun(0).LamaReload + 0.1f);
    EXPECT_EQ(Gun(0).Peluru, (Vector2{7.0f, 0.0f}));
}

TEST_F(WeaponsTest, ReloadsArePerGun) {
    Gun(0).Peluru = {0.0f, 50.0f};
    Fire();  // gun 0 starts reloading
    {
        WorldScope s(world);
        wm->PakeSenjata(1);
    }
    // Gun 0 is still reloading, yet this shot goes through because the reload blocks only its own
    // gun.
    Fire();
    EXPECT_EQ(Gun(1).Peluru.x, 49.0f);
    EXPECT_EQ(Bullets(scenes::kPeluruSenapan), 1u);
    // Gun 0 finishes its reload although gun 1 is the one in hand, and gun 1's counts stay as the
    // shot left them.
    Run(Gun(0).LamaReload + 0.1f);
    EXPECT_EQ(Gun(0).Peluru, (Vector2{10.0f, 40.0f}));
    EXPECT_EQ(Gun(1).Peluru, (Vector2{49.0f, 250.0f}));
}

TEST_F(WeaponsTest, NoAmmunitionAtAllShowsTheNoticeOnEveryAttempt) {
    Gun(0).Peluru = {0.0f, 0.0f};
    SceneObject& notice = *gso->Ui_Info_Peluru;
    EXPECT_FALSE(notice.ActiveSelf());
    const int sounds = Sounds();
    Fire();
    EXPECT_TRUE(notice.ActiveSelf());
    notice.SetActive(false);  // whatever hides it, the next attempt shows it again
    Fire();
    EXPECT_TRUE(notice.ActiveSelf());
    EXPECT_FALSE(wm->IsReloading(0));
    EXPECT_EQ(Sounds(), sounds);
    EXPECT_EQ(Bullets(), 0u);
}

TEST_F(WeaponsTest, PickedUpRoundsGoToTheReserveWithoutALimit) {
    WorldScope s(world);
    wm->TambahPeluru(1, 1000);
    EXPECT_EQ(Gun(1).Peluru, (Vector2{50.0f, 1250.0f}));
    EXPECT_EQ(Texts(1), "50/1250");
    // A wrong text put in by hand: the counts do not change below, so only a real rewrite of the
    // label can bring "1250" back.
    Button(1).TeksMax->text = "stale";
    wm->TambahPeluru(1, 0);  // a pick-up without rounds only refreshes the button
    EXPECT_EQ(Texts(1), "50/1250");
}

TEST_F(WeaponsTest, AGunIndexOutsideTheListIsDroppedWithAWarning) {
    WorldScope s(world);
    // One index past the end and one below zero, to cover both bounds.
    wm->SetSenjata(5, true);
    wm->SetPunggung(-1, true);
    EXPECT_TRUE(world.GetLog().HasFragment("dropped SetSenjata for gun 5"));
    EXPECT_TRUE(world.GetLog().HasFragment("dropped SetPunggung for gun -1"));
    // Gun 0 was on the back before the calls and still is.
    EXPECT_TRUE(Shown(Gun(0).ObjSenjataPunggung));
}

TEST_F(WeaponsTest, ASparkStopsWhereItLandsAndVanishesHalfASecondAfterItsStart) {
    SceneObject* spark = nullptr;
    {
        WorldScope s(world);
        spark = world.Instantiate(scenes::kSerpihan, {3.0f, 0.11f, 0.0f});
    }
    ASSERT_NE(spark, nullptr);
    // Turns false once the spark is destroyed. The raw pointer does not, so the reference is
    // checked before each later use of it.
    Ref<SceneObject> ref(spark);
    Run(0.2f);
    ASSERT_TRUE(ref);
    // On landing the spark loses its body and collider, so nothing can move it while it waits to
    // vanish.
    EXPECT_EQ(spark->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(spark->GetComponent<BoxCollider>(), nullptr);
    const Vector3 rest = spark->Position();
    Run(0.2f);
    ASSERT_TRUE(ref);
    EXPECT_EQ(spark->Position(), rest);
    // Brings the total to 33 frames, or 0.55 s; the spark was still there at 0.4 s.
    Run(0.15f);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace arena::testing
