// Enemies in a room of the real room service (in-memory transport): three players' games side
// by side, each entering through the lobby, the master client driving the enemies.
#include <cstdint>
#include <string>
#include <vector>

#include "game/arena/game_system_online.h"
#include "game/common/room_path.h"
#include "game/enemies/en_control_online.h"
#include "game/enemies/en_darah_musuh.h"
#include "game/enemies/sistem_spawn_area.h"
#include "game/enemies/spawner_musuh_online.h"
#include "game/player/player_control.h"
#include "platform/anim/animator.h"
#include "platform/fx/floating_text.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/engine/network_system.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"
#include "scenes/arena/areas.h"
#include "scenes/arena/enemies.h"
#include "scenes/arena/weapons.h"
#include "tests/game/players_in_room.h"

namespace arena::testing {
namespace {

using game::En_Control_Online;

// Each Game holds its own world and its own network client, so one enemy exists once per game
// under a shared id. Code that acts as a certain player goes through In for that game; checks read
// the copies directly. Messages take frames to travel, so a test runs Frame between an action in
// one game and what it expects in another.
class EnemiesInRoom : public PlayersInRoom {
protected:
    // A player in the arena whose enemy area keeps still, so that the tests count only the
    // enemies they make.
    Game& Join(const std::string& name) {
        Game& g = PlayersInRoom::Join(name);
        // Each join goes over the games already in the room as well as the new one, so every copy
        // of an area has its limit at 0, whichever game is driving it.
        for (auto& game : games_) {
            In(*game, [&] {
                std::vector<game::SistemSpawnArea*> areas;
                game->world.FindObjectsOfType(areas);
                for (game::SistemSpawnArea* area : areas) {
                    // SistemSpawnArea has a member called Object, the list walked below, which
                    // hides the inherited accessor; hence the qualified call. The prefix match
                    // leaves other kinds of area running.
                    if (!area->Component::Object().Name().starts_with(scenes::kSpawnerMusuhArea))
                        continue;
                    area->BatasMusuh = 0;
                    // A limit of 0 does not take away what the area has made already, so those
                    // objects are destroyed here. Empty entries in the list are skipped.
                    for (const auto& made : area->Object)
                        if (made) game::RoomPath::Destroy(game->world, *made);
                }
            });
        }
        Frame(5);
        return g;
    }
    // A player whose wave timer never fires: the tests make the enemies they need.
    Game& Enter(const std::string& name) {
        Game& g = Join(name);
        // Only this game's spawner is changed, so each player who enters needs the same treatment.
        // One entry of 1e9 seconds lies far beyond the length of a test.
        Spawner(g).WaktuSpawn = {1e9f};
        return g;
    }
    // The instance is looked up per world, so the three games give three different spawners. The
    // result is dereferenced unchecked: the game must have its arena loaded.
    static game::SpawnerMusuhOnline& Spawner(Game& g) {
        return *game::SpawnerMusuhOnline::instance.In(g.world).Get();
    }
    static game::GameSystemOnline& Hud(Game& g) {
        return *game::GameSystemOnline::instance.In(g.world).Get();
    }
    // An enemy the master client makes for the room; its id.
    net::ObjectId Spawn(Game& master, const char* name, Vector3 at) {
        // 0 marks a failed creation. It is checked with EXPECT because ASSERT cannot be used in a
        // function that returns a value; the ten frames then let the other games receive the
        // enemy.
        net::ObjectId id = 0;
        In(master, [&] {
            SceneObject* o = game::RoomPath::Create(master.world, name, at, Quaternion::Identity());
            if (o) id = o->GetComponent<net::NetworkIdentity>()->Id();
        });
        EXPECT_NE(id, 0u);
        Frame(10);
        return id;
    }
    static En_Control_Online* EnemyIn(Game& g, net::ObjectId id) {
        // Null means either that this game does not know the id or that the object has no enemy
        // component. Tests use it to see that an enemy is gone, so callers that need one must
        // check first.
        net::NetworkIdentity* ident = g.net->Find(id);
        return ident ? ident->GetComponent<En_Control_Online>() : nullptr;
    }
    static int Enemies(Game& g) {
        std::vector<En_Control_Online*> all;
        g.world.FindObjectsOfType(all);
        int n = 0;
        // An object already marked for destruction can still be found until the world drops it, so
        // it is left out of the count.
        for (auto* e : all)
            if (!e->Object().IsDestroyPending()) ++n;
        return n;
    }
    // A pistol bullet fired by `g`'s player from `from` along `dir`, as the gun fires it.
    void Shoot(Game& g, Vector3 from, Vector3 dir) {
        In(g, [&] {
            SceneObject* b =
                g.net->Instantiate(scenes::kPeluruPistol, from, Quaternion::LookRotation(dir));
            // ASSERT returns from the lambda alone: the push is skipped and the failure recorded,
            // but the calling test goes on.
            ASSERT_NE(b, nullptr);
            b->GetComponent<Rigidbody>()->AddForce(dir * 100.0f, physics::ForceMode::Impulse);
        });
    }
    static int DamageNumbers(Game& g) {
        std::vector<FloatingText*> all;
        g.world.FindObjectsOfType(all);
        int n = 0;
        for (FloatingText* t : all)
            if (t->Object().Name() == scenes::kTeksDamageMusuh) ++n;
        return n;
    }
    // Runs in the game of `g`, which makes its player the one who deals the hit. The enemy must
    // still exist there, since the lookup is not checked for null.
    static void Hit(Game& g, net::ObjectId id, int damage) {
        In(g, [&] { EnemyIn(g, id)->TerkenaTembak(damage); });
    }
};

TEST_F(EnemiesInRoom, OnlyTheMasterSpawnsAndTheOtherCopiesFollowItWithTheirAgentsOff) {
    Game& a = Join("Ana");
    Game& b = Join("Budi");
    Game& c = Join("Citra");
    ASSERT_TRUE(a.net->IsMasterClient());
    ASSERT_EQ(Enemies(a), 0);
    // All three timers are set to one second, not just the master's. If the other two games
    // spawned as well, their enemies would show up with a different owner below.
    for (Game* g : {&a, &b, &c}) Spawner(*g).WaktuSpawn = {1.0f};
    Frame(130);
    EXPECT_GE(Enemies(a), 2) << "a spawn a second";
    for (Game* g : {&a, &b, &c}) {
        EXPECT_EQ(Enemies(*g), Enemies(a));
        std::vector<En_Control_Online*> all;
        g->world.FindObjectsOfType(all);
        for (En_Control_Online* e : all)
            EXPECT_EQ(e->view->Owner(), a.net->LocalActor()) << "the master client made it";
    }
    // Stops the waves before the chase is watched. The enemies made so far stay, so the rest of
    // the test finds its own one by id.
    for (Game* g : {&a, &b, &c}) Spawner(*g).WaktuSpawn = {1e9f};

    // An enemy by Budi: it chases, driven in Ana's game and shown in the others'.
    const Vector3 budi = Mine<game::PlayerControl>(b)->Object().Position();
    // It starts 7 from Budi, so ending under 5.5 means it has covered more than 1.5 towards him.
    const net::ObjectId id = Spawn(a, scenes::kMusuhKuat, budi + Vector3{7.0f, 0.0f, 0.0f});
    Frame(90);
    En_Control_Online* driver = EnemyIn(a, id);
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->Acts());
    EXPECT_TRUE(driver->MusuhNav->IsActiveAndEnabled());
    EXPECT_TRUE(driver->Anim3D->GetBool("Jalan"));
    EXPECT_LT(Distance(driver->Object().Position(), budi), 5.5f) << "it closed in on Budi";
    for (Game* g : {&b, &c}) {
        En_Control_Online* copy = EnemyIn(*g, id);
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->Acts());
        EXPECT_FALSE(copy->MusuhNav->IsActiveAndEnabled()) << "only the driving copy steers";
        // A kinematic body is not moved by forces, so local physics cannot pull the copy away from
        // the position it is given.
        EXPECT_TRUE(copy->GetComponent<Rigidbody>()->isKinematic);
        // The copy may trail the moving original by a little, so the positions are compared within
        // 1.0 rather than for equality.
        EXPECT_LT(Distance(copy->Object().Position(), driver->Object().Position()), 1.0f);
        EXPECT_EQ(copy->Anim3D->CurrentStateName(), driver->Anim3D->CurrentStateName());
        EXPECT_EQ(copy->GG.Get(), nullptr);
    }
}

