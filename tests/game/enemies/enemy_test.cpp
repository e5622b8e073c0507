// The enemy in single-player play on the real engine: its chase, its damage list, its bar,
// its death, and the wave spawner with its levels.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/enemies/musuh_auto_skin.h"
#include "platform/fx/floating_text.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/sensors/range_sensor.h"
#include "platform/ui/text.h"
#include "scenes/arena/character.h"
#include "scenes/arena/pickups.h"
#include "scenes/arena/weapons.h"
#include "tests/game/enemies/enemy_test_scene.h"

namespace arena::testing {
namespace {

using game::DataDMG;
using game::En_Control_Online;

struct EnemyTest : EnemyWorld {
    // A bullet flying along +x from `from`, as a gun fires it.
    void Shoot(const char* bullet, Vector3 from, Vector3 dir = {1.0f, 0.0f, 0.0f}) {
        WorldScope s(world);
        SceneObject* b = world.Instantiate(bullet, from, Quaternion::LookRotation(dir));
        // A failure here leaves only this helper; the test carries on and its own checks then fail
        // too.
        ASSERT_NE(b, nullptr);
        b->GetComponent<Rigidbody>()->AddForce(dir * 100.0f, physics::ForceMode::Impulse);
    }
    // The melee blow's effect dropped on a point.
    void Swing(Vector3 at) {
        // The effect gets no push. It hits through its trigger by appearing where the body is, so
        // the point must lie within the enemy.
        WorldScope s(world);
        ASSERT_NE(world.Instantiate(scenes::kEfekSerangan, at), nullptr);
    }
    // Returns the texts in whatever order the world finds them, so a test expecting several must
    // sort first. Numbers already marked for destruction are left out.
    std::vector<std::string> Numbers() {
        std::vector<FloatingText*> all;
        world.FindObjectsOfType(all);
        std::vector<std::string> out;
        for (FloatingText* t : all)
            if (!t->Object().IsDestroyPending() && t->Object().Name() == scenes::kTeksDamageMusuh)
                out.push_back(t->text);
        return out;
    }
};

TEST_F(EnemyTest, WakesWhenAPlayerComesWithinItsStartingRangeAndChasesTheNearest) {
    Player({0.0f, 0.0f, 20.0f}, "Jauh");
    En_Control_Online& e = Enemy(scenes::kMusuhKuat, {0.0f, 0.0f, 0.0f});
    Ref<En_Control_Online> ref(&e);
    Run(1.0f);
    EXPECT_FALSE(Walking(e));
    EXPECT_FLOAT_EQ(Range(e), 16.0f) << "a player 20 away is out of the starting range";
    EXPECT_LT(Distance(e.Object().Position(), {0, 0, 0}), 0.05f);

    // 8 away is inside the starting range of 16, so this player wakes the enemy where the one at
    // 20 could not.
    SceneObject& near = Player({8.0f, 0.0f, 0.0f}, "Dekat");
    Step(2);
    EXPECT_EQ(e.GG.Get(), &near);
    EXPECT_TRUE(Walking(e));
    EXPECT_FLOAT_EQ(Range(e), 100.0f) << "awake, it searches the whole arena";
    Run(1.0f);
    EXPECT_GT(e.Object().Position().x, 1.2f) << "it walks to the nearest player";
    // The nearer player leaves: the far one, now in reach, is chased.
    {
        WorldScope s(world);
        world.Destroy(near);
    }
    // The remaining player is still about 20 away, outside the first range of 16. It is found only
    // because waking widened the range to 100 and that width is kept.
    Step(2);
    EXPECT_EQ(e.GG->Name(), "Jauh");
}

TEST_F(EnemyTest, AnActivationVolumeWakesItWithoutAHit) {
    Player({0.0f, 0.0f, 25.0f});
    En_Control_Online& e = Enemy(scenes::kMusuhKuat, {0.0f, 0.0f, 0.0f});
    Step(5);
    ASSERT_FALSE(Walking(e));
    {
        WorldScope s(world);
        // The volume is fully set up before the next step, so the first contact already sees its
        // tag and its trigger flag. The enemy has not moved from the origin and stands inside the
        // box, while the player at 25 is too far away to wake it.
        SceneObject& zone = world.CreateObject("Aktivator");
        zone.SetTag(scenes::kTagAktivator);
        auto& box = zone.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {6.0f, 4.0f, 6.0f};
    }
    Step(5);
    EXPECT_FLOAT_EQ(Range(e), 100.0f);
    EXPECT_TRUE(Walking(e));
    EXPECT_EQ(e.HP, 180) << "waking is not a hit";
}

TEST_F(EnemyTest, ABulletWakesItTakesItsDamageShowsTheNumberAndIsRemoved) {
    Player({0.0f, 0.0f, 25.0f});
    En_Control_Online& e = Enemy(scenes::kMusuhKuat, {0.0f, 0.0f, 0.0f});
    Run(6.0f);  // the first showing of the bar is over
    ASSERT_FALSE(BarShown(e));
    // Fired from 5 to the side at a height of 1, so that it meets the body rather than the floor.
    Shoot(scenes::kPeluruPistol, {-5.0f, 1.0f, 0.0f});
    Run(0.3f);
    EXPECT_EQ(e.HP, 160);
    EXPECT_FLOAT_EQ(Range(e), 100.0f) << "a hit in single-player play wakes it";
    EXPECT_EQ(CountTag(scenes::kPeluruPistol), 0) << "the bullet is used up";
    EXPECT_EQ(Numbers(), std::vector<std::string>{"20"});
    EXPECT_TRUE(BarShown(e));
    // Full health is 1000 wide, so 160 of 180 comes to about 888.9.
    EXPECT_NEAR(BarWidth(e), 160.0f * 1000.0f / 180.0f, 0.5f);
    EXPECT_FLOAT_EQ(e.Ui_Darah->Darah->Size().y, 71.6f);
}

TEST_F(EnemyTest, TheDamageListAppliesEachEntryOnItsKindOfContactOnly) {
    Player({0.0f, 0.0f, 25.0f});
    En_Control_Online& e = Enemy(scenes::kMusuhKuat, {0.0f, 0.0f, 0.0f});
    int hitted = 0;
    auto entry = [](const char* tag, bool collide, int damage, bool bullet = false) {
        DataDMG d;
        d.NamaTag = tag;
        d.IsCollide = collide;
        d.Damage = damage;
        d.IsPeluru = bullet;
        return d;
    };
    // Raised well above the sum of all entries, so the enemy survives even if a wrong one applies.
    // The values differ so that a mistake shows: the bullet's trigger entry would leave 975
    // instead of 980.
    e.HP = 1000;
    e.DamageList = {entry(scenes::kPeluruPistol, false, 5, true),  // a bullet collides
                    entry(scenes::kPeluruPistol, true, 20, true),
                    entry(scenes::kTagSerangan, false, 7), entry(scenes::kTagSerangan, false, 8),
                    entry(scenes::kTagSerangan, true, 100)};  // a blow is a trigger
    e.OnHitted.Add([&] { ++hitted; });
    // The list and the listener are in place before the enemy's first step, and the two steps let
    // it settle before the shot.
    Step(2);
    Shoot(scenes::kPeluruPistol, {-5.0f, 1.0f, 0.0f});
    Run(0.3f);
    EXPECT_EQ(e.HP, 980);
    EXPECT_EQ(hitted, 0) << "collisions do not invoke OnHitted";
    Swing(e.Object().Position() + Vector3{0.0f, 1.0f, 0.0f});
    Step(3);
    // One blow matches two entries, so 980 loses 7 and 8. Had the collision entry of 100 joined
    // in, 865 would be left.
    EXPECT_EQ(e.HP, 965) << "both trigger entries of the tag apply";
    // OnHitted fires once for each entry that applies, not once for each blow.
    EXPECT_EQ(hitted, 2);
    std::vector<std::string> numbers = Numbers();
    // The texts sort as strings, which puts "20" ahead of "7" and "8".
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"20", "7", "8"}));
}

