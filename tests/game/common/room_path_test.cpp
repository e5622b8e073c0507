// The room path of game code: the same calls act here at once in single-player play and go
// through the room, with its sender checks, in a room of the real service.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/arena/game_system_online.h"
#include "game/common/room_path.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_identity.h"
#include "platform/net/engine/network_system.h"
#include "scenes/game_world.h"
#include "tests/game/players_in_room.h"

namespace arena::testing {
namespace {

using game::RoomMessage;
using game::RoomPath;

// A board whose owner writes a number on every copy.
class Papan : public Component {
public:
    int angka = 0;
    int tulisan = 0;  // how many times the handler ran
    RoomMessage<std::int32_t> tulis{"Tulis", net::Sender::Owner};

protected:
    void OnCreate() override {
        tulis.Declare(*this, [this](std::int32_t n) {
            angka = n;
            ++tulisan;
        });
    }
};

void RegisterPapan(World& w) {
    w.RegisterTemplate("Papan", [](SceneObject& o) {
        o.AddComponent<net::NetworkIdentity>();
        o.AddComponent<Papan>();
    });
    // An object of this game alone: no network identity at all.
    w.RegisterTemplate("PapanLokal", [](SceneObject& o) { o.AddComponent<Papan>(); });
}

TEST(RoomPathAlone, MessagesCreationAndRemovalHappenHereAtOnce) {
    struct Case {
        const char* name;
        bool offline;  // false: the switch says room, but no room was ever joined
    };
    for (const Case& c : {Case{"single-player", true}, Case{"room switch, no room", false}}) {
        for (const char* templ : {"Papan", "PapanLokal"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + templ);
            World w;
            scenes::SetUpGameWorld(w, {.inMemoryStore = true});
            RegisterPapan(w);
            WorldScope scope(w);
            RoomPath::Offline = c.offline;
            if (c.offline) w.GetSystem<net::NetworkSystem>()->SetOfflineMode(true);
            EXPECT_FALSE(RoomPath::InRoom(w));

            SceneObject* o = RoomPath::Create(w, templ, {1, 0, 2}, Quaternion::Identity());
            ASSERT_NE(o, nullptr);
            const auto* id = o->GetComponent<net::NetworkIdentity>();
            if (id) {
                EXPECT_FALSE(id->IsNetworked()) << "made here, not for a room";
            }
            EXPECT_TRUE(RoomPath::Acts(w, id));
            auto* papan = o->GetComponent<Papan>();
            papan->tulis.Send(7);
            EXPECT_EQ(papan->angka, 7) << "the handler runs before Send returns";
            EXPECT_EQ(papan->tulisan, 1);

            RoomPath::Destroy(w, *o);
            w.Step(1.0f / 60.0f);
            EXPECT_EQ(w.Find(templ), nullptr);
        }
    }
}

using RoomPathInRoom = PlayersInRoom;

TEST_F(RoomPathInRoom, TheActingCopySpeaksAndRemovesForEveryoneAndNoOtherCan) {
    Game& a = Join("Ana", 0, RegisterPapan);
    Game& b = Join("Budi", 0, RegisterPapan);
    In(a, [&] {
        EXPECT_TRUE(RoomPath::InRoom(a.world));
        EXPECT_NE(RoomPath::Create(a.world, "Papan", {3, 0, 3}, Quaternion::Identity()), nullptr);
    });
    Frame(5);
    Papan* mine = Mine<Papan>(a);
    Papan* copy = CopyOf<Papan>(b, a);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(copy, nullptr);

    // The owner's copy acts; the other game's copy of it does not. The arena's hub has no owner:
    // the master client's copy acts for it.
    In(a,
       [&] { EXPECT_TRUE(RoomPath::Acts(a.world, mine->GetComponent<net::NetworkIdentity>())); });
    In(b,
       [&] { EXPECT_FALSE(RoomPath::Acts(b.world, copy->GetComponent<net::NetworkIdentity>())); });
    ASSERT_TRUE(a.net->IsMasterClient());
    for (Game* g : {&a, &b}) {
        In(*g, [&] {
            game::GameSystemOnline* hub = game::GameSystemOnline::instance->Get();
            ASSERT_NE(hub, nullptr);
            EXPECT_EQ(RoomPath::Acts(g->world, hub->GetComponent<net::NetworkIdentity>()), g == &a);
        });
    }

    In(a, [&] { mine->tulis.Send(7); });
    EXPECT_EQ(mine->angka, 7) << "the sender's own copy at once";
    Frame(5);
    EXPECT_EQ(copy->angka, 7);
    EXPECT_EQ(copy->tulisan, 1);

    // Budi writing on Ana's board or removing it changes nothing anywhere.
    In(b, [&] {
        copy->tulis.Send(99);
        RoomPath::Destroy(b.world, copy->Object());
    });
    Frame(5);
    ASSERT_EQ(Mine<Papan>(a), mine);
    ASSERT_EQ(CopyOf<Papan>(b, a), copy);
    EXPECT_EQ(mine->angka, 7);
    EXPECT_EQ(mine->tulisan, 1);
    EXPECT_EQ(copy->angka, 7);

    In(a, [&] { RoomPath::Destroy(a.world, mine->Object()); });
    Frame(5);
    EXPECT_EQ(Mine<Papan>(a), nullptr);
    EXPECT_EQ(CopyOf<Papan>(b, a), nullptr);
}

}  // namespace
}  // namespace arena::testing