TEST_F(EnemiesInRoom, OneBulletTakesItsDamageOnceInEveryGame) {
    Game& a = Enter("Ana");
    Game& b = Enter("Budi");
    Game& c = Enter("Citra");
    // Far from everyone, so it stands still, and in the open.
    const net::ObjectId id = Spawn(a, scenes::kMusuhKuat, {0.0f, 0.0f, -8.0f});
    Shoot(b, {-6.0f, 1.0f, -8.0f}, {1.0f, 0.0f, 0.0f});
    Frame(40);
    for (Game* g : {&a, &b, &c}) {
        En_Control_Online* e = EnemyIn(*g, id);
        ASSERT_NE(e, nullptr);
        // 180 less one hit of 20 gives 160. If each of the three games counted its own copy of the
        // bullet, the result would be 120.
        EXPECT_EQ(e->HP, 160) << "in the game of " << g->net->LocalActor();
        EXPECT_TRUE(e->Ui_Darah->Object().ActiveSelf());
    }
    EXPECT_EQ(DamageNumbers(b), 1) << "the shooter sees the number";
    EXPECT_EQ(Tagged(a, scenes::kPeluruPistol) + Tagged(b, scenes::kPeluruPistol) +
                  Tagged(c, scenes::kPeluruPistol),
              0u)
        << "the bullet is gone for everyone";
}