TEST_F(EnemyTest, TheBarShowsFullAtFirstAndHidesFiveSecondsLaterWhateverTheHits) {
    En_Control_Online& e = Enemy(scenes::kMusuhKuat, {0.0f, 0.0f, 0.0f});
    // Shown in the next frame, whose time counts from here.
    const float shownAt = world.GetTime().time;
    Step(1);
    Run(0.3f);
    EXPECT_TRUE(BarShown(e));
    EXPECT_FLOAT_EQ(BarWidth(e), 1000.0f);
    Run(2.7f);
    {
        WorldScope s(world);
        e.TerkenaTembak(90);
    }
    Run(0.3f);
    // 90 of 180 is half the full width of 1000. The bar is read 0.3 s after the hit, not in the
    // same frame.
    EXPECT_NEAR(BarWidth(e), 500.0f, 0.01f);
    while (BarShown(e) && world.GetTime().time < shownAt + 6.0f) Step();
    // The loop above gives up at 6 s, so a bar that never closes fails here instead of hanging the
    // test.
    EXPECT_FALSE(BarShown(e));
    EXPECT_GE(world.GetTime().time, shownAt + 5.0f - 1e-3f)
        << "the hit at 3 s does not postpone the closing";
    EXPECT_LT(world.GetTime().time, shownAt + 5.0f + 2 * kDtMusuh);
    {
        WorldScope s(world);
        e.TerkenaTembak(110);  // to -20 of 180
    }
    Run(0.3f);
    EXPECT_TRUE(BarShown(e)) << "the next hit shows it again";
    // 90 less 110 is -20, which gives a width of about -111.1.
    EXPECT_NEAR(BarWidth(e), -20.0f * 1000.0f / 180.0f, 0.01f) << "not clamped";
}

