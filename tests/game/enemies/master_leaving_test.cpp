// The room's enemies, wave and areas when the master client leaves mid-wave, and the one
// replacement a destroyed object leaves in a room: three players' games on the real room
// service (in-memory transport), each entering through the lobby.
#include <set>
#include <string>
#include <vector>

#include "game/arena/game_system_online.h"
#include "game/common/room_path.h"
#include "game/enemies/en_control_online.h"
#include "game/enemies/sistem_on_destroyed.h"
#include "game/enemies/sistem_spawn_area.h"
#include "game/enemies/spawner_musuh_online.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/engine/network_system.h"
#include "scenes/arena/areas.h"
#include "scenes/arena/pickups.h"
#include "tests/game/players_in_room.h"

namespace arena::testing {
namespace {

using game::En_Control_Online;

class RoomHandover : public PlayersInRoom {
protected:
    static game::SpawnerMusuhOnline& Spawner(Game& g) {
        return *game::SpawnerMusuhOnline::instance.In(g.world).Get();
    }
    static En_Control_Online* EnemyIn(Game& g, net::ObjectId id) {
        net::NetworkIdentity* ident = g.net->Find(id);
        return ident ? ident->GetComponent<En_Control_Online>() : nullptr;
    }
    // The living enemies of a game, by id.
    static std::set<net::ObjectId> Enemies(Game& g) {
        std::vector<En_Control_Online*> all;
        g.world.FindObjectsOfType(all);
        std::set<net::ObjectId> out;
        for (En_Control_Online* e : all)
            if (!e->Object().IsDestroyPending() && !e->IsDead && e->HP > 0)
                out.insert(e->GetComponent<net::NetworkIdentity>()->Id());
        return out;
    }
    static game::SistemSpawnArea& Area(Game& g, const char* name) {
        return *g.world.Find(name)->GetComponent<game::SistemSpawnArea>();
    }
    static int Named(Game& g, const char* name) {
        int n = 0;
        for (const auto& o : g.world.Objects())
            if (o->Name() == name && !o->IsDestroyPending()) ++n;
        return n;
    }
    static int Kills(Game& g) { return Spawner(g).DataMusuhterbunuh; }
    // `by` deals the killing hit; the owner's copy, which plays the death, drops nothing.
    void Kill(Game& owner, Game& by, net::ObjectId id) {
        In(owner, [&] {
            if (En_Control_Online* e = EnemyIn(owner, id)) e->BarangDrop.clear();
        });
        In(by, [&] {
            En_Control_Online* e = EnemyIn(by, id);
            ASSERT_NE(e, nullptr);
            e->TerkenaTembak(e->HP + 100);
        });
    }
};

TEST_F(RoomHandover, TheMasterLeavingMidWaveLeavesTheEnemiesWaveAndAreasToTheNext) {
    Game& a = Join("Ana");
    Game& b = Join("Budi");
    Game& c = Join("Citra");
    ASSERT_TRUE(a.net->IsMasterClient());
    for (Game* g : {&a, &b, &c}) Spawner(*g).WaktuSpawn = {0.5f};
    Frame(90);
    std::set<net::ObjectId> before = Enemies(a);
    ASSERT_GE(before.size(), 3u);
    EXPECT_EQ(Enemies(b), before);
    // A kill under the first master.
    Kill(a, b, *before.begin());
    Frame(200);
    for (Game* g : {&a, &b, &c}) EXPECT_EQ(Kills(*g), 1);
    const int gems = Named(c, scenes::kGem);
    ASSERT_GT(gems, 0);
    ASSERT_EQ(static_cast<int>(Area(a, scenes::kSpawnerGem).Object.size()),
              Area(a, scenes::kSpawnerGem).BatasMusuh);

    // Mid-wave, the master goes.
    before = Enemies(b);
    ASSERT_FALSE(before.empty());
    a.net->Disconnect();
    Frame(5);
    ASSERT_TRUE(b.net->IsMasterClient());
    for (Game* g : {&b, &c}) {
        std::set<net::ObjectId> now = Enemies(*g);
        for (net::ObjectId id : before) EXPECT_TRUE(now.contains(id)) << "enemy " << id << " kept";
    }
    // The new master's copies drive them: their agents steer there, and only there.
    for (net::ObjectId id : before) {
        En_Control_Online* driven = EnemyIn(b, id);
        En_Control_Online* shown = EnemyIn(c, id);
        ASSERT_TRUE(driven && shown);
        EXPECT_TRUE(driven->GetComponent<net::NetworkIdentity>()->IsMine());
        EXPECT_TRUE(driven->MusuhNav && driven->MusuhNav->IsActiveAndEnabled());
        EXPECT_FALSE(shown->MusuhNav && shown->MusuhNav->IsActiveAndEnabled());
    }
    // Its areas count what the last master's made, so they make no second set.
    EXPECT_EQ(Area(b, scenes::kSpawnerGem).Object.size(), static_cast<std::size_t>(gems));
    Frame(120);
    EXPECT_EQ(Named(c, scenes::kGem), gems);
    EXPECT_EQ(Named(b, scenes::kGem), gems);

    // The wave goes on: the new master spawns, everyone sees its enemies.
    std::set<net::ObjectId> later = Enemies(b);
    int fresh = 0;
    for (net::ObjectId id : later)
        if (!before.contains(id)) {
            ++fresh;
            EXPECT_EQ(EnemyIn(b, id)->GetComponent<net::NetworkIdentity>()->Owner(),
                      b.net->LocalActor());
        }
    EXPECT_GT(fresh, 0);
    EXPECT_EQ(Enemies(c), later);

    // A kill under the new master, of an enemy the last one made, is counted for everyone,
    // once. (Any still alive: the wave's own may have died meanwhile.)
    net::ObjectId inherited = 0;
    for (net::ObjectId id : Enemies(b))
        if (before.contains(id) && Enemies(c).contains(id)) inherited = id;
    ASSERT_NE(inherited, 0u);
    Kill(b, c, inherited);
    Frame(200);
    EXPECT_EQ(Kills(b), 2);
    EXPECT_EQ(Kills(c), 2);
    EXPECT_EQ(EnemyIn(c, inherited), nullptr) << "removed by the new master";
}

// The kills a master counted reach a player who joins after it left; a roommate's own word for
// a kill is refused by everyone, when said and when replayed, even once it is the master.
TEST_F(RoomHandover, ALateJoinerAfterAHandoverCountsTheOldMastersKillsAndNoForgedOne) {
    Game& a = Join("Ana");
    Game& b = Join("Budi", 1);
    Game& c = Join("Citra", 2);
    for (Game* g : {&a, &b, &c}) Spawner(*g).WaktuSpawn = {0.5f};
    Frame(90);
    const std::set<net::ObjectId> first = Enemies(a);
    ASSERT_GE(first.size(), 2u);
    Kill(a, b, *first.begin());
    Kill(a, c, *std::next(first.begin()));
    Frame(200);
    for (Game* g : {&a, &b, &c}) ASSERT_EQ(Kills(*g), 2);
    // Said about the wave spawner as the master says it, buffered, by one who is not.
    auto forge = [](Game& g) {
        In(g, [&] {
            Spawner(g).GetComponent<net::NetworkIdentity>()->RpcArgs("TambahMusuhMati", {},
                                                                     net::RpcOptions{});
        });
    };
    forge(b);
    Frame(5);
    for (Game* g : {&a, &b, &c}) EXPECT_EQ(Kills(*g), 2) << "a roommate's kill, live";

    a.net->Disconnect();
    Frame(5);
    ASSERT_TRUE(b.net->IsMasterClient());
    Game& d = Join("Dewi", 3);
    EXPECT_EQ(Kills(d), 2) << "the old master's kills, and not the forged one of the new master";
    EXPECT_EQ(Spawner(d).IDLevel, Spawner(b).IDLevel);
    forge(c);
    Frame(5);
    for (Game* g : {&b, &c, &d}) EXPECT_EQ(Kills(*g), 2) << "a roommate's kill after the handover";

    // The new master's kills count for everyone, the joiner included, and for the next joiner.
    const std::set<net::ObjectId> now = Enemies(b);
    ASSERT_FALSE(now.empty());
    Kill(b, d, *now.begin());
    Frame(200);
    for (Game* g : {&b, &c, &d}) EXPECT_EQ(Kills(*g), 3);
    Game& e = Join("Eko", 4);
    EXPECT_EQ(Kills(e), 3);
}

TEST_F(RoomHandover, ADestroyedObjectLeavesOneReplacementForTheRoom) {
    auto batu = [](World& w) {
        w.RegisterTemplate("Batu", [](SceneObject& root) {
            root.AddComponent<net::NetworkIdentity>();
            root.AddComponent<game::SistemOnDestroyed>().Spawner = scenes::kBintang;
        });
    };
    Game& a = Join("Ana", 0, batu);
    Game& b = Join("Budi", 1, batu);
    Game& c = Join("Citra", 2, batu);
    const int before = Named(c, scenes::kBintang);
    SceneObject* made = nullptr;
    In(a, [&] {
        made = game::RoomPath::CreateForRoom(a.world, "Batu", {5, 0, 5}, Quaternion::Identity());
    });
    ASSERT_NE(made, nullptr);
    Frame(5);
    ASSERT_EQ(Named(b, "Batu"), 1);
    In(a, [&] { game::RoomPath::Destroy(a.world, *made); });
    Frame(10);
    for (Game* g : {&a, &b, &c}) {
        EXPECT_EQ(Named(*g, "Batu"), 0);
        EXPECT_EQ(Named(*g, scenes::kBintang), before + 1) << "one replacement, not one a player";
    }
}

}  // namespace
}  // namespace arena::testing
