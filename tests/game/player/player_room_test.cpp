// The character in a room of the real room service (in-memory transport), several players'
// games side by side, each entering through the lobby as a real run does.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "game/arena/stored_profile.h"
#include "game/enemies/sistem_spawn_area.h"
#include "game/player/random_posisi_karakter.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/fx/floating_text.h"
#include "platform/fx/fx_system.h"
#include "platform/input/input_script.h"
#include "platform/net/engine/network_identity.h"
#include "platform/net/engine/network_transform.h"
#include "platform/store/store_system.h"
#include "platform/ui/text.h"
#include "scenes/arena/areas.h"
#include "scenes/arena/character.h"
#include "scenes/arena/game_online.h"
#include "scenes/arena/pickups.h"
#include "scenes/arena/weapons.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/players_in_room.h"

namespace arena::testing {
namespace {

using game::PlayerControl;

// Adds to the shared room fixture what each player entered with, so that a test can compare a
// character seen in one game with the choices made in another.
class ArenaRoom : public PlayersInRoom {
protected:
    // Hides the base Join. The skin and name are filed after it returns, because the actor number
    // that keys them is read from the joined game. A game brought in through AddGame is not in
    // these maps.
    Game& Join(const std::string& name, int skin) {
        Game& g = PlayersInRoom::Join(name, skin);
        skins_[g.net->LocalActor()] = skin;
        names_[g.net->LocalActor()] = name;
        return g;
    }
    static std::vector<PlayerControl*> Characters(Game& g) {
        std::vector<PlayerControl*> out;
        g.world.FindObjectsOfType(out);
        return out;
    }
    // Finds, in the world of g, the character that belongs to the player of owner. The two
    // arguments are not interchangeable: CopyOf(b, a) is Ana's character as Budi's game shows it.
    static PlayerControl* CopyOf(Game& g, Game& owner) {
        return PlayersInRoom::CopyOf<PlayerControl>(g, owner);
    }
    // The result is dereferenced without a check, so this may be called only once the game has its
    // own character.
    static PlayerControl& Mine(Game& g) { return *CopyOf(g, g); }
    static game::FungsiTombol& Buttons(Game& g) {
        return *g.world.FindObjectOfType<game::FungsiTombol>();
    }
    std::map<net::ActorNumber, int> skins_;
    std::map<net::ActorNumber, std::string> names_;
};

TEST_F(ArenaRoom, EveryGameShowsEveryCharacterInItsOwnersSkinNameAndWeaponsLateJoinerToo) {
    Game& a = Join("Ana", 1);
    Game& b = Join("Budi", 2);
    In(a, [&] { Buttons(a).GantiSenjata(1); });  // Ana takes the rifle before Citra arrives
    Frame(10);
    Game& c = Join("Citra", 3);
    Frame(20);
    // Three games with three characters each give nine pairs to check. The skins are 1, 2 and 3,
    // all different and none of them 0, the skin a bad stored index falls back to, so a mix-up
    // shows.
    for (Game* g : {&a, &b, &c}) {
        ASSERT_EQ(Characters(*g).size(), 3u);
        for (PlayerControl* pc : Characters(*g)) {
            const net::ActorNumber owner = pc->view->Owner();
            EXPECT_EQ(SkinOf(pc->Object()), "Skin" + std::to_string(skins_[owner]))
                << "actor " << owner << " in the game of " << g->net->LocalActor();
            EXPECT_EQ(pc->TeksNama->text, names_[owner]);
        }
        // Ana's switch happened before Citra joined, so in Citra's game this state can't come from
        // having watched the switch. The rifle must be in hand, its copy on the back hidden and
        // the melee weapon put away.
        auto* ana = CopyOf(*g, a)->WM.Get();
        EXPECT_TRUE(ana->Tembakan[1].ObjSenjata->ActiveSelf());
        EXPECT_FALSE(ana->Tembakan[1].ObjSenjataPunggung->ActiveSelf());
        EXPECT_FALSE(ana->Melee[0].SenjataAktif->ActiveSelf());
        // Budi never switched, so he must still show the melee stance in each game: blade out,
        // pistol on the back, no rifle in hand.
        auto* budi = CopyOf(*g, b)->WM.Get();
        EXPECT_TRUE(budi->Melee[0].SenjataAktif->ActiveSelf());
        EXPECT_TRUE(budi->Tembakan[0].ObjSenjataPunggung->ActiveSelf());
        EXPECT_FALSE(budi->Tembakan[1].ObjSenjata->ActiveSelf());
        // The display belongs to the local player's own character.
        EXPECT_EQ(g->world.FindObjectOfType<game::GameSystemOnline>()->Player.Get(), &Mine(*g));
    }
}

TEST_F(ArenaRoom, SkinMessagesFromAnyoneButTheOwnerOrWithABadIndexAreDropped) {
    Game& a = Join("Ana", 1);
    Game& b = Join("Budi", 2);
    // Index 0 is a valid skin, so only the sender can be the reason to drop this one. The two
    // messages after it come from the owner and fail on the index alone, one past the end and one
    // below zero.
    In(b, [&] { CopyOf(b, a)->view->Rpc("SetSkin", std::int32_t(0)); });
    In(a, [&] { Mine(a).view->Rpc("SetSkin", std::int32_t(42)); });
    In(a, [&] { Mine(a).view->Rpc("SetSkin", std::int32_t(-1)); });
    Frame(10);
    for (Game* g : {&a, &b}) EXPECT_EQ(SkinOf(CopyOf(*g, a)->Object()), "Skin1");
    // The log line in Budi's game proves that the message arrived there and was refused. An
    // unchanged skin alone would also fit a message that never came.
    EXPECT_TRUE(b.world.GetLog().HasFragment("SetSkin: skin 42"));
}

TEST_F(ArenaRoom, OnlyTheOwnersCopyReadsInputAndTheOthersFollowItsState) {
    Game& a = Join("Ana", 0);
    Game& b = Join("Budi", 1);
    InputScript keysA;
    keysA.Attach(a.world);
    const Vector3 startA = Mine(a).Object().Position();
    const Vector3 startB = Mine(b).Object().Position();
    // The directions below are those of a camera at angle 0 (each owner's start angle faces its
    // corner into the arena).
    Mine(a).CameraAngle = 0.0f;
    Mine(b).CameraAngle = 0.0f;
    // Both games hold D, but only each owner's character walks.
    InputScript keysB;
    keysB.Attach(b.world);
    // Frames are counted from each world's own clock, since Budi's game started later than Ana's.
    // The end frame is exclusive: Ana holds D for 60 frames and Budi holds W for 30.
    keysA.KeyHold(a.world.GetTime().frameCount + 1, a.world.GetTime().frameCount + 61, Key::D);
    keysB.KeyHold(b.world.GetTime().frameCount + 1, b.world.GetTime().frameCount + 31, Key::W);
    Frame(30);
    // Checked after 30 of Ana's 60 frames, while she is still walking, as the flag falls again
    // once she stops.
    PlayerControl* aInB = CopyOf(b, a);
    EXPECT_TRUE(aInB->Object().GetComponent<Animator>()->GetBool("Jalan"))
        << "animation follows the owner";
    Frame(30);
    const Vector3 nowA = Mine(a).Object().Position();
    // The melee stance walks at 7 m/s, so 60 frames cover about 7 m, and the 5 m bound leaves room
    // for the start of the walk.
    EXPECT_LT(nowA.x, startA.x - 5.0f) << "Ana walked toward -x";
    // Ana has been moving until now and the copy trails her by the delay of the updates, hence the
    // wide 1 m. After 30 more frames at rest the bound tightens to 0.05 m.
    EXPECT_NEAR(Distance(aInB->Object().Position(), nowA), 0.0f, 1.0f) << "Budi's copy follows";
    EXPECT_NEAR(Distance(CopyOf(a, b)->Object().Position(), Mine(b).Object().Position()), 0.0f,
                1.0f);
    // Budi's "forward" moved Budi alone: Ana's copy in Budi's game was never driven by it.
    EXPECT_NEAR(Mine(b).Object().Position().x, startB.x, 0.1f);
    // With the camera at angle 0, W walks along z. That is why Budi's x must stay put while the
    // whole distance grows.
    EXPECT_GT(Distance(Mine(b).Object().Position(), startB), 2.0f);
    EXPECT_FLOAT_EQ(aInB->CameraAngle, Mine(a).CameraAngle);
    Frame(30);
    EXPECT_NEAR(Distance(aInB->Object().Position(), Mine(a).Object().Position()), 0.0f, 0.05f);
}

// Another player's state carries numbers from its machine: an update with one that is not
// finite, outside the arena or past what an animation can be is dropped whole.
TEST_F(ArenaRoom, StateUpdatesWithBadNumbersAreDroppedWhole) {
    Game& a = Join("Ana", 0);
    Game& b = Join("Budi", 1);
    PlayerControl& ana = Mine(a);
    ana.Object().GetComponent<net::NetworkTransform>()->sendRate = 0.0f;  // only ours below
    PlayerControl* copy = CopyOf(b, a);
    ASSERT_NE(copy, nullptr);
    auto* anim = copy->Object().GetComponent<Animator>();
    // Starts at the sender's clock and grows by 0.05 with each send, so that an update is not
    // refused merely for being older than the one before it.
    float time = static_cast<float>(a.world.GetTime().realtime);
    // The defaults form a valid update, so a case needs to change only the field it is about. The
    // full size is 46 bytes: ten floats (40), two single bytes (2) and the state time (4).
    struct Update {
        float x = 2.0f, y = 0.5f, z = -3.0f;
        float qx = 0.0f, qy = 0.0f, qz = 0.0f, qw = 1.0f;
        float blendX = 0.5f, blendY = 0.0f;
        std::uint8_t bits = 1, state = 0;
        float stateTime = 0.1f;
        int size = 46;
    };
    // Writes the fields in the order the receiver reads them, then cuts the packet to the wanted
    // size. SendState must accept even a bad packet: the refusal under test is the receiving
    // game's. The 30 frames let the update arrive and the copy settle.
    auto send = [&](const Update& u) {
        time += 0.05f;
        std::vector<std::uint8_t> p;
        for (float f : {time, u.x, u.y, u.z, u.qx, u.qy, u.qz, u.qw, u.blendX, u.blendY})
            net::NetworkTransform::PutFloat(p, f);
        p.push_back(u.bits);
        p.push_back(u.state);
        net::NetworkTransform::PutFloat(p, u.stateTime);
        p.resize(static_cast<std::size_t>(u.size));
        In(a, [&] { EXPECT_TRUE(ana.view->SendState(p)); });
        Frame(30);
    };
    // A valid update goes first to show that hand-made packets do reach the copy. Without it, the
    // checks below that nothing moved would also pass if no packet ever arrived.
    send({});
    const Vector3 placed = copy->Object().Position();
    ASSERT_NEAR(Distance(placed, {2.0f, 0.5f, -3.0f}), 0.0f, 1e-4f);
    ASSERT_FLOAT_EQ(anim->GetFloat("X"), 0.5f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Bad {
        const char* name;
        Update u;
    };
    std::vector<Bad> bad;
    // Each case differs from the accepted update in x (9 against 2) and blendX (-0.75 against
    // 0.5), so applying even part of it would show. The change runs last and may overwrite either
    // of them.
    auto add = [&](const char* name, auto change) {
        Update u;
        u.x = 9.0f;  // were it applied, the copy would move
        u.blendX = -0.75f;
        change(u);
        bad.push_back({name, u});
    };
    add("NaN rotation", [&](Update& u) { u.qx = nan; });
    // With x, y and z at 0 as well, the quaternion has no length and can't be normalized.
    add("zero rotation", [&](Update& u) { u.qw = 0.0f; });
    // Finite in itself, but its square, 1e60, overflows a float, so a length computed from it
    // becomes infinite.
    add("huge rotation", [&](Update& u) { u.qw = 1e30f; });
    add("position 3e38", [&](Update& u) { u.y = 3e38f; });
    add("infinite position", [&](Update& u) { u.z = -inf; });
    // An ordinary finite number, so a check for NaN and infinity lets it through; only a bound on
    // the arena stops it.
    add("past the arena", [&](Update& u) { u.x = 500.0f; });
    add("NaN blend", [&](Update& u) { u.blendY = nan; });
    add("infinite blend", [&](Update& u) { u.blendX = inf; });
    add("absurd blend", [&](Update& u) { u.blendX = 1e9f; });
    add("NaN state time", [&](Update& u) { u.stateTime = nan; });
    add("negative state time", [&](Update& u) { u.stateTime = -5.0f; });
    add("unknown state", [&](Update& u) { u.state = 200; });
    // 0x81 keeps the flag of the valid update and adds the top bit, so the known flag must not
    // carry the unknown one in.
    add("unknown flags", [&](Update& u) { u.bits = 0x81; });
    // 40 bytes end right after the two blend values, with the pose complete. The next case, 20
    // bytes, ends inside the rotation, after qx.
    add("short animation", [&](Update& u) { u.size = 40; });
    add("short pose", [&](Update& u) { u.size = 20; });
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        send(c.u);
        EXPECT_NEAR(Distance(copy->Object().Position(), placed), 0.0f, 1e-4f);
        const Quaternion r = copy->Object().Rotation();
        // One NaN or infinite component makes the whole sum non-finite, so a single test covers
        // all four.
        EXPECT_TRUE(std::isfinite(r.x + r.y + r.z + r.w));
        EXPECT_FLOAT_EQ(anim->GetFloat("X"), 0.5f);
        EXPECT_TRUE(std::isfinite(anim->GetFloat("Y")));
    }
    // Sent time is a number of the sender's too.
    time = nan;
    send({});
    // The time must be set afresh, as NaN plus 0.05 stays NaN. Ten seconds ahead is later than all
    // the finite times sent so far: 16 sends of 0.05 s moved the clock by only 0.8 s.
    time = static_cast<float>(a.world.GetTime().realtime) + 10.0f;
    EXPECT_NEAR(Distance(copy->Object().Position(), placed), 0.0f, 1e-4f);
    // A sound update after them all still lands.
    Update good;
    good.x = 4.0f;
    good.blendX = -0.25f;
    send(good);
    EXPECT_NEAR(copy->Object().Position().x, 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(anim->GetFloat("X"), -0.25f);
}

// Each arriving player's game sees where the others stand and takes a free point: four
// players on the four drawn points, the fifth on the last one, kept for when all are held.
// A restart keeps clear of the points held by the others too.
TEST_F(ArenaRoom, EveryPlayerStartsOnAPointNoOtherCharacterHolds) {
    std::vector<Game*> games;
    for (const char* name : {"Ana", "Budi", "Citra", "Dewi", "Eka"})
        games.push_back(&Join(name, 0));
    Frame(20);
    auto* posisi = games.front()->world.FindObjectOfType<game::RandomPosisiKarakter>();
    ASSERT_NE(posisi, nullptr);
    ASSERT_EQ(posisi->Posis.size(), 5u);
    // Gives the index of the point within 0.5 m across the floor (0.25 is the square of that), or
    // -1 for none. Height is ignored, since a character settles on the floor after it is placed.
    auto pointOf = [&](Vector3 at) {
        for (std::size_t i = 0; i < posisi->Posis.size(); ++i) {
            Vector3 d = posisi->Posis[i]->Position() - at;
            if (d.x * d.x + d.z * d.z < 0.25f) return static_cast<int>(i);
        }
        return -1;
    };
    std::vector<int> taken;
    for (Game* g : games) {
        const int p = pointOf(Mine(*g).Object().Position());
        ASSERT_GE(p, 0) << "actor " << g->net->LocalActor() << " stands on a spawn point";
        EXPECT_EQ(std::count(taken.begin(), taken.end(), p), 0)
            << "point " << p << " handed out twice";
        taken.push_back(p);
    }
    // Games join one after another, so the last entry is Eka's, the fifth, who came when the other
    // four points were taken.
    EXPECT_EQ(taken.back(), 4) << "the last point only once the others are held";
    // Ana leaves her point for the middle and restarts: the only free point is hers.
    Game& a = *games.front();
    const int hers = taken.front();
    In(a, [&] { Mine(a).Object().SetPosition({0.0f, 0.05f, 8.0f}); });
    Frame(30);
    // A random draw could find the free point once by luck, so it is repeated. From the second
    // round on, Ana already stands on her point, which shows that her own character does not count
    // as holding it.
    for (int i = 0; i < 8; ++i) {
        In(a, [&] { posisi->AcakPosisi(Mine(a).Object()); });
        EXPECT_EQ(pointOf(Mine(a).Object().Position()), hers);
    }
}

// Who comes and who goes is told on every other player's display, by name.
TEST_F(ArenaRoom, EveryoneElseIsToldWhenAPlayerJoinsOrLeavesByName) {
    Game& a = Join("Ana", 0);
    std::set<std::string> seen;
    // Samples the messages after a frame, since one may be gone before the end of the test. The
    // set merges repeated sightings, so a count of 1 means that the message was seen, not that it
    // was shown only once.
    auto look = [&] {
        std::vector<FloatingText*> popups;
        a.world.GetSystem<FxSystem>()->Collect(popups);
        for (FloatingText* p : popups)
            if (p->IsActiveAndEnabled()) seen.insert(p->text);
    };
    // Enters by hand instead of through Join, because the message may appear on Ana's display
    // while Budi is still entering; the callback samples it during that time.
    Game& b = AddGame([](World& w) { SetUpRoomPlayer(w, "Budi"); });
    ASSERT_TRUE(EnterThroughLobby(b.world, 1, [&] {
        Frame();
        look();
    }));
    for (int i = 0; i < 20; ++i) {
        Frame();
        look();
    }
    EXPECT_EQ(seen.count("Budi bergabung"), 1u);
    // Budi's own display must not announce Ana, who was there before him.
    std::vector<FloatingText*> own;
    b.world.GetSystem<FxSystem>()->Collect(own);
    for (FloatingText* p : own) EXPECT_EQ(p->text.find("Ana"), std::string::npos) << p->text;
    In(b, [&] { EXPECT_TRUE(b.net->LeaveRoom()); });
    for (int i = 0; i < 20; ++i) {
        Frame();
        look();
    }
    EXPECT_EQ(seen.count("Budi keluar"), 1u);
}

TEST_F(ArenaRoom, SharedPickUpVanishesForAllAndPaysOnlyThePicker) {
    Game& a = Join("Ana", 0);
    Game& b = Join("Budi", 1);
    Game& c = Join("Citra", 2);
    Frame(30);
    ASSERT_TRUE(a.net->IsMasterClient());
    // The master client's spawners make shared pick-ups; one lands on Budi.
    net::ObjectId gem = 0;
    In(a, [&] {
        SceneObject* o = a.net->Instantiate(scenes::kGem, CopyOf(a, b)->Object().Position(),
                                            Quaternion::Identity());
        ASSERT_NE(o, nullptr);
        // The network id is kept rather than the pointer, because each game has its own object for
        // the gem and only the id can find it in all three.
        gem = o->GetComponent<net::NetworkIdentity>()->Id();
    });
    Frame(30);
    for (Game* g : {&a, &b, &c}) {
        EXPECT_EQ(g->net->Find(gem), nullptr) << "gone in every game";
        // This gem is the number paid and hides the object id of the same name, which the line
        // above still uses.
        const int gem = g->world.FindObjectOfType<game::GameSystemOnline>()->DataGem;
        EXPECT_EQ(gem, g == &b ? 1 : 0) << "only the picker is paid";
    }
    // The payment must also have reached Budi's stored profile, not only the running count of the
    // round.
    EXPECT_EQ(profile::Gem(b.world.GetSystem<store::StoreSystem>()->Store()), 1);
}

TEST_F(ArenaRoom, PersonalPickUpGoesOnlyFromThePickersGame) {
    Game& a = Join("Ana", 0);
    Game& b = Join("Budi", 1);
    Frame(30);
    // Matches crates by name and place rather than by network id, as each game holds its own set
    // of them.
    auto cratesNear = [](Game& g, Vector3 at) {
        int n = 0;
        for (const auto& o : g.world.Objects())
            if (o->Name() == scenes::kDarah && !o->IsDestroyPending() &&
                Distance(o->Position(), at) < 0.5f)
                ++n;
        return n;
    };
    // One of the crates the master's health area laid out.
    auto* area = a.world.Find(scenes::kSpawnerDarah)->GetComponent<game::SistemSpawnArea>();
    ASSERT_FALSE(area->Object.empty());
    SceneObject* first = area->Object.front().Get();
    ASSERT_NE(first, nullptr);
    const Vector3 crate = first->Position();
    // The area may have laid both its crates on one of its points: each heals 35.
    const int here = cratesNear(b, crate);
    // Both games must agree on the number of crates at this spot, or the counts after the pick-up
    // would say nothing about whose crates were used.
    ASSERT_GE(here, 1);
    ASSERT_EQ(cratesNear(a, crate), here);
    In(b, [&] {
        // Starting from 10 keeps the sum under the cap of 100: one crate gives 45, two give 80.
        // From full health no healing could be seen.
        Mine(b).HP = 10;
        Mine(b).Object().SetPosition(crate);
    });
    Frame(40);
    EXPECT_EQ(Mine(b).HP, 10 + 35 * here);
    EXPECT_EQ(cratesNear(b, crate), 0) << "Budi's crates are used up";
    EXPECT_EQ(cratesNear(a, crate), here) << "Ana's own crates stay";
    EXPECT_EQ(Mine(a).HP, 100);
    EXPECT_EQ(CopyOf(a, b)->HP, 100) << "other copies keep no health of their own";
}

TEST_F(ArenaRoom, ABulletFiredByOnePlayerIsRemovedForEveryoneByItsOwner) {
    Game& a = Join("Ana", 0);
    Game& b = Join("Budi", 1);
    Game& c = Join("Citra", 2);
    In(a, [&] {
        Buttons(a).GantiSenjata(1);
        Buttons(a).Btn_Tembak();
    });
    Frame(8);
    // The trigger is released before the bullets are counted, so no new ones join them later. The
    // six frames after it give the last shots time to appear in the other games.
    In(a, [&] { Buttons(a).Btn_Reset(); });
    Frame(6);
    const int fired = CountNamed(a.world, scenes::kPeluruSenapan);
    ASSERT_GT(fired, 0);
    for (Game* g : {&b, &c}) EXPECT_EQ(CountNamed(g->world, scenes::kPeluruSenapan), fired);
    Frame(200);  // past the bullets' lifetime
    for (Game* g : {&a, &b, &c}) EXPECT_EQ(CountNamed(g->world, scenes::kPeluruSenapan), 0);
}

TEST_F(ArenaRoom, AMeleeBlowMakesOneEffectByTheAttackerAndSoundsInEveryGame) {
    Game& a = Join("Ana", 0);
    Game& b = Join("Budi", 1);
    Frame(10);
    audio::AudioSource* aSourceInB = CopyOf(b, a)->source.Get();
    // The counts are taken before the blow, so that sounds played earlier don't matter. Budi's
    // game plays through its own copy of Ana's source, which is therefore counted apart.
    const int heardInB = aSourceInB->PlayedCount();
    const int heardInA = Mine(a).source->PlayedCount();
    In(a, [&] { Buttons(a).Btn_Tembak(); });
    // The effect removes itself, so the highest count over the frames is kept. A peak of 2 in
    // Budi's game would mean that his copy of Ana had made a second effect beside the one sent to
    // him.
    int mostInA = 0, mostInB = 0;
    for (int i = 0; i < 40; ++i) {
        Frame();
        mostInA = std::max(mostInA, CountNamed(a.world, scenes::kEfekSerangan));
        mostInB = std::max(mostInB, CountNamed(b.world, scenes::kEfekSerangan));
    }
    EXPECT_EQ(mostInA, 1);
    EXPECT_EQ(mostInB, 1) << "Ana's effect reaches Budi; Budi's copy makes none of its own";
    EXPECT_EQ(Mine(a).source->PlayedCount(), heardInA + 1);
    EXPECT_EQ(aSourceInB->PlayedCount(), heardInB + 1);
    Frame(40);
    EXPECT_EQ(CountNamed(a.world, scenes::kEfekSerangan), 0);
    EXPECT_EQ(CountNamed(b.world, scenes::kEfekSerangan), 0);
}

}  // namespace
}  // namespace arena::testing