TEST_F(EnemyTest, EachCopyDrawsItsNameFromTheListButNeverTheLastOne) {
    std::set<std::string> seen;
    // With three names drawn evenly, the chance that 40 draws miss one of them is below one in a
    // million, so the exact set can be compared without making the test flaky.
    for (int i = 0; i < 40; ++i) {
        En_Control_Online& e = Enemy(scenes::kMusuhCepat, {float(i % 8) * 3.0f - 12.0f, 0, 5});
        Step();
        seen.insert(e.Ui_Darah->TeksNamaMusuh->text);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Gigit", "Lincah", "Kilat"}));
}

TEST_F(EnemyTest, AKillingHitPaysOnceDiesWithItsStepsAndIsRemovedThreeSecondsLater) {
    Player({0.0f, 0.0f, 25.0f});
    En_Control_Online& e = Enemy(scenes::kMusuhCepat, {0.0f, 0.0f, 0.0f});
    Ref<En_Control_Online> ref(&e);
    int kalah = 0;
    e.OnKalah.Add([&] { ++kalah; });
    e.BarangDrop.clear();  // the drop is a draw; its own test covers it
    Step(2);
    // The score is read before the hit and compared as a difference, so the test does not depend
    // on where it starts.
    const int score = gso->DataScore;
    {
        WorldScope s(world);
        // Exactly the full health of 30, so reaching 0 is enough to die; it need not go below.
        e.TerkenaTembak(30);
    }
    // No step runs between the hit and these checks: score, flag, event, tag, layer and animation
    // all change within the call itself. The agent goes only by the next step.
    EXPECT_EQ(gso->DataScore, score + 100);
    EXPECT_TRUE(e.IsDead);
    EXPECT_EQ(kalah, 1);
    EXPECT_EQ(e.Object().Tag(), "Finish");
    EXPECT_EQ(e.Object().Layer(), physics::kIgnoreQueriesLayer);
    EXPECT_FALSE(e.Anim3D->Enabled());
    EXPECT_TRUE(e.GetComponent<ClipPlayer>()->IsPlaying("putar"));
    EXPECT_EQ(CountTag("Enemy"), 0) << "a dying enemy leaves the count";
    Step();
    EXPECT_FALSE(e.MusuhNav) << "its agent is gone";
    EXPECT_EQ(e.Object().GetComponent<NavAgent>(), nullptr);

    // The falling body still takes hits, but pays and dies only once.
    {
        WorldScope s(world);
        e.TerkenaTembak(15);
    }
    // The body goes on counting damage from 0 down to -15. It is IsDead, not the remaining health,
    // that marks a death already paid for.
    EXPECT_EQ(e.HP, -15);
    EXPECT_EQ(gso->DataScore, score + 100);
    EXPECT_EQ(kalah, 1);
    Run(0.3f);
    EXPECT_LT(BarWidth(e), 0.0f);

    // With the step and the 0.3 s before it, this reaches about 2.8 s after the killing hit. The
    // next 0.3 s crosses the three-second mark.
    Run(2.5f);
    ASSERT_TRUE(ref) << "still there just before 3 s";
    // The spawner's count rises with the removal of the body, so it is still 0 although the score
    // was paid at once.
    EXPECT_EQ(spawner->DataMusuhterbunuh, 0);
    Run(0.3f);
    EXPECT_FALSE(ref) << "removed 3 s after the killing hit";
    EXPECT_EQ(CountNamed(scenes::kEfekMatiMusuh), 1);
    EXPECT_EQ(spawner->DataMusuhterbunuh, 1);
    EXPECT_EQ(gso->Ui_Info_Musuh->text, "1");
}

TEST_F(EnemyTest, ACustomHitRemovesItAtOnceWithNoScoreAndNoKill) {
    En_Control_Online& e = Enemy(scenes::kMusuhKuat, {0.0f, 0.0f, 0.0f});
    Ref<En_Control_Online> ref(&e);
    Step(2);
    // Far above the template's 180, so that the first custom hit of 10000 is survived and the
    // second brings it to exactly 0.
    e.HP = 20000;
    {
        WorldScope s(world);
        e.TerkenaTembakCustom(10000);
    }
    Step();
    ASSERT_TRUE(ref);
    EXPECT_EQ(e.HP, 10000);
    // Scaled like a normal hit, 10000 against 180 would give a width of more than 55000.
    EXPECT_FLOAT_EQ(BarWidth(e), 1000.0f) << "a custom hit does not move the bar";
    {
        WorldScope s(world);
        e.TerkenaTembakCustom(10000);
    }
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(gso->DataScore, 0);
    EXPECT_EQ(spawner->DataMusuhterbunuh, 0);
}

TEST_F(EnemyTest, ItsDropComesOutAboutHalfTheTimeFromTheWholeList) {
    const char* kinds[] = {scenes::kKoin, scenes::kGem, scenes::kBintang};
    auto counts = [&] {
        std::vector<int> out;
        for (const char* k : kinds) out.push_back(CountTag(k));
        return out;
    };
    const int kills = 40;
    int drops = 0;
    std::vector<int> byKind(3, 0);
    for (int i = 0; i < kills; ++i) {
        En_Control_Online& e = Enemy(scenes::kMusuhCepat, {float(i % 5) * 4.0f - 8.0f, 0, 0});
        e.BarangDrop = {kinds[0], kinds[1], kinds[2]};
        Step();
        // Earlier drops stay in the world, so each death is judged by the difference between the
        // counts before and after it.
        const std::vector<int> had = counts();
        {
            WorldScope s(world);
            e.TerkenaTembak(100);
        }
        Step();
        const std::vector<int> now = counts();
        int made = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            made += now[k] - had[k];
            byKind[k] += now[k] - had[k];
        }
        EXPECT_LE(made, 1) << "at most one drop a death";
        drops += made;
    }
    // An even chance gives about 20 drops in 40 kills. The bounds accept 9 to 31, wide enough for
    // the spread of a random draw yet narrow enough to catch a drop that comes nearly never or
    // nearly always.
    EXPECT_GT(drops, kills / 5);
    EXPECT_LT(drops, kills * 4 / 5);
    // This draw covers the full list, unlike the draws of names, templates and spawn points, which
    // leave out the last entry.
    EXPECT_GT(byKind[2], 0) << "the last entry of the list drops too";
}

