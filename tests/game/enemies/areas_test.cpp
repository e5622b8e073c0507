// Area spawners, their pruning word and the seats, in single-player play on the game's own
// facilities and templates.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/enemies/kumbra_test.h"
#include "game/enemies/kumbra_test_duduk.h"
#include "game/enemies/sistem_on_destroyed.h"
#include "game/enemies/sistem_spawn_area.h"
#include "game/enemies/spawner_aktivator.h"
#include "platform/nav/nav_agent.h"
#include "platform/ui/text.h"
#include "scenes/arena/areas.h"
#include "scenes/arena/pickups.h"
#include "tests/game/enemies/enemy_test_scene.h"

namespace arena::testing {
namespace {

using game::SistemSpawnArea;

// Builds spawn areas by hand and watches their object lists. Templates A, B and C do nothing but
// tag their object with their own name, so counting a tag counts what was made from that template.
class AreaTest : public EnemyWorld {
protected:
    void SetUp() override {
        EnemyWorld::SetUp();
        // The lambda copies the pointer, which stays good after the loop because it points to a
        // string literal.
        for (const char* t : {"A", "B", "C"})
            world.RegisterTemplate(t, [t](SceneObject& root) { root.SetTag(t); });
    }
    // An area at the origin whose objects go under `parent`, with the given templates and points.
    SistemSpawnArea& Area(const char* name, int limit, float interval,
                          std::vector<std::string> templates, std::vector<Vector3> points,
                          SceneObject* parent = nullptr) {
        WorldScope s(world);
        SceneObject& o = world.CreateObject(name);
        auto& area = o.AddComponent<SistemSpawnArea>();
        area.BatasMusuh = limit;
        area.WaktuMuncul = interval;
        area.Musuh = std::move(templates);
        area.LokasiUtama = Ref<SceneObject>(parent);
        // The points are children of the area's object, which stays at the origin, so their local
        // and world positions are the same.
        for (Vector3 p : points) {
            SceneObject& point = world.CreateObject("Titik", &o);
            point.SetPosition(p);
            area.TempatSpawnMusuh.emplace_back(&point);
        }
        return area;
    }
    // A reference turns false once its object is destroyed, but its entry stays in the list until
    // pruned. That is why the tests check this count and the list's size separately.
    static int Alive(const SistemSpawnArea& a) {
        int n = 0;
        for (const auto& o : a.Object) n += o ? 1 : 0;
        return n;
    }
};

TEST_F(AreaTest, FillsOnItsFirstFrameFromTheLeadingTemplatesAndPointsUnderItsParent) {
    SceneObject& parent = world.CreateObject("Lokasi");
    parent.SetPosition({10, 0, 0});
    SistemSpawnArea& area =
        Area("Area", 12, 1.0f, {"A", "B", "C"}, {{2, 0, 0}, {5, 0, 5}}, &parent);
    EXPECT_TRUE(area.Object.empty());
    Step();
    ASSERT_EQ(area.Object.size(), 12u);
    std::set<std::string> made;
    for (const auto& o : area.Object) {
        ASSERT_TRUE(o);
        made.insert(o->Tag());
        EXPECT_EQ(o->Parent(), &parent);
        // The point at x = 2 is used as an offset from the parent at x = 10, which gives 12.
        EXPECT_NEAR(Distance(o->Position(), {12, 0, 0}), 0.0f, 1e-4f) << "only the first point";
    }
    // The last entry is left out of the pick, so three templates yield A or B and two points yield
    // the first. A list with a single entry is still used, as the tests below rely on.
    EXPECT_EQ(made, (std::set<std::string>{"A", "B"})) << "never the last template";
    // Full: the timer does not run, nothing more is made.
    Run(3.0f);
    EXPECT_EQ(CountTag("A") + CountTag("B"), 12);
}

TEST_F(AreaTest, ADestroyedObjectIsPrunedHalfASecondAfterTheWordAndRefilledAfterTheInterval) {
    SistemSpawnArea& area = Area("Area", 3, 2.0f, {"A"}, {{1, 0, 1}});
    Step();
    ASSERT_EQ(area.Object.size(), 3u);
    world.Destroy(*area.Object[1]);
    Step();
    EXPECT_EQ(area.Object.size(), 3u) << "an empty entry until pruned";
    EXPECT_EQ(Alive(area), 2);
    Run(1.0f);
    EXPECT_EQ(CountTag("A"), 2) << "the area stays full without the word";
    WorldScope s(world);
    // Time counts from here: pruning is due at 0.5 s and the refill 2 s after it, at 2.5 s. The
    // runs stop at 0.4, 0.6, 2.4 and 2.7 s, just before and just after each.
    area.CheckNull();
    Run(0.4f);
    EXPECT_EQ(area.Object.size(), 3u);
    Run(0.2f);
    EXPECT_EQ(area.Object.size(), 2u);
    Run(1.8f);
    EXPECT_EQ(CountTag("A"), 2);
    Run(0.3f);
    EXPECT_EQ(CountTag("A"), 3);
    EXPECT_EQ(area.Object.size(), 3u);
}

TEST_F(AreaTest, AnEnemyOfTheAreaThatDiesTellsItAndIsReplaced) {
    SistemSpawnArea& area = Area("Area", 1, 1.0f, {scenes::kMusuhCepat}, {{0, 0, 5}});
    Step();
    ASSERT_EQ(area.Object.size(), 1u);
    auto* enemy = area.Object[0]->GetComponent<game::En_Control_Online>();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->SpawnChecker.Get(), &area);
    // Emptied so that the death adds no dropped items to the scene.
    enemy->BarangDrop.clear();
    {
        WorldScope s(world);
        enemy->TerkenaTembak(enemy->HP + 10);
    }
    // The area still holds the dead entry at 3.2 s, has pruned it by 3.7 s, and has filled the
    // place again by 4.8 s, one interval after the pruning at about 3.5 s.
    Run(3.2f);  // removed 3 s after the death, pruned half a second later
    EXPECT_EQ(area.Object.size(), 1u);
    Run(0.5f);
    EXPECT_TRUE(area.Object.empty());
    Run(1.1f);
    ASSERT_EQ(area.Object.size(), 1u);
    EXPECT_TRUE(area.Object[0]);
}

TEST_F(AreaTest, AnEmptyTemplateOrPointListOrNoLimitMakesNothing) {
    SistemSpawnArea& noTemplates = Area("Kosong", 2, 0.1f, {}, {{0, 0, 0}});
    SistemSpawnArea& noPoints = Area("TanpaTitik", 2, 0.1f, {"A"}, {});
    SistemSpawnArea& noLimit = Area("TanpaBatas", 0, 0.1f, {"A"}, {{0, 0, 0}});
    // Ten intervals of 0.1 s, so an area that could make something would have done so. None of the
    // three cases may fail on its empty list or zero limit either.
    Run(1.0f);
    EXPECT_TRUE(noTemplates.Object.empty());
    EXPECT_TRUE(noPoints.Object.empty());
    EXPECT_TRUE(noLimit.Object.empty());
    EXPECT_EQ(CountTag("A"), 0);
}

TEST_F(AreaTest, TheActivatorFindsThePickUpAreasByNameAndPrunesOnlyTheOneItIsTold) {
    // The interval of 100 s keeps both areas from refilling during the test, so a shorter list can
    // only come from pruning.
    SistemSpawnArea& gem = Area(scenes::kSpawnerGem, 1, 100.0f, {"A"}, {{0, 0, 0}});
    SistemSpawnArea& peluru = Area(scenes::kSpawnerPeluru, 1, 100.0f, {"B"}, {{0, 0, 0}});
    SceneObject& o = world.CreateObject("SpawnerAktivator");
    auto& aktivator = o.AddComponent<game::SpawnerAktivator>();
    Step();
    EXPECT_EQ(aktivator.Spawn_Gem.Get(), &gem);
    EXPECT_EQ(aktivator.Spawn_Peluru.Get(), &peluru);
    EXPECT_EQ(aktivator.Spawn_Darah.Get(), nullptr) << "no such area in this scene";
    world.Destroy(*gem.Object[0]);
    world.Destroy(*peluru.Object[0]);
    Step();
    WorldScope s(world);
    // None of these ids may prune either area, and an id without an area must be harmless. The
    // full second after them is well past the half second that pruning takes.
    for (int id : {3, -1, 2}) aktivator.Spawn(id);
    Run(1.0f);
    EXPECT_EQ(gem.Object.size(), 1u);
    EXPECT_EQ(peluru.Object.size(), 1u);
    aktivator.Spawn(1);
    Run(0.6f);
    // The gem area keeps its dead entry to the end, since only id 1 was followed by a pruning and
    // that one is the other area's.
    EXPECT_EQ(gem.Object.size(), 1u);
    EXPECT_TRUE(peluru.Object.empty());
}

TEST_F(AreaTest, ADestroyedObjectLeavesItsReplacementButAClosingSceneLeavesNone) {
    world.RegisterTemplate("Batu", [](SceneObject& root) {
        // Spawner names the template that is put in the object's place when it goes.
        root.AddComponent<game::SistemOnDestroyed>().Spawner = "A";
    });
    SceneObject* batu = world.Instantiate("Batu", {3, 0, 4}, Quaternion::AngleAxis(90, {0, 1, 0}));
    Step();
    world.Destroy(*batu);
    Step();
    ASSERT_EQ(CountTag("A"), 1);
    EXPECT_NEAR(Distance(world.FindWithTag("A")->Position(), {3, 0, 4}), 0.0f, 1e-4f);
    EXPECT_TRUE(world.GetLog().HasFragment("Ini Hilang Bos"));

    // Deactivated is disabled too.
    SceneObject* other = world.Instantiate("Batu", {0, 0, 0});
    Step();
    other->SetActive(false);
    // No step is needed here: the replacement is made during SetActive itself, next to the one
    // from before.
    EXPECT_EQ(CountTag("A"), 2);

    // This one is still active when the new scene loads, so closing the scene disables it. A
    // replacement made then would show up in the count below.
    world.Instantiate("Batu", {0, 0, 0});
    Step();
    ASSERT_TRUE(world.LoadSceneNow(kArenaMusuh));
    EXPECT_EQ(CountTag("A"), 0) << "nothing made while the scene closes";
}

// Puts seats and walkers into the enemy scene. A walker picks a free seat as soon as its component
// is enabled and marks it taken, so seats have to exist before the walkers do.
class SeatTest : public EnemyWorld {
protected:
    game::KumbraTestDuduk& Seat(Vector3 at, bool taken = false) {
        WorldScope s(world);
        SceneObject& o = world.CreateObject("Kursi");
        o.SetTag("Enemy");
        o.SetPosition(at);
        SceneObject& label = world.CreateObject("Label", &o);
        label.AddComponent<Text3D>("Terisi");
        label.SetActive(false);
        // Added after the label exists, because the seat finds its text by itself; nothing here
        // sets Teks.
        auto& seat = o.AddComponent<game::KumbraTestDuduk>();
        seat.UdahKeIsiBosKuh = taken;
        return seat;
    }
    game::KumbraTest& Walker(Vector3 at) {
        WorldScope s(world);
        // The position and the agent come before KumbraTest, which picks its target on being
        // enabled and needs something to walk with.
        return *world
                    .BuildObject("Pejalan",
                                 [at](SceneObject& o) {
                                     o.SetPosition(at);
                                     o.AddComponent<NavAgent>().speed = 4.0f;
                                     o.AddComponent<game::KumbraTest>();
                                 })
                    .GetComponent<game::KumbraTest>();
    }
};

TEST_F(SeatTest, APickTakesOneOfTheFreeSeatsEachAsLikely) {
    game::KumbraTestDuduk& taken = Seat({0, 0, 0}, true);
    game::KumbraTestDuduk& left = Seat({-3, 0, 5});
    game::KumbraTestDuduk& right = Seat({3, 0, 5});
    WorldScope s(world);
    SceneObject& o = world.CreateObject("Pejalan");
    auto& walker = o.AddComponent<game::KumbraTest>();  // picks when enabled
    int leftPicks = 0;
    for (int i = 0; i < 400; ++i) {
        // Every pick marks its seat as taken, including the one made when the component was added,
        // so both are freed before each round.
        left.UdahKeIsiBosKuh = false;
        right.UdahKeIsiBosKuh = false;
        walker.CekAcak();
        ASSERT_EQ(walker.TempatDuduk.size(), 3u);
        // The first list holds all seats and the second only the free ones. Both must be rebuilt
        // on each pick, or they would grow over the 400 rounds.
        ASSERT_EQ(walker.DataAmbilTempatDuduk.size(), 2u);
        ASSERT_NE(walker.Target.Get(), &taken.Object());
        const bool onLeft = walker.Target.Get() == &left.Object();
        EXPECT_TRUE(onLeft ? left.UdahKeIsiBosKuh : right.UdahKeIsiBosKuh);
        leftPicks += onLeft ? 1 : 0;
    }
    // An even choice gives 200 with a standard deviation of 10, so the bounds lie five deviations
    // away on either side.
    EXPECT_GT(leftPicks, 150);
    EXPECT_LT(leftPicks, 250);
}

TEST_F(SeatTest, TwoWalkersTakeDifferentSeatsWalkThereAndTheLabelsShowFromTheNextFrame) {
    game::KumbraTestDuduk& a = Seat({-4, 0, 6});
    game::KumbraTestDuduk& b = Seat({4, 0, 6});
    Step();
    game::KumbraTest& first = Walker({0, 0, -6});
    game::KumbraTest& second = Walker({1, 0, -6});
    ASSERT_TRUE(first.Target && second.Target);
    EXPECT_NE(first.Target.Get(), second.Target.Get());
    EXPECT_TRUE(a.UdahKeIsiBosKuh && b.UdahKeIsiBosKuh);
    // The seat is already taken, but it updates its label in its own frame, which has not run yet.
    EXPECT_FALSE(a.Teks->Object().ActiveSelf());
    Step();
    EXPECT_TRUE(a.Teks->Object().ActiveSelf());
    EXPECT_TRUE(b.Teks->Object().ActiveSelf());
    // The longest way is from (1, -6) to (-4, 6), 13 units, which takes about 3.3 s at speed 4;
    // six seconds leave time to slow down.
    Run(6.0f);
    EXPECT_LT(Distance(first.Object().Position(), first.Target->Position()), 0.6f);
    EXPECT_LT(Distance(second.Object().Position(), second.Target->Position()), 0.6f);

    // No seat left: a new pick takes nothing and keeps the last target.
    SceneObject* kept = first.Target.Get();
    WorldScope s(world);
    first.CekAcak();
    EXPECT_EQ(first.Target.Get(), kept);
    EXPECT_TRUE(first.DataAmbilTempatDuduk.empty());
}

}  // namespace
}  // namespace arena::testing
