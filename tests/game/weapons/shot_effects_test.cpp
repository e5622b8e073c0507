// What a shot shows on the real arena: the flash at the muzzle, the streak along its line, the
// mark where it lands on a crate's face, and the hit marker for a hit on an enemy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/arena/tanda_kena.h"
#include "game/enemies/en_control_online.h"
#include "game/enemies/spawner_musuh_online.h"
#include "game/player/fungsi_tombol.h"
#include "game/player/player_control.h"
#include "game/weapons/bekas_peluru.h"
#include "game/weapons/jejak_peluru.h"
#include "game/weapons/weapon_manager.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "scenes/arena/enemies.h"
#include "scenes/arena/game_online.h"
#include "scenes/arena/weapons.h"
#include "scenes/game_world.h"

namespace arena::testing {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The crate of the arena that stands at (-8, 0.75, 4), 3 x 1.5 x 1.5 and square to the axes:
// its face toward +z lies at z = 4.75.
constexpr float kMukaPeti = 4.75f;

struct ShotEffects : ::testing::Test {
    std::unique_ptr<World> w;
    std::unique_ptr<WorldScope> scope;
    game::PlayerControl* pc = nullptr;
    game::WeaponManager* wm = nullptr;
    game::FungsiTombol* ft = nullptr;
    Camera* aim = nullptr;  // a camera of the test's own, looking where the shot is to go