TEST_F(EnemyTest, APushMovesTheBodyBackAndTheAgentTakesItOnFromWhereItLanded) {
    Player({0.0f, 0.0f, 25.0f});
    En_Control_Online& e = Enemy(scenes::kMusuhKuat, {0.0f, 0.0f, 0.0f});  // facing +z
    Step(5);
    Swing(e.Object().Position() + Vector3{0.0f, 1.0f, 0.0f});
    Step(3);
    EXPECT_FALSE(e.MusuhNav->Enabled()) << "off its agent while the push carries it";
    Run(0.5f);
    // Taken once the push is over and the agent is back, this is the point from which the walk
    // below is measured.
    const Vector3 p = e.Object().Position();
    EXPECT_LT(p.z, -0.3f) << "pushed against its own facing";
    EXPECT_TRUE(e.MusuhNav->IsActiveAndEnabled());
    EXPECT_TRUE(e.MusuhNav->OnMesh());
    EXPECT_TRUE(e.GetComponent<Rigidbody>()->isKinematic);
    // The result is empty when the mesh has no point near enough, hence the check before it is
    // read.
    const std::optional<Vector3> on = world.GetSystem<NavSystem>()->NearestPoint(p);
    ASSERT_TRUE(on.has_value());
    EXPECT_LT(Distance(*on, p), 0.05f) << "agent and body agree";
    Run(1.0f);
    // The player stands well outside the starting range of 16, so walking on also shows that the
    // blow woke the enemy.
    EXPECT_GT(e.Object().Position().z, p.z + 0.5f) << "and it walks on toward the player";
}

