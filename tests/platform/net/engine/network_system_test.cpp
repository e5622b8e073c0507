/*
 * Runs whole games side by side on an in-memory network and checks what each player's world ends
 * up holding. A test brings players in through Player, acts on one game's NetworkSystem, steps
 * Frame so the service can relay, then reads the Badge, Heir and Listener components in the other
 * worlds. Those components only count and store what reaches them, so the assertions compare plain
 * numbers. The first player must create the room before others join, because joiners ask for a
 * random one. The offline and settings tests stand apart and use a bare World with no service.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/net/engine/network_identity.h"
#include "platform/net/engine/network_transform.h"
#include "tests/platform/net/engine/net_world_fixture.h"

namespace arena::testing {
namespace {

// A networked test object: its skin is set by its owner, anyone may poke it.
struct Badge : Component {
    // Stays -1 until a SetSkin arrives. The pool test relies on this to tell a fresh badge from a
    // reused one that kept its old skin.
    int skin = -1;
    // Counts deliveries, since the same skin delivered twice would leave the skin field looking
    // right.
    int skinCalls = 0;
    int pokes = 0;
    void OnCreate() override {
        // Used without a null check, so a template has to add NetworkIdentity before Badge, as
        // Register does.
        auto* id = Object().GetComponent<net::NetworkIdentity>();
        // Sender::Owner ties this message to the object's owner: from another player's copy, Rpc
        // returns false and no copy changes its skin.
        id->On<std::int32_t>("SetSkin", net::Sender::Owner,
                             std::function<void(std::int32_t)>([this](std::int32_t s) {
                                 skin = s;
                                 ++skinCalls;
                             }));
        id->On<>("Poke", net::Sender::Anyone, std::function<void()>([this] { ++pokes; }));
    }
};

// Hears the hand-over of its object.
struct Heir : Component, net::NetworkCallbacks {
    // A count rather than a flag, so a hand-over reported twice to the same object would show up
    // as 2.
    int handedOver = 0;
    net::ActorNumber previous = 0;
    void OnOwnershipChanged(net::NetworkIdentity&, net::ActorNumber from) override {
        ++handedOver;
        previous = from;
    }
};

// Reports of the networking layer, as a lobby component hears them.
struct Listener : Component, net::NetworkCallbacks {
    // Each event has its own counter because the tests expect exactly one report, for example one
    // joinFailed for the sixth player.
    int connected = 0, joined = 0, joinFailed = 0, masterSwitched = 0;
    void OnConnectedToMaster() override { ++connected; }
    void OnJoinedRoom() override { ++joined; }
    void OnJoinRoomFailed(int, const std::string&) override { ++joinFailed; }
    void OnMasterClientSwitched(net::ActorNumber) override { ++masterSwitched; }
};

// Every game registers the same names, as a creation or scene load travels by name and each world
// builds its own copy from its own template. Both scenes hold a Listener, so Listen finds one
// whichever scene is loaded.
void Register(World& w) {
    w.RegisterTemplate("Badge", [](SceneObject& root) {
        root.AddComponent<net::NetworkIdentity>();
        root.AddComponent<Badge>();
        root.AddComponent<net::NetworkTransform>();
        // Heir sits on a child object, not beside the identity, so the ownership test also proves
        // that the callback reaches components further down the hierarchy.
        root.GetWorld().CreateObject("Crest", &root).AddComponent<Heir>();
    });
    w.RegisterScene("Lobby",
                    [](World& world) { world.CreateObject("Lobby").AddComponent<Listener>(); });
    w.RegisterScene("Arena",
                    [](World& world) { world.CreateObject("Arena").AddComponent<Listener>(); });
}

class NetworkSystemTest : public NetWorldFixture {
protected:
    // Returns a game that has already connected and asked for a room. It does not assert that the
    // game got in, which lets the full-room test use it for a player who is turned away.
    Game& Player(bool create) {
        Game& g = AddGame(Register);
        // The lobby is loaded before connecting so that its Listener is there to hear the
        // connection; loaded afterwards, the count checked below would miss it.
        g.world.LoadSceneNow("Lobby");
        Connect(g);
        EXPECT_EQ(Listen(g).connected, 1);
        // The new game is already in games_, so the first player's room is "room1". The name
        // matters only when creating; a joiner's name is ignored.
        EnterRoom(g, create, "room" + std::to_string(games_.size()));
        return g;
    }
    // Dereferences the search result directly, so the world must have one of the registered scenes
    // loaded.
    static Listener& Listen(Game& g) { return *g.world.FindObjectOfType<Listener>(); }
    // Returns raw pointers into the world as it is now. Fetch the list again after frames in which
    // badges may come or go.
    static std::vector<Badge*> Badges(Game& g) {
        std::vector<Badge*> out;
        g.world.FindObjectsOfType(out);
        return out;
    }
};

// Offline mode stands in for a room: without a transport factory, settings or a connection, the
// local player owns what it creates, counts as master, and its messages still reach their
// handlers.
TEST(NetworkOffline, RunsTheSameCodeWithNoService) {
    World world;
    auto& net = world.AddSystem<net::NetworkSystem>(world);
    Register(world);
    net.SetOfflineMode(true);
    SceneObject* o = net.Instantiate("Badge", {1, 2, 3}, {});
    ASSERT_NE(o, nullptr);
    auto* id = o->GetComponent<net::NetworkIdentity>();
    EXPECT_TRUE(id->IsMine());
    EXPECT_TRUE(net.IsMasterClient());
    EXPECT_TRUE(id->Rpc("SetSkin", std::int32_t{4}));
    EXPECT_EQ(o->GetComponent<Badge>()->skin, 4);  // ran at once
    EXPECT_TRUE(net.Destroy(*o));
    // The badge is looked for only after a step, so the test does not demand that Destroy removes
    // it within the call.
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(world.FindObjectOfType<Badge>(), nullptr);
}

TEST(NetworkSettingsCheck, AnApplicationKeyTooLongForTheWireIsRefusedWithAMessage) {
    World world;
    auto& net = world.AddSystem<net::NetworkSystem>(world);
    net::NetworkSettings settings;
    settings.port = 7000;
    // One byte over the 128 that the message names, the smallest length that must be refused.
    settings.appKey = std::string(129, 'k');
    net.SetSettings(settings);
    EXPECT_FALSE(net.ConnectUsingSettings());
    EXPECT_TRUE(world.GetLog().HasFragment("application key is longer than 128 bytes"));
    // The log must report the problem without quoting the key itself.
    EXPECT_FALSE(world.GetLog().HasFragment(settings.appKey));
}

TEST(NetworkSettingsCheck, PeerTimeOutsAndPortCountAreSettingsWithinRange) {
    char name[] = "/tmp/network-conf-XXXXXX";
    // mkstemp replaces the X characters in name with a unique suffix and opens the file. The
    // descriptor is closed at once because load reopens the file by name.
    close(mkstemp(name));
    const auto load = [&](const std::string& text, std::string& error) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load reads it. Opening it also empties the file, so nothing of the
        // previous case remains.
        std::ofstream(name) << text;
        error.clear();
        return net::NetworkSettings::Load(name, &error);
    };
    std::string error;
    // An empty file gives the defaults, which the refused values further down must fall back to.
    net::NetworkSettings s = load("", error);
    EXPECT_EQ(s.peerTimeoutMinMs, 10000u);  // a phone's hand-over takes seconds
    EXPECT_EQ(s.peerTimeoutMaxMs, 30000u);
    s = load("peer_timeout_min_ms = 4000\npeer_timeout_max_ms=9000\n", error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(s.peerTimeoutMinMs, 4000u);
    EXPECT_EQ(s.peerTimeoutMaxMs, 9000u);
    // Covers words that parse as floating point, negative and zero values, numbers out of range,
    // one too big for 32 bits (99999999999), and a key with no value. Each must name the setting
    // in the error and leave the default of 30000.
    for (const char* bad : {"nan", "inf", "-1", "0", "100", "1e9", "99999999999", ""}) {
        s = load(std::string("peer_timeout_max_ms = ") + bad + "\n", error);
        EXPECT_NE(error.find("peer_timeout_max_ms"), std::string::npos) << bad;
        EXPECT_EQ(s.peerTimeoutMaxMs, 30000u) << bad;
    }
    // The two settings are also checked against each other: a minimum of 20000 over a maximum of
    // 5000 is reported, and the minimum returns to 10000.
    s = load("peer_timeout_min_ms = 20000\npeer_timeout_max_ms = 5000\n", error);
    EXPECT_NE(error.find("above"), std::string::npos) << error;
    EXPECT_EQ(s.peerTimeoutMinMs, 10000u);

    // The service's worker ports: one unless told.
    EXPECT_EQ(load("", error).portCount, 1u);
    s = load("port_count = 4\n", error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(s.portCount, 4u);
    // 0 and 257 lie outside the accepted range, and "2x" shows that the whole value has to be a
    // number: reading just the leading 2 would wrongly give two ports.
    for (const char* bad : {"0", "257", "-1", "nan", "2x", ""}) {
        s = load(std::string("port_count = ") + bad + "\n", error);
        EXPECT_NE(error.find("port_count"), std::string::npos) << bad;
        EXPECT_EQ(s.portCount, 1u) << bad;
    }
    std::remove(name);
}

TEST_F(NetworkSystemTest, CreationMessagesAndOwnershipReachEveryPlayer) {
    Game& a = Player(true);
    Game& b = Player(false);
    ASSERT_TRUE(a.net->InRoom());
    ASSERT_TRUE(b.net->InRoom());
    EXPECT_TRUE(a.net->IsMasterClient());
    EXPECT_FALSE(b.net->IsMasterClient());

    SceneObject* mine = a.net->Instantiate("Badge", {0, 0, 0}, {});
    ASSERT_NE(mine, nullptr);
    auto* id = mine->GetComponent<net::NetworkIdentity>();
    EXPECT_TRUE(id->Rpc("SetSkin", std::int32_t{2}));
    EXPECT_EQ(mine->GetComponent<Badge>()->skin, 2);  // own handler before the call returns
    // Three frames give the creation and the message time to go through the service and be handled
    // in b's world.
    Frame(3);
    auto theirs = Badges(b);
    ASSERT_EQ(theirs.size(), 1u);
    auto* copy = theirs[0]->Object().GetComponent<net::NetworkIdentity>();
    EXPECT_FALSE(copy->IsMine());
    EXPECT_EQ(copy->Owner(), a.net->LocalActor());
    EXPECT_EQ(theirs[0]->skin, 2);
    // One call, not merely the right skin: b must not receive the message both live and as a
    // replay.
    EXPECT_EQ(theirs[0]->skinCalls, 1);

    // An owner-only message from a non-owner goes nowhere; anyone may poke.
    EXPECT_FALSE(copy->Rpc("SetSkin", std::int32_t{9}));
    // The poke goes the other way, from b's copy to a's object. It runs on both sides, so each
    // ends with one poke.
    EXPECT_TRUE(copy->Rpc("Poke"));
    Frame(3);
    EXPECT_EQ(mine->GetComponent<Badge>()->skin, 2);
    EXPECT_EQ(theirs[0]->skin, 2);
    EXPECT_EQ(mine->GetComponent<Badge>()->pokes, 1);
    EXPECT_EQ(theirs[0]->pokes, 1);

    // Only the owner may destroy it.
    EXPECT_FALSE(b.net->Destroy(theirs[0]->Object()));
    Frame(2);
    // Checked in a's world, where the object lives: the refused call must not have reached the
    // owner either.
    EXPECT_EQ(Badges(a).size(), 1u);
    EXPECT_TRUE(a.net->Destroy(*mine));
    Frame(3);
    EXPECT_TRUE(Badges(a).empty());
    EXPECT_TRUE(Badges(b).empty());
}

// Destroyed networked objects go back to a pool, and the next creation takes the same storage. The
// test checks on both sides that the identity, skin and handlers belong to the new life alone.
TEST_F(NetworkSystemTest, ANetworkedCopyMadeAgainComesFromThePoolOnEveryPlayerAsANewOne) {
    Game& a = Player(true);
    Game& b = Player(false);
    SceneObject* first = a.net->Instantiate("Badge", {0, 0, 0}, {});
    ASSERT_NE(first, nullptr);
    first->GetComponent<net::NetworkIdentity>()->Rpc("SetSkin", std::int32_t{6});
    Frame(3);
    ASSERT_EQ(Badges(b).size(), 1u);
    Badge* theirFirst = Badges(b)[0];
    // Kept next to the raw pointer on purpose. After reuse the pointer compares equal again, while
    // the Ref must have gone empty because the badge it named is gone.
    Ref<Badge> theirOld(theirFirst);
    // Copied before the destruction, since the same identity component will carry a new id once
    // the storage is reused.
    const net::ObjectId oldId = first->GetComponent<net::NetworkIdentity>()->Id();
    ASSERT_TRUE(a.net->Destroy(*first));
    Frame(3);
    EXPECT_EQ(a.world.PooledCount("Badge"), 1u);
    EXPECT_EQ(b.world.PooledCount("Badge"), 1u);

    SceneObject* second = a.net->Instantiate("Badge", {1, 0, 0}, {});
    ASSERT_EQ(second, first);  // the same storage, a new networked object
    auto* id = second->GetComponent<net::NetworkIdentity>();
    EXPECT_NE(id->Id(), oldId);
    EXPECT_TRUE(id->IsMine());
    // The first life ended with skin 6, so -1 shows that the component's fields were reset and not
    // just the object's id.
    EXPECT_EQ(second->GetComponent<Badge>()->skin, -1);
    Frame(3);
    auto theirs = Badges(b);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0], theirFirst);
    EXPECT_FALSE(theirOld);
    EXPECT_EQ(theirs[0]->skin, -1);  // nothing of the last life is replayed into it
    EXPECT_EQ(theirs[0]->Object().GetComponent<net::NetworkIdentity>()->Owner(),
              a.net->LocalActor());
    id->Rpc("SetSkin", std::int32_t{2});
    Frame(3);
    EXPECT_EQ(theirs[0]->skin, 2);
    // A count of 2 would mean the message ran twice in the reused badge, for instance through a
    // handler left from its first life.
    EXPECT_EQ(theirs[0]->skinCalls, 1);
}

// Everything is created and said before the third game exists, so whatever the joiner shows can
// only have come from the service's replay.
TEST_F(NetworkSystemTest, LateJoinerEndsInTheSameState) {
    Game& a = Player(true);
    SceneObject* one = a.net->Instantiate("Badge", {1, 0, 0}, {});
    SceneObject* two = a.net->Instantiate("Badge", {2, 0, 0}, {});
    one->GetComponent<net::NetworkIdentity>()->Rpc("SetSkin", std::int32_t{1});
    two->GetComponent<net::NetworkIdentity>()->Rpc("SetSkin", std::int32_t{5});
    // Skin 5 and then skin 3 go to the same object. A joiner that replayed them in the wrong order
    // would end at 5.
    two->GetComponent<net::NetworkIdentity>()->Rpc("SetSkin", std::int32_t{3});
    Frame(2);
    Game& c = Player(false);
    auto badges = Badges(c);
    ASSERT_EQ(badges.size(), 2u);
    // Sorted by x so the test does not depend on search order: the badge at x = 1 comes first and
    // the one at x = 2 second.
    std::sort(badges.begin(), badges.end(), [](Badge* x, Badge* y) {
        return x->Object().Position().x < y->Object().Position().x;
    });
    EXPECT_EQ(badges[0]->skin, 1);
    EXPECT_EQ(badges[1]->skin, 3);  // replayed in send order
}

// A creation asked for right after LoadLevel belongs to the new scene. Built at once, it would
// land in the scene about to be replaced, so Instantiate returns null and the object appears after
// the load.
TEST_F(NetworkSystemTest, MasterSceneLoadMovesTheRoomAndHeldEventsLandInTheNewScene) {
    Game& a = Player(true);
    Game& b = Player(false);
    a.net->LoadLevel("Arena");
    SceneObject* made = a.net->Instantiate("Badge", {0, 0, 0}, {});
    EXPECT_EQ(made, nullptr);  // held back until the arena is loaded
    Frame(4);
    EXPECT_EQ(a.world.SceneName(), "Arena");
    EXPECT_EQ(b.world.SceneName(), "Arena");
    // Exactly one on each side: the held creation was neither lost with the old scene nor run
    // twice.
    EXPECT_EQ(Badges(a).size(), 1u);
    EXPECT_EQ(Badges(b).size(), 1u);
    Game& late = Player(false);  // joins straight into the room's scene
    Frame(3);
    EXPECT_EQ(late.world.SceneName(), "Arena");
    EXPECT_EQ(Badges(late).size(), 1u);
}

TEST_F(NetworkSystemTest, MasterLeavingMovesTheRoleAndRemovesItsObjects) {
    Game& a = Player(true);
    Game& b = Player(false);
    a.net->Instantiate("Badge", {0, 0, 0}, {});
    Frame(3);
    ASSERT_EQ(Badges(b).size(), 1u);
    a.net->Disconnect();
    Frame(4);
    EXPECT_TRUE(b.net->IsMasterClient());
    EXPECT_EQ(Listen(b).masterSwitched, 1);
    EXPECT_TRUE(Badges(b).empty());
    // The leaver's own world drops its networked objects too, not just those of the players who
    // stay.
    EXPECT_TRUE(Badges(a).empty());
}

// Ordinary objects leave with their owner, while room objects pass to the next master along with
// their state. The two badges stand at x = 1 and x = 2 so that the survivor can be recognised by
// position.
TEST_F(NetworkSystemTest, MasterLeavingHandsTheRoomObjectsToTheNextMaster) {
    Game& a = Player(true);
    Game& b = Player(false);
    Game& c = Player(false);
    EXPECT_EQ(b.net->InstantiateRoomObject("Badge", {0, 0, 0}, {}), nullptr);  // not the master
    SceneObject* roomBadge = a.net->InstantiateRoomObject("Badge", {1, 0, 0}, {});
    ASSERT_NE(roomBadge, nullptr);
    roomBadge->GetComponent<net::NetworkIdentity>()->Rpc("SetSkin", std::int32_t{6});
    a.net->Instantiate("Badge", {2, 0, 0}, {});  // a's own: goes with it
    Frame(3);
    ASSERT_EQ(Badges(b).size(), 2u);
    ASSERT_EQ(Badges(c).size(), 2u);

    // Read while a is still in the room; it is compared below with the previous owner that Heir
    // was told of.
    const net::ActorNumber leaver = a.net->LocalActor();
    a.net->Disconnect();
    Frame(4);
    ASSERT_TRUE(b.net->IsMasterClient());
    for (Game* g : {&b, &c}) {
        auto left = Badges(*g);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_NEAR(left[0]->Object().Position().x, 1.0f, 1e-4);
        EXPECT_EQ(left[0]->skin, 6);  // what the old master said about it stays
        auto* id = left[0]->Object().GetComponent<net::NetworkIdentity>();
        EXPECT_EQ(id->Owner(), b.net->LocalActor());
        // Both games agree on the owner, but the object is mine only in b's world; c holds a copy.
        EXPECT_EQ(id->IsMine(), g == &b);
        Heir* heir = left[0]->Object().FindChild("Crest")->GetComponent<Heir>();
        EXPECT_EQ(heir->handedOver, 1);
        EXPECT_EQ(heir->previous, leaver);
    }
    // The new master's copy speaks for it now; the others' copies follow.
    Badge* mine = Badges(b)[0];
    EXPECT_TRUE(
        mine->Object().GetComponent<net::NetworkIdentity>()->Rpc("SetSkin", std::int32_t{8}));
    mine->Object().SetPosition({3, 0, 0});
    // About a third of a second, enough for the movement to be sent and for c's copy, which plays
    // back late, to arrive at x = 3.
    Frame(20);
    EXPECT_EQ(Badges(c)[0]->skin, 8);
    EXPECT_NEAR(Badges(c)[0]->Object().Position().x, 3.0f, 1e-3);

    // A later joiner gets it with its new owner and everything said about it.
    Game& d = Player(false);
    auto joined = Badges(d);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0]->skin, 8);
    EXPECT_EQ(joined[0]->Object().GetComponent<net::NetworkIdentity>()->Owner(),
              b.net->LocalActor());

    // The last player leaving ends the room and its objects for nobody.
    EXPECT_TRUE(b.net->Destroy(mine->Object()));
    Frame(3);
    EXPECT_TRUE(Badges(c).empty());
    EXPECT_TRUE(Badges(d).empty());
}

TEST_F(NetworkSystemTest, CreationsOutsideTheBoundsOrWithoutARotationAreDropped) {
    Game& a = Player(true);
    Game& b = Player(false);
    // Each game has its own bounds and applies them to what it receives, so b's limits hold
    // whatever a's are set to.
    b.net->SetBounds({-50, -50, -50}, {50, 50, 50});
    a.net->SetBounds({-50, -50, -50}, {50, 50, 50});
    EXPECT_EQ(a.net->Instantiate("Badge", {0, 3e38f, 0}, {}), nullptr);  // refused before sending
    EXPECT_TRUE(a.world.GetLog().HasFragment("outside the arena's bounds"));
    // A hostile game goes round its own checks: the others still drop what it made.
    net::RoomClient& raw = *a.net->Client();
    // Only a's bounds are widened, while b stays at 50. The raw client below then skips the check
    // that refused the first call, and b has to decide alone.
    a.net->SetBounds({-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f});
    // The five calls all get an id because each value is finite. The first two fail on position, y
    // far out and x = 51 just past the edge. The next two fail on rotation: all zeros has no
    // length, and 1e20 squared overflows a float. The last has length 2 and is scaled to w = 1.
    EXPECT_NE(raw.Instantiate("Badge", {0, 3e38f, 0}, {}), 0u);
    EXPECT_NE(raw.Instantiate("Badge", {51, 0, 0}, {}), 0u);
    EXPECT_NE(raw.Instantiate("Badge", {1, 0, 0}, {0, 0, 0, 0}), 0u);
    EXPECT_NE(raw.Instantiate("Badge", {1, 0, 0}, {0, 0, 1e20f, 0}), 0u);
    EXPECT_NE(raw.Instantiate("Badge", {1, 2, 3}, {0, 0, 0, 2}), 0u);  // a rotation, made unit
    Frame(3);
    const std::vector<Badge*> copies = Badges(b);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NEAR(copies[0]->Object().Position().z, 3.0f, 1e-5f);
    EXPECT_NEAR(copies[0]->Object().Rotation().w, 1.0f, 1e-5f);
    // Four drops out of five creations; the two bad rotations are logged under the same text as
    // the bad positions. The first Instantiate was refused in a's game, so it adds nothing here.
    EXPECT_EQ(b.world.GetLog().Count("net: dropped the creation of 'Badge' by actor 1: outside "
                                     "the arena's bounds"),
              4u);
}

TEST_F(NetworkSystemTest, OtherCopiesFollowTheOwnersMovement) {
    Game& a = Player(true);
    Game& b = Player(false);
    SceneObject* mine = a.net->Instantiate("Badge", {0, 0, 0}, {});
    Frame(3);
    ASSERT_EQ(Badges(b).size(), 1u);
    SceneObject& copy = Badges(b)[0]->Object();
    for (int i = 0; i < 60; ++i) {
        // One second of movement in steps of 0.1, ending at 59 * 0.1 = 5.9, the position the copy
        // must reach.
        mine->SetPosition({i * 0.1f, 0, 0});
        Frame();
    }
    Frame(20);  // the copy plays back a little late
    EXPECT_NEAR(copy.Position().x, 5.9f, 0.05f);
    EXPECT_GT(mine->GetComponent<net::NetworkTransform>()->Sent(), 15u);
}

TEST_F(NetworkSystemTest, TeleportIsShownAsAJumpNotAGlide) {
    Game& a = Player(true);
    Game& b = Player(false);
    SceneObject* mine = a.net->Instantiate("Badge", {0, 0, 0}, {});
    Frame(3);
    ASSERT_EQ(Badges(b).size(), 1u);
    SceneObject& copy = Badges(b)[0]->Object();
    // Set on the copy because the receiving side decides between gliding and jumping. The move of
    // 20 is well past 3, so it must jump.
    copy.GetComponent<net::NetworkTransform>()->snapDistance = 3.0f;
    // Lets the copy settle at the start, so the only movement watched below is the teleport.
    Frame(20);
    mine->SetPosition({20, 0, 0});
    float farthestBetween = 0.0f;
    for (int i = 0; i < 40; ++i) {
        Frame();
        const float x = copy.Position().x;
        // Looks at every frame, since a glide would also end at 20 and a check of the final
        // position could not tell the two apart. The small margins keep rounding at either end
        // from counting as movement.
        if (x > 0.01f && x < 19.99f) farthestBetween = std::max(farthestBetween, x);
    }
    // The exact comparison is sound: the variable keeps its initial zero unless some frame showed
    // the copy in between.
    EXPECT_EQ(farthestBetween, 0.0f) << "the copy glided through x = " << farthestBetween;
    EXPECT_NEAR(copy.Position().x, 20.0f, 1e-4f);
}

TEST_F(NetworkSystemTest, SixthPlayerCannotJoinAFullRoom) {
    Player(true);
    // The creator and these four fill the five places that EnterRoom asks for.
    for (int i = 0; i < 4; ++i) Player(false);
    // EnterRoom still expects JoinRandomRoom to return true, as that only says the request went
    // out. The refusal comes later, as a callback.
    Game& sixth = Player(false);
    EXPECT_FALSE(sixth.net->InRoom());
    EXPECT_EQ(Listen(sixth).joinFailed, 1);
}

}  // namespace
}  // namespace arena::testing