    void SetUp() override {
        w = std::make_unique<World>(7);
        scope = std::make_unique<WorldScope>(*w);
        scenes::SetUpGameWorld(*w, {.inMemoryStore = true});
        ASSERT_TRUE(w->LoadSceneNow(scenes::kGameOnlineScene));
        game::SpawnerMusuhOnline::instance.In(*w)->WaktuSpawn = {1e9f};  // no waves
        Step(3);
        pc = w->FindObjectOfType<game::PlayerControl>();
        ft = w->FindObjectOfType<game::FungsiTombol>();
        ASSERT_TRUE(pc && ft);
        wm = pc->WM.Get();
        aim = &w->CreateObject("KameraUji").AddComponent<Camera>();
        aim->SetEnabled(false);  // it only gives the shot its ray
        ft->GantiSenjata(0);
        wm->Tembakan[0].Peluru = {10.0f, 100.0f};
    }
    void Step(int n = 1) { w->RunFrames(n, kDt); }
    // The character on the floor at (x, z), facing -z with the camera behind it.
    void StandAt(float x, float z) {
        pc->Object().SetPosition({x, 0.05f, z});
        pc->Object().GetComponent<Rigidbody>()->SetVelocity({});
        pc->CameraAngle = 0.0f;
        Step(20);
    }
    SceneObject* Muzzle() { return pc->TempatSpawn.Get(); }
    // One round from the muzzle toward `target`, through the weapon manager.
    void FireAt(Vector3 target) {
        const Vector3 from = Muzzle()->Position();
        aim->Object().SetPositionAndRotation(from, Quaternion::LookRotation(target - from));
        wm->BantuBidik = false;
        wm->PeluruNembak(Muzzle(), aim);
    }
    std::vector<SceneObject*> Named(const char* name) {
        std::vector<SceneObject*> out;
        for (const auto& o : w->Objects())
            if (o->Name() == name && o->ActiveInHierarchy() && !o->IsDestroyPending())
                out.push_back(o.get());
        return out;
    }
    SceneObject* NewestBullet() {
        std::vector<SceneObject*> b;
        w->FindAllWithTag(scenes::kPeluruPistol, b);
        return b.empty() ? nullptr : b.back();
    }
};

TEST_F(ShotEffects, ARoundFlashesAtTheMuzzleForAMomentAndItsStreakRunsAlongItsLine) {
    StandAt(-8.0f, 12.0f);
    const Vector3 muzzle = Muzzle()->Position();
    EXPECT_TRUE(Named(scenes::kKilatTembakan).empty()) << "nothing flashes before the shot";
    FireAt({muzzle.x, muzzle.y, kMukaPeti});
    SceneObject* round = NewestBullet();
    ASSERT_NE(round, nullptr);
    const Vector3 way = round->Forward();
    EXPECT_LT(Distance(way, {0.0f, 0.0f, -1.0f}), 0.01f) << "made turned along its flight";
    ASSERT_EQ(Named(scenes::kKilatTembakan).size(), 1u) << "in the frame of the shot";

    Step();
    std::vector<SceneObject*> flash = Named(scenes::kKilatTembakan);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_LT(Distance(flash[0]->Position(), muzzle), 0.01f) << "at the muzzle, not with the round";
    // The streak: on the round's line, its head where the round is after one frame.
    auto* jejak = round->GetComponent<game::JejakPeluru>();
    ASSERT_NE(jejak, nullptr);
    SceneObject* garis = jejak->Garis.Get();
    ASSERT_NE(garis, nullptr);
    EXPECT_TRUE(garis->ActiveInHierarchy());
    const float head = jejak->Kecepatan * kDt;
    EXPECT_NEAR(garis->LocalScale().z, head, 0.01f) << "from the muzzle to the round";
    EXPECT_LT(Distance(garis->Position(), muzzle + way * (head * 0.5f)), 0.01f);
    EXPECT_LT(Distance(garis->Forward(), way), 0.01f);

    Step(3);  // 50 ms
    EXPECT_TRUE(Named(scenes::kKilatTembakan).empty()) << "a flash lasts tens of ms";
    // The round lands on the crate 7.25 m out after about 0.07 s: the streak runs into the
    // landing and is gone.
    Step(3);
    EXPECT_FALSE(garis->ActiveInHierarchy());
}

TEST_F(ShotEffects, ARoundThatMeetsACrateMarksItsFaceWhenItGetsThereAndTheMarkFades) {
    StandAt(-8.0f, 12.0f);
    const Vector3 muzzle = Muzzle()->Position();
    FireAt({-8.3f, muzzle.y, kMukaPeti});
    SceneObject* round = NewestBullet();
    ASSERT_NE(round, nullptr);
    Step();
    auto* jejak = round->GetComponent<game::JejakPeluru>();
    ASSERT_TRUE(jejak->AdaTitikJatuh());
    EXPECT_NEAR(jejak->TitikJatuh().z, kMukaPeti, 0.01f);
    EXPECT_EQ(game::BekasPeluru::Hidup(*w), 0u) << "not before the round gets there";
    int frames = 1;
    while (game::BekasPeluru::Hidup(*w) == 0 && frames < 30) {
        Step();
        ++frames;
    }
    // 7.25 m at 100 m/s.
    EXPECT_NEAR(frames * kDt, (12.0f - 0.9f - kMukaPeti) / jejak->Kecepatan, 2.5f * kDt);
    std::vector<SceneObject*> marks = Named(scenes::kBekasPeluru);
    ASSERT_EQ(marks.size(), 1u);
    const SceneObject& mark = *marks[0];
    EXPECT_NEAR(mark.Position().z, kMukaPeti, 0.02f) << "on the face, not in it";
    EXPECT_GT(mark.Position().z, kMukaPeti);
    EXPECT_NEAR(mark.Position().x, -8.3f, 0.1f);
    EXPECT_NEAR(mark.Position().y, muzzle.y, 0.1f);
    EXPECT_LT(Distance(mark.Up(), {0.0f, 0.0f, 1.0f}), 0.01f) << "lying flat on the face";

    // It stays a few seconds, fades, and goes back to its template's pool.
    auto* bekas = mark.GetComponent<game::BekasPeluru>();
    const float shown = bekas->Gambar->material.color.a;
    EXPECT_GT(shown, 0.5f);
    Step(static_cast<int>((bekas->Lama - bekas->Pudar) / kDt) - 5);
    EXPECT_FLOAT_EQ(bekas->Gambar->material.color.a, shown);
    Step(static_cast<int>(bekas->Pudar * 0.5f / kDt));
    EXPECT_LT(bekas->Gambar->material.color.a, shown * 0.7f);
    Step(static_cast<int>(bekas->Pudar * 0.5f / kDt) + 10);
    EXPECT_EQ(game::BekasPeluru::Hidup(*w), 0u);
    EXPECT_TRUE(Named(scenes::kBekasPeluru).empty());
    EXPECT_EQ(w->PooledCount(scenes::kBekasPeluru), 1u);
}

TEST_F(ShotEffects, ALongBurstKeepsABoundedNumberOfMarksAndMakesNoNewOnesOnceWarm) {
    StandAt(-8.0f, 12.0f);
    ft->GantiSenjata(1);
    wm->Tembakan[1].Peluru = {1000.0f, 0.0f};
    const Vector3 muzzle = Muzzle()->Position();
    // Every object of the world named like the mark, showing or on its way out.
    auto made = [&] {
        std::size_t n = 0;
        for (const auto& o : w->Objects()) n += o->Name() == scenes::kBekasPeluru ? 1 : 0;
        return n;
    };
    std::size_t most = 0;
    for (int i = 0; i < 90; ++i) {
        FireAt({-8.0f + 0.02f * float(i % 40), muzzle.y - 0.3f, kMukaPeti});
        Step(2);
        most = std::max(most, Named(scenes::kBekasPeluru).size());
        EXPECT_LE(made(), game::BekasPeluru::kBatas) << "round " << i;
    }
    EXPECT_EQ(most, game::BekasPeluru::kBatas) << "the oldest moves on once all are showing";
    EXPECT_EQ(game::BekasPeluru::Hidup(*w), game::BekasPeluru::kBatas);
    // The marks fade and wait in their pool; the next burst takes them from there.
    Step(static_cast<int>(5.0f / kDt));
    EXPECT_EQ(game::BekasPeluru::Hidup(*w), 0u);
    EXPECT_EQ(w->PooledCount(scenes::kBekasPeluru), game::BekasPeluru::kBatas);
    for (int i = 0; i < 10; ++i) {
        FireAt({-8.0f + 0.05f * float(i), muzzle.y - 0.3f, kMukaPeti});
        Step(2);
    }
    Step(10);
    EXPECT_EQ(game::BekasPeluru::Hidup(*w), 10u);
    EXPECT_EQ(w->PooledCount(scenes::kBekasPeluru), game::BekasPeluru::kBatas - 10)
        << "taken from the pool, none made anew";
}

TEST_F(ShotEffects, AHitOnAnEnemyShowsTheHitMarkerForAMomentAndAMissDoesNot) {
    auto* marker = game::TandaKena::instance.In(*w).Get();
    ASSERT_NE(marker, nullptr);
    StandAt(6.0f, 22.0f);
    EXPECT_FALSE(marker->Tampak());
    // A miss: the round flies into the crate, nothing that takes damage.
    const Vector3 muzzle = Muzzle()->Position();
    FireAt({muzzle.x, muzzle.y, 0.0f});
    for (int i = 0; i < 30; ++i) {
        Step();
        EXPECT_FALSE(marker->Tampak()) << "miss, frame " << i;
    }
    // A hit: an enemy 8 m ahead.
    SceneObject* enemy = w->Instantiate(scenes::kMusuhKuat, {muzzle.x, 0.05f, muzzle.z - 8.0f},
                                        Quaternion::LookRotation({0.0f, 0.0f, 1.0f}));
    ASSERT_NE(enemy, nullptr);
    auto* e = enemy->GetComponent<game::En_Control_Online>();
    e->SensorCari->SetRange(0.1f);  // it stands where it was put
    Step(2);
    const int hp = e->HP;
    FireAt(enemy->Position() + Vector3::Up());
    int shownAt = -1, hiddenAt = -1;
    for (int i = 0; i < 40 && hiddenAt < 0; ++i) {
        Step();
        if (shownAt < 0 && marker->Tampak()) shownAt = i;
        if (shownAt >= 0 && !marker->Tampak()) hiddenAt = i;
    }
    EXPECT_LT(e->HP, hp) << "the round hit";
    ASSERT_GE(shownAt, 0) << "the marker showed";
    EXPECT_LE(shownAt, 8) << "when the round got there";
    ASSERT_GT(hiddenAt, 0);
    EXPECT_NEAR((hiddenAt - shownAt) * kDt, marker->Lama, 1.5f * kDt);
    EXPECT_TRUE(game::BekasPeluru::Hidup(*w) <= 1u) << "only the miss left a mark";

    // A blow of the sword on an enemy at arm's length shows it too; a swing at the air does not.
    ft->LepasSenjata();
    Step(70);
    ASSERT_FALSE(marker->Tampak());
    ft->Btn_Tembak();
    for (int i = 0; i < 40; ++i) {
        Step();
        EXPECT_FALSE(marker->Tampak()) << "a swing at nothing, frame " << i;
    }
    const Vector3 me = pc->Object().Position();
    enemy->SetPosition(me + Vector3{0.0f, 0.0f, -1.8f});
    Step(2);
    const int before = e->HP;
    ft->Btn_Tembak();
    bool shown = false;
    for (int i = 0; i < 40 && !shown; ++i) {
        Step();
        shown = marker->Tampak();
    }
    EXPECT_LT(e->HP, before) << "the blow landed";
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace arena::testing