TEST_F(EnemyTest, AnEnemyThatMakesNoProgressIsPutBackOnItsWay) {
    Player({10.0f, 0.0f, 0.0f});
    SceneObject* o = nullptr;
    {
        WorldScope s(world);
        // An agent that cannot move stands in for one caught on geometry.
        o = world.Instantiate(scenes::kMusuhKuat, {0, 0, 0}, {}, nullptr,
                              [](SceneObject& r) { r.GetComponent<NavAgent>()->speed = 0.0f; });
    }
    ASSERT_NE(o, nullptr);
    auto& e = *o->GetComponent<En_Control_Online>();
    // The two runs bracket the limit: no reseat after 1.5 s, and exactly one after 2.5 s.
    Run(1.5f);
    EXPECT_EQ(e.Reseats(), 0);
    Run(1.0f);
    EXPECT_EQ(e.Reseats(), 1) << "about 2 s without progress";
    // With a speed of 0 the agent adds nothing itself, so the whole shift of about 1.0 along x
    // comes from the reseat.
    EXPECT_NEAR(o->Position().x, 1.0f, 0.2f) << "a step along its path toward the player";
}

TEST_F(EnemyTest, ItsSkinCoversEveryMeshOfTheSkinnedPart) {
    En_Control_Online& e = Enemy(scenes::kMusuhCepat, {0.0f, 0.0f, 0.0f});
    auto* skin =
        e.Object().FindChild("Model")->FindChild("Badan")->GetComponent<game::MusuhAutoSkin>();
    ASSERT_NE(skin, nullptr);
    std::vector<graphics::MeshRenderer*> meshes;
    skin->Object().GetComponentsInChildren(meshes);
    // The component's own list is compared with a fresh search below it, so a mesh added to the
    // model but not picked up by the skin would fail here.
    ASSERT_EQ(skin->Renderer.size(), meshes.size());
    EXPECT_EQ(meshes.size(), 4u);  // body, head, two arms
    for (graphics::MeshRenderer* m : meshes) EXPECT_EQ(m->material.name, "MusuhCepatKulit");
}

// --- the wave spawner --------------------------------------------------------------------------

