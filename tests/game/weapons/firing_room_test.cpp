// A gun held down in a room of the real room service with its default limits: every bullet in
// flight sends its own state, and the player must stay in the room however long it fires.

#include "game/arena/tanda_kena.h"
#include "game/common/room_path.h"
#include "game/enemies/en_control_online.h"
#include "game/enemies/spawner_musuh_online.h"
#include "game/player/fungsi_tombol.h"
#include "game/player/player_control.h"
#include "game/weapons/bekas_peluru.h"
#include "game/weapons/jejak_peluru.h"
#include "game/weapons/weapon_manager.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "scenes/arena/enemies.h"
#include "scenes/arena/game_online.h"
#include "scenes/arena/weapons.h"
#include "tests/game/players_in_room.h"

namespace arena::testing {
namespace {

using FiringRoom = PlayersInRoom;

std::vector<SceneObject*> Named(Game& g, const char* name) {
    std::vector<SceneObject*> out;
    for (const auto& o : g.world.Objects())
        if (o->Name() == name && o->ActiveInHierarchy() && !o->IsDestroyPending())
            out.push_back(o.get());
    return out;
}

// Ana fires while she slides sideways: Budi's game shows her a moment late, and draws her flash
// at the gun it shows, not ahead of it where the round was made.
TEST_F(FiringRoom, AnotherPlayersFlashIsAtTheGunThisGameShowsWhileTheShooterMoves) {
    Game& a = Join("Ana");
    Game& b = Join("Budi");
    game::PlayerControl* ana = nullptr;
    Camera* aim = nullptr;
    In(a, [&] {
        game::SpawnerMusuhOnline::instance.Get()->WaktuSpawn = {1e9f};
        ana = Mine<game::PlayerControl>(a);
        ana->Object().SetPosition({-8.0f, 0.05f, 12.0f});
        a.world.FindObjectOfType<game::FungsiTombol>()->GantiSenjata(0);
        ana->WM->Tembakan[0].Peluru = {10.0f, 50.0f};
        aim = &a.world.CreateObject("KameraUji").AddComponent<Camera>();
        aim->SetEnabled(false);
    });
    Frame(30);
    // Knocked, her own walking leaves the body's speed alone: 5 m/s toward +x.
    In(a, [&] { ana->IsKnock = true; });
    for (int f = 0; f < 30; ++f) {
        In(a, [&] { ana->Object().GetComponent<Rigidbody>()->SetVelocity({5.0f, 0.0f, 0.0f}); });
        Frame();
    }
    Vector3 made;
    In(a, [&] {
        SceneObject* muzzle = ana->TempatSpawn.Get();
        made = muzzle->Position();
        aim->Object().SetPositionAndRotation(made, Quaternion::LookRotation({0.0f, 0.0f, -1.0f}));
        ana->WM->BantuBidik = false;
        ana->WM->PeluruNembak(muzzle, aim);
    });
    auto* copy = CopyOf<game::PlayerControl>(b, a);
    ASSERT_NE(copy, nullptr);
    int shown = 0;
    float farthest = 0.0f;
    for (int f = 0; f < 20; ++f) {
        In(a, [&] { ana->Object().GetComponent<Rigidbody>()->SetVelocity({5.0f, 0.0f, 0.0f}); });
        Frame();
        std::vector<SceneObject*> k = Named(b, scenes::kKilatTembakan);
        if (k.empty()) continue;
        // Held at the gun Budi sees, where Ana was a moment ago.
        const Vector3 gun = copy->TempatSpawn->Position();
        EXPECT_LT(Distance(k[0]->Position(), gun), 0.05f) << "frame " << f;
        farthest = std::max(farthest, Distance(k[0]->Position(), made));
        ++shown;
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(farthest, 0.2f) << "the gun shown is behind the one that fired";
}

// A shot of Ana's as every game sees it: the flash at her muzzle, the streak, the mark on the
// crate's face in the same place; her hit on an enemy shows the hit marker in her game alone.
TEST_F(FiringRoom, EveryGameShowsAShotsFlashStreakAndMarkAndOnlyTheShooterItsHitMarker) {
    Game& a = Join("Ana");
    Game& b = Join("Budi");
    game::PlayerControl* ana = nullptr;
    Camera* aim = nullptr;
    In(a, [&] {
        game::SpawnerMusuhOnline::instance.Get()->WaktuSpawn = {1e9f};  // no waves
        ana = Mine<game::PlayerControl>(a);
        // In front of the crate at (-8, 0.75, 4), whose face toward +z lies at z = 4.75.
        ana->Object().SetPosition({-8.0f, 0.05f, 12.0f});
        ana->Object().GetComponent<Rigidbody>()->SetVelocity({});
        a.world.FindObjectOfType<game::FungsiTombol>()->GantiSenjata(0);
        ana->WM->Tembakan[0].Peluru = {10.0f, 50.0f};
        aim = &a.world.CreateObject("KameraUji").AddComponent<Camera>();
        aim->SetEnabled(false);
    });
    ASSERT_NE(ana, nullptr);
    Frame(40);  // Budi's copy of her stands where she stands
    auto fireAt = [&](Vector3 to) {
        In(a, [&] {
            SceneObject* muzzle = ana->TempatSpawn.Get();
            const Vector3 from = muzzle->Position();
            aim->Object().SetPositionAndRotation(from, Quaternion::LookRotation(to - from));
            ana->WM->BantuBidik = false;
            ana->WM->PeluruNembak(muzzle, aim);
        });
    };
    const Vector3 muzzle = ana->TempatSpawn->Position();
    fireAt({muzzle.x, muzzle.y, 4.75f});
    // Each game: the flash where it first showed, whether a streak showed, the mark.
    struct Seen {
        bool flash = false;
        Vector3 flashAt;
        bool streak = false;
    } seen[2];
    Game* games[2] = {&a, &b};
    for (int f = 0; f < 40; ++f) {
        Frame();
        for (int i = 0; i < 2; ++i) {
            std::vector<SceneObject*> k = Named(*games[i], scenes::kKilatTembakan);
            if (!k.empty() && !seen[i].flash) {
                seen[i].flash = true;
                seen[i].flashAt = k[0]->Position();
            }
            if (!Named(*games[i], "Garis").empty()) seen[i].streak = true;
        }
    }
    std::vector<SceneObject*> markA = Named(a, scenes::kBekasPeluru);
    std::vector<SceneObject*> markB = Named(b, scenes::kBekasPeluru);
    ASSERT_EQ(markA.size(), 1u);
    ASSERT_EQ(markB.size(), 1u) << "Budi's game marks the crate too, with no message of its own";
    EXPECT_LT(Distance(markA[0]->Position(), markB[0]->Position()), 0.02f);
    EXPECT_NEAR(markB[0]->Position().z, 4.75f, 0.02f);
    EXPECT_LT(Distance(markB[0]->Up(), {0.0f, 0.0f, 1.0f}), 0.01f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(seen[i].flash) << i;
        EXPECT_LT(Distance(seen[i].flashAt, muzzle), 0.01f) << i;
        EXPECT_TRUE(seen[i].streak) << i;
    }

    // Ana hits an enemy of the room: her marker shows, Budi's stays hidden.
    SceneObject* enemy = nullptr;
    In(a, [&] {
        enemy = game::RoomPath::Create(a.world, scenes::kMusuhKuat,
                                       {muzzle.x, 0.05f, muzzle.z - 5.0f}, Quaternion::Identity());
    });
    ASSERT_NE(enemy, nullptr);
    auto* musuh = enemy->GetComponent<game::En_Control_Online>();
    musuh->SensorCari->SetRange(0.1f);
    Frame(10);
    const int hp = musuh->HP;
    fireAt(enemy->Position() + Vector3::Up());
    bool shownA = false, shownB = false;
    for (int f = 0; f < 20; ++f) {
        Frame();
        In(a, [&] { shownA = shownA || game::TandaKena::instance.Get()->Tampak(); });
        In(b, [&] { shownB = shownB || game::TandaKena::instance.Get()->Tampak(); });
    }
    EXPECT_LT(musuh->HP, hp) << "the round hit";
    EXPECT_TRUE(shownA) << "the shooter's game";
    EXPECT_FALSE(shownB) << "another player's game";
}

TEST_F(FiringRoom, APlayerHoldingEachGunDownStaysInTheRoomAndTheOthersSeeItsBullets) {
    Game& a = Join("Ana");
    Game& b = Join("Budi");
    ASSERT_EQ(a.world.SceneName(), scenes::kGameOnlineScene);
    ASSERT_EQ(b.world.SceneName(), scenes::kGameOnlineScene);
    struct Case {
        int gun;
        const char* bullet;
    };
    for (const Case& c : {Case{1, scenes::kPeluruSenapan}, Case{0, scenes::kPeluruPistol}}) {
        SCOPED_TRACE(c.bullet);
        {
            WorldScope scope(a.world);
            game::PlayerControl* me = Mine<game::PlayerControl>(a);
            ASSERT_NE(me, nullptr);
            auto* buttons = a.world.FindObjectOfType<game::FungsiTombol>();
            buttons->GantiSenjata(c.gun);
            me->WM->Tembakan[std::size_t(c.gun)].Peluru.y = 1e5f;  // no dry gun in the run
            buttons->Btn_Tembak();
        }
        // Long past the bullets' lifetime, so the number in flight has levelled out.
        std::size_t most = 0;
        for (int f = 0; f < 6 * 60; ++f) {
            Frame();
            most = std::max(most, Tagged(b, c.bullet));
        }
        EXPECT_TRUE(a.net->InRoom());
        EXPECT_TRUE(b.net->InRoom());
        EXPECT_GT(most, 5u);
        {
            WorldScope scope(a.world);
            a.world.FindObjectOfType<game::FungsiTombol>()->Btn_Reset();
        }
        Frame(4 * 60);
    }
}

}  // namespace
}  // namespace arena::testing
