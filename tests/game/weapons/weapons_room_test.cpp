#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/arena/game_system_online.h"
#include "game/weapons/sirak_auto_destroy.h"
#include "game/weapons/weapon_manager.h"
#include "tests/game/players_in_room.h"
#include "tests/game/weapons/weapon_test_scene.h"

namespace arena::testing {
namespace {

// Several players' games in one room of the real room service, on the in-memory transport.
class WeaponsRoomTest : public PlayersInRoom {
protected:
    // A player who comes through the lobby into the weapons' test arena, standing in for the
    // game's, and makes a character there.
    Game& Join() {
        Game& g = PlayersInRoom::Join(
            "", 0, [](World& w) { RegisterWeaponTestScene(w, scenes::kGameOnlineScene); });
        WorldScope s(g.world);
        SceneObject* mine =
            g.net->Instantiate(kKarakterUji, {2.0f * static_cast<float>(games_.size()), 0, 0}, {});
        EXPECT_NE(mine, nullptr);
        if (mine) {
            auto* wm = mine->GetComponent<game::WeaponManager>();
            wm->GSO = game::GameSystemOnline::instance.Get();
            wm->LepasSenjata(0);  // what the character does on its first frame
        }
        Frame(3);
        return g;
    }
    static game::WeaponManager* CharacterOf(Game& in, Game& owner) {
        return CopyOf<game::WeaponManager>(in, owner);
    }
    static game::WeaponManager& Mine(Game& g) { return *CharacterOf(g, g); }
    static game::GameSystemOnline& Hud(Game& g) {
        WorldScope s(g.world);
        return *game::GameSystemOnline::instance.Get();
    }
    // Which models of a character show: in hand, on the back, the melee weapon wielded.
    static std::string Looks(const game::WeaponManager& wm) {
        std::string s;
        for (const auto& gun : wm.Tembakan)
            s += std::string(gun.ObjSenjata->ActiveSelf() ? "H" : "-") +
                 (gun.ObjSenjataPunggung->ActiveSelf() ? "B" : "-") + " ";
        s += wm.Melee[0].SenjataAktif->ActiveSelf() ? "melee" : "carried";
        if (wm.Melee[0].SenjataAktif->ActiveSelf() == wm.Melee[0].SenjataHolder->ActiveSelf())
            s += "?";
        return s;
    }
};

TEST_F(WeaponsRoomTest, EveryPlayerIncludingALateJoinerSeesEachCharactersLastWeapons) {
    Game& a = Join();
    Game& b = Join();
    In(a, [&] {
        auto& wm = Mine(a);
        wm.PakeSenjata(1);
        wm.LepasSenjata(1);
        wm.PakeSenjata(0);
    });
    In(b, [&] { Mine(b).PakeSenjata(1); });
    Frame(5);
    Game& c = Join();
    Frame(5);
    for (Game* viewer : {&a, &b, &c}) {
        SCOPED_TRACE("game " + std::to_string(viewer->net->LocalActor()));
        ASSERT_NE(CharacterOf(*viewer, a), nullptr);
        ASSERT_NE(CharacterOf(*viewer, b), nullptr);
        ASSERT_NE(CharacterOf(*viewer, c), nullptr);
        EXPECT_EQ(Looks(*CharacterOf(*viewer, a)), "H- -- carried");
        EXPECT_EQ(Looks(*CharacterOf(*viewer, b)), "-- H- carried");
        EXPECT_EQ(Looks(*CharacterOf(*viewer, c)), "-B -- melee");
    }
}

TEST_F(WeaponsRoomTest, OnlyTheOwnerSpeaksForACharactersWeaponsAndBadGunsAreDropped) {
    Game& a = Join();
    Game& b = Join();
    Game& c = Join();
    // Another player cannot change a's weapons.
    In(b, [&] {
        auto* copy = CharacterOf(b, a)->GetComponent<net::NetworkIdentity>();
        copy->Rpc("SetSenjata", std::int32_t{0}, true);
        copy->Rpc("SetMelee", false);
    });
    // The owner's own message with a gun the list does not have.
    In(a, [&] {
        Mine(a).GetComponent<net::NetworkIdentity>()->Rpc("SetSenjata", std::int32_t{7}, true);
        Mine(a).GetComponent<net::NetworkIdentity>()->Rpc("SetPunggung", std::int32_t{-3}, true);
    });
    Frame(5);
    for (Game* viewer : {&a, &b, &c}) {
        SCOPED_TRACE("game " + std::to_string(viewer->net->LocalActor()));
        EXPECT_EQ(Looks(*CharacterOf(*viewer, a)), "-B -- melee");
        EXPECT_TRUE(viewer->world.GetLog().HasFragment("dropped SetSenjata for gun 7"));
        EXPECT_TRUE(viewer->world.GetLog().HasFragment("dropped SetPunggung for gun -3"));
    }
}

TEST_F(WeaponsRoomTest, GlobalScoreReachesEveryScoreLabelOnceLateJoinerToo) {
    Game& a = Join();
    Game& b = Join();
    In(a, [&] { Hud(a).AddGlobalScore(10); });
    EXPECT_EQ(Hud(a).TeksScore->text, "10");  // the sender's own copy at once
    Frame(5);
    EXPECT_EQ(Hud(b).TeksScore->text, "10");
    Game& c = Join();
    Frame(5);
    EXPECT_EQ(Hud(c).TeksScore->text, "10");
    In(b, [&] { Hud(b).AddGlobalScore(5); });
    Frame(5);
    for (Game* g : {&a, &b, &c}) {
        EXPECT_EQ(Hud(*g).DataScore, 15);
        EXPECT_EQ(Hud(*g).TeksScore->text, "15");
    }
}

TEST_F(WeaponsRoomTest, ABulletIsRemovedForEveryoneByTheOneWhoFiredIt) {
    Game& a = Join();
    Game& b = Join();
    Game& c = Join();
    In(a, [&] {
        auto& wm = Mine(a);
        wm.PakeSenjata(0);
        wm.PeluruNembak(wm.Object().FindChild("Moncong"),
                        a.world.Find("Main Camera")->GetComponent<Camera>());
    });
    EXPECT_EQ(Mine(a).Tembakan[0].Peluru.x, 9.0f);
    Frame(3);
    for (Game* g : {&a, &b, &c}) EXPECT_EQ(Tagged(*g, scenes::kPeluruPistol), 1u);
    SceneObject* onB = b.world.FindWithTag(scenes::kPeluruPistol);
    const float startZ = onB->Position().z;
    // Another player's copy does not remove the bullet, not even when asked to.
    In(b, [&] { onB->GetComponent<game::SirakAutoDestroy>()->PeluruHancur(); });
    Frame(10);
    for (Game* g : {&a, &b, &c}) EXPECT_EQ(Tagged(*g, scenes::kPeluruPistol), 1u);
    EXPECT_GT(b.world.FindWithTag(scenes::kPeluruPistol)->Position().z, startZ + 5.0f);
    // The firing player's expiry removes every copy.
    Frame(170);
    for (Game* g : {&a, &b, &c}) EXPECT_EQ(Tagged(*g, scenes::kPeluruPistol), 0u);
}

}  // namespace
}  // namespace arena::testing