TEST_F(EnemyTest, SpawningStaysWithinTheLimitPerPlayerAndDyingEnemiesLeaveIt) {
    spawner->BatasMusuh = 2;
    Player({0.0f, 0.0f, 25.0f});
    {
        WorldScope s(world);
        // No step follows before the position and angle are read, because the enemy would start to
        // move away from its spawn point.
        spawner->SpawnMusuh();
    }
    {
        // At the spawn point, turned half about, before it starts its chase.
        std::vector<En_Control_Online*> first;
        world.FindObjectsOfType(first);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_LT(Distance(first[0]->Object().Position(), {-20, 0, -20}), 0.01f);
        EXPECT_NEAR(first[0]->Object().EulerAngles().y, 180.0f, 0.01f);
    }
    for (int i = 0; i < 10; ++i) {
        WorldScope s(world);
        spawner->SpawnMusuh();
        world.Step(kDtMusuh);
    }
    // A spawn goes ahead while the count is not above the limit. With one player and a limit of 2,
    // counts of 0, 1 and 2 let one more in, and 3 stops it.
    EXPECT_EQ(CountTag("Enemy"), 3) << "up to the limit + 1";
    Player({5.0f, 0.0f, 25.0f});
    // No step runs between these calls, so enemies made in the same frame must count at once. Two
    // players give 2 * 2 + 1 = 5.
    for (int i = 0; i < 10; ++i) {
        WorldScope s(world);
        spawner->SpawnMusuh();
    }
    Step();
    EXPECT_EQ(CountTag("Enemy"), 5);
    EXPECT_EQ(CountNamed(scenes::kEfekSpawnMusuh), 5) << "an effect with every enemy";
    std::vector<En_Control_Online*> all;
    world.FindObjectsOfType(all);
    {
        WorldScope s(world);
        // The hit and the spawn share one frame. The dying enemy loses its "Enemy" tag during the
        // hit, so the count falls to 4 and the spawn is let through, back to 5.
        all.front()->TerkenaTembak(1000);
        spawner->SpawnMusuh();
    }
    EXPECT_EQ(CountTag("Enemy"), 5) << "the dying one made room for one more";
}

TEST_F(EnemyTest, TheTimerSpawnsInSinglePlayerPlay) {
    spawner->WaktuSpawn = {1.0f};
    Player({0.0f, 0.0f, 25.0f});
    // Read on both sides of the one-second period: nothing at 0.9 s, one at 1.1 s, two at 2.1 s.
    // The single entry is used again for each wave.
    Run(0.9f);
    EXPECT_EQ(CountTag("Enemy"), 0);
    Run(0.2f);
    EXPECT_EQ(CountTag("Enemy"), 1);
    Run(1.0f);
    EXPECT_EQ(CountTag("Enemy"), 2);
}

TEST_F(EnemyTest, KillsRaiseTheLevelAndPastTheLastEntryTheLastLevelHolds) {
    ASSERT_EQ(spawner->DataNaikLevel, (std::vector<int>{5, 7, 9, 12}));
    EXPECT_EQ(gso->Ui_Info_Level->text, "Level - 1");
    EXPECT_EQ(gso->Ui_Info_Musuh->text, "0");
    auto kill = [&](int n) {
        WorldScope s(world);
        for (int i = 0; i < n; ++i) spawner->MusuhMati();
    };
    kill(4);
    EXPECT_EQ(gso->Ui_Info_Level->text, "Level - 1");
    kill(1);
    EXPECT_EQ(gso->Ui_Info_Level->text, "Level - 2");
    EXPECT_EQ(gso->Ui_Info_Musuh->text, "5");
    EXPECT_TRUE(gso->Ui_Info_Musuh->Object().GetComponent<ClipPlayer>()->IsPlaying("Info"));
    // Each threshold counts from the last level, not from the start: 5 kills reach level 2, and 7
    // more, 12 in all, reach level 3.
    kill(7);
    EXPECT_EQ(gso->Ui_Info_Level->text, "Level - 3");
    // One run of 21 kills passes two thresholds, 9 and then 12, taking the index from 2 to 4.
    kill(9 + 12);
    EXPECT_EQ(spawner->IDLevel, 4);
    // Past the end: the last threshold and the last level's templates hold.
    kill(11);
    EXPECT_EQ(spawner->IDLevel, 4);
    kill(1);
    EXPECT_EQ(spawner->IDLevel, 5);
    EXPECT_EQ(gso->Ui_Info_Level->text, "Level - 6");
    // Index 5 lies past this list of two levels, so the spawn must take the last one, whose only
    // template is kMusuhKuat.
    spawner->GameLevel = {{{scenes::kMusuhCepat}}, {{scenes::kMusuhKuat}}};
    Player({0.0f, 0.0f, 25.0f});
    {
        WorldScope s(world);
        spawner->SpawnMusuh();
    }
    Step();
    EXPECT_EQ(CountNamed(scenes::kMusuhKuat), 1);
    EXPECT_EQ(CountNamed(scenes::kMusuhCepat), 0);
}