TEST_F(EnemiesInRoom, TheKillerAloneGetsTheScoreAndEveryGameSeesTheDeathAndTheKill) {
    Game& a = Enter("Ana");
    Game& b = Enter("Budi");
    Game& c = Enter("Citra");
    const net::ObjectId id = Spawn(a, scenes::kMusuhCepat, {0.0f, 0.0f, -8.0f});
    // A drop is a random draw. The list is emptied in the master's game, which owns the enemy, so
    // that no pickup appears in this test.
    In(a, [&] { EnemyIn(a, id)->BarangDrop.clear(); });
    // The hits take 30 to 10, then to -5, and the two on the falling body to -25. The frames
    // between the first two fix their order, so that Citra's is the one that crosses zero.
    Hit(b, id, 20);
    Frame(5);
    Hit(c, id, 15);  // the killing hit: 30 health
    Frame(5);
    Hit(b, id, 10);  // on the falling body
    Hit(a, id, 10);
    Frame(10);
    // The full 100 goes to Citra, though Budi dealt more of the damage: 20 against her 15.
    EXPECT_EQ(Hud(c).DataScore, 100);
    EXPECT_EQ(Hud(b).DataScore, 0);
    EXPECT_EQ(Hud(a).DataScore, 0);
    for (Game* g : {&a, &b, &c}) {
        En_Control_Online* e = EnemyIn(*g, id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->HP, -25);
        EXPECT_TRUE(e->IsDead);
        EXPECT_EQ(e->Object().Tag(), "Finish");
        EXPECT_FALSE(e->Anim3D->Enabled());
    }
    Frame(180);
    for (Game* g : {&a, &b, &c}) {
        EXPECT_EQ(EnemyIn(*g, id), nullptr) << "removed for everyone 3 s later";
        EXPECT_EQ(Spawner(*g).DataMusuhterbunuh, 1);
        EXPECT_EQ(Hud(*g).Ui_Info_Musuh->text, "1");
    }
    // Checked again after the body is gone, so that a second payment at its removal would be
    // noticed.
    EXPECT_EQ(Hud(c).DataScore, 100);
}

TEST_F(EnemiesInRoom, ALateJoinerSeesTheSameHealthKillsAndLevel) {
    Game& a = Enter("Ana");
    Game& b = Enter("Budi");
    std::vector<net::ObjectId> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(Spawn(a, scenes::kMusuhCepat, {float(i) * 3.0f - 8.0f, 0.0f, -8.0f}));
    for (net::ObjectId id : ids) In(a, [&] { EnemyIn(a, id)->BarangDrop.clear(); });
    // Five enemies die at once from 100 against 30, while the sixth is left with 15. The late
    // joiner must then be told of both finished kills and a wounded survivor.
    for (int i = 0; i < 5; ++i) Hit(b, ids[std::size_t(i)], 100);
    Hit(b, ids[5], 15);
    // A kill is counted when the body is removed, not when the killing hit lands, so the wait must
    // outlast the three seconds of falling.
    Frame(200);
    ASSERT_EQ(Spawner(a).DataMusuhterbunuh, 5);
    EXPECT_EQ(Hud(b).Ui_Info_Level->text, "Level - 2");

    Game& c = Enter("Citra");
    Frame(10);
    EXPECT_EQ(Spawner(c).DataMusuhterbunuh, 5);
    // The level index starts at 0 while the label starts at 1, so index 1 reads "Level - 2".
    EXPECT_EQ(Spawner(c).IDLevel, 1);
    EXPECT_EQ(Hud(c).Ui_Info_Musuh->text, "5");
    EXPECT_EQ(Hud(c).Ui_Info_Level->text, "Level - 2");
    EXPECT_EQ(Enemies(c), 1);
    En_Control_Online* survivor = EnemyIn(c, ids[5]);
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(survivor->HP, 15);
    EXPECT_EQ(survivor->MaxHP(), 30) << "its full health is the template's, not the replayed one";
    // The bar is 1000 wide at full health: 15 of 30 gives 500.
    EXPECT_NEAR(survivor->Ui_Darah->Darah->Size().x, 500.0f, 1.0f);
    EXPECT_EQ(Hud(c).DataScore, 0);
}