TEST_F(EnemyTest, ALevelOnlyEverSpawnsItsLeadingTemplatesAtItsLeadingPoints) {
    WorldScope s(world);
    std::vector<Ref<SceneObject>> points;
    for (int i = 0; i < 3; ++i) {
        SceneObject& p = world.CreateObject("P" + std::to_string(i));
        // The points lie at x = -10, 0 and 10, far enough apart to tell from an enemy's position
        // which one it came from.
        p.SetPosition({float(i) * 10.0f - 10.0f, 0.0f, 10.0f});
        points.emplace_back(&p);
    }
    SceneObject& o = world.CreateObject("SpawnerLain");
    auto& sp = o.AddComponent<game::SpawnerMusuhOnline>();
    sp.PosSpawn = points;
    sp.GameLevel = {{{scenes::kMusuhCepat, scenes::kMusuhKuat}}};
    // The limit is above the 30 spawns asked for and the timer is out of reach, so the total comes
    // from the calls below alone.
    sp.BatasMusuh = 100;
    sp.WaktuSpawn = {1e9f};
    // The spawner gets its points and levels before its first step, so that it starts with them in
    // place.
    world.Step(kDtMusuh);
    Player({0.0f, 0.0f, -25.0f});
    for (int i = 0; i < 30; ++i) sp.SpawnMusuh();
    world.Step(kDtMusuh);
    EXPECT_EQ(CountNamed(scenes::kMusuhKuat), 0);
    std::vector<En_Control_Online*> all;
    world.FindObjectsOfType(all);
    EXPECT_EQ(all.size(), 30u);
    int atFirst = 0;
    for (En_Control_Online* e : all) {
        const float x = e->Object().Position().x;
        EXPECT_LT(x, 5.0f) << "the last point is never drawn";
        // Below -5 means the first point, and the rest belong to the second. Both must occur,
        // since a draw stuck on one point would also pass the check on the last.
        atFirst += x < -5.0f ? 1 : 0;
    }
    EXPECT_GT(atFirst, 0);
    EXPECT_LT(atFirst, 30);
}

TEST_F(EnemyTest, ASpawnPointOffTheMeshIsReportedByNameAndNeverUsed) {
    WorldScope s(world);
    SceneObject& good = world.CreateObject("Bagus");
    good.SetPosition({5.0f, 0.0f, 5.0f});
    SceneObject& off = world.CreateObject("DiLuarArena");
    off.SetPosition({80.0f, 0.0f, 80.0f});
    SceneObject& o = world.CreateObject("SpawnerLain");
    auto& sp = o.AddComponent<game::SpawnerMusuhOnline>();
    // The good point is listed twice, so two entries remain once the one outside the arena is
    // dropped. Duplicates are kept, not merged.
    sp.PosSpawn = {Ref<SceneObject>(&off), Ref<SceneObject>(&good), Ref<SceneObject>(&good)};
    sp.GameLevel = {{{scenes::kMusuhCepat}}};
    world.Step(kDtMusuh);
    EXPECT_TRUE(world.GetLog().HasFragment("spawn point 'DiLuarArena'"));
    EXPECT_FALSE(world.GetLog().HasFragment("spawn point 'Bagus'"));
    // Asserted rather than expected, because the next line reads the first entry and an empty list
    // would make that invalid.
    ASSERT_EQ(sp.UsablePoints().size(), 2u);
    EXPECT_EQ(sp.UsablePoints()[0].Get(), &good);
}

}  // namespace
}  // namespace arena::testing