TEST_F(EnemiesInRoom, MessagesWithBadValuesOrFromTheWrongSenderChangeNothing) {
    Game& a = Enter("Ana");
    Game& b = Enter("Budi");
    const net::ObjectId id = Spawn(a, scenes::kMusuhKuat, {0.0f, 0.0f, -8.0f});
    In(b, [&] {
        net::NetworkIdentity* v = b.net->Find(id);
        v->Rpc("Tertembak", std::int32_t{-500});  // would heal
        v->Rpc("Tertembak", std::int32_t{2'000'000'000});
        v->Rpc("TertembakCustom", std::int32_t{-1});
        v->Rpc("Tertembak", 3.5f);                                           // not an integer
        // Budi names himself as the killer. Had this been accepted, his score would have risen,
        // which the check on DataScore below would show.
        v->Rpc("Terbunuh", static_cast<std::int32_t>(b.net->LocalActor()));  // not the owner
        v->Rpc("Dorong", 1e9f);
    });
    Frame(20);
    for (Game* g : {&a, &b}) {
        En_Control_Online* e = EnemyIn(*g, id);
        ASSERT_NE(e, nullptr);
        // Taking the -500 would give 680 and taking the -1 would give 181, so an unchanged 180
        // covers the healing values as well as the huge one.
        EXPECT_EQ(e->HP, 180);
        EXPECT_FALSE(e->IsDead);
    }
    EXPECT_EQ(Hud(b).DataScore, 0);
    EXPECT_LT(Distance(EnemyIn(a, id)->Object().Position(), {0.0f, 0.0f, -8.0f}), 0.5f);
    // Kills are counted from the master client's word only.
    In(b, [&] { b.net->Find(scenes::kSceneIdSpawnerMusuh)->Rpc("TambahMusuhMati"); });
    Frame(10);
    for (Game* g : {&a, &b}) EXPECT_EQ(Spawner(*g).DataMusuhterbunuh, 0);
}

TEST_F(EnemiesInRoom, ABiterThatBitesAPlayerIsUsedUpForEveryoneWithNoKill) {
    Game& a = Enter("Ana");
    Game& b = Enter("Budi");
    Game& c = Enter("Citra");
    game::PlayerControl* budi = Mine<game::PlayerControl>(b);
    const Vector3 at = budi->Object().Position();
    // Beside Budi, where Budi is the nearest player by far.
    const net::ObjectId id = Spawn(a, scenes::kMusuhCepat, at + Vector3{2.5f, 0.0f, 0.0f});
    // Waits for the removal itself, since the moment of the bite depends on how the chase goes. If
    // it does not come, the checks below report it.
    RunUntil([&] { return EnemyIn(a, id) == nullptr; }, 300);
    for (Game* g : {&a, &b, &c}) {
        EXPECT_EQ(EnemyIn(*g, id), nullptr) << "gone in the game of " << g->net->LocalActor();
        EXPECT_EQ(Spawner(*g).DataMusuhterbunuh, 0) << "a bite is no kill";
        EXPECT_EQ(Hud(*g).DataScore, 0);
    }
    // One bite takes 12 from 100. Had the copies in the other two games bitten as well, the result
    // would be lower, for instance 76 after two.
    EXPECT_EQ(budi->HP, 88) << "Budi took the bite once";
    EXPECT_EQ(CopyOf<game::PlayerControl>(a, b)->HP, 100) << "other games do not count it";
}

}  // namespace
}  // namespace arena::testing
