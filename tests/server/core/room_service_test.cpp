/*
 * Runs the room service against client sessions over an in-memory network and checks what each
 * player is told. A test calls a session, lets Step() carry the requests and replies, then reads
 * the events in that player's recorder, so a check made before the Step sees nothing new. Raw
 * connections take the place of a session where a request has to get past the session's own
 * checks, and they need an explicit Pump before their replies can be read. ArenaModel folds a
 * recorder's events into a comparable state. The later tests shrink the limits or put several
 * services behind one directory, each with its own step loop.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/server/room_fixture.h"

namespace arena::testing {
namespace {

using net::ActorNumber;
using net::JoinFailCode;
using net::ObjectId;
using net::RoomArgs;
using net::wire::kFirstNetworkedObjectId;

constexpr ObjectId kSceneSystem = 1;  // a scene object every player's scene builds

// A small model of the arena that each player derives from its own reports alone; two
// players that end with equal models saw the same game.
struct ArenaModel {
    // The defaulted comparison covers every field, so one lost or extra message that changes any
    // of them makes two models unequal.
    struct Object {
        std::string templateName;
        ActorNumber owner = 0;
        int hp = 0;
        // -1 stands for "no SetSkin seen", which keeps it apart from the skins the tests send.
        int skin = -1;
        // A later message for the same key overwrites the earlier one, so a replay that holds just
        // the last message per key gives the same map.
        std::map<int, bool> weapons;
        bool operator==(const Object&) const = default;
    };
    std::map<ObjectId, Object> objects;
    int kills = 0;
    std::string scene;
    bool operator==(const ArenaModel&) const = default;

    // Events must come in a valid order: a message about an object not yet created, or already
    // destroyed, makes at() throw and fails the test. Event types not named here leave the model
    // unchanged.
    void Apply(const net::RoomEvent& e) {
        if (auto* c = std::get_if<net::ObjectCreated>(&e)) {
            Object o{c->templateName, c->owner, 0, -1, {}};
            // The first creation argument is the starting hp, so an enemy made with {50} starts at
            // 50 and an effect made with {} stays at 0. An argument of another type would throw.
            if (!c->args.empty()) o.hp = std::get<int32_t>(c->args[0]);
            objects[c->objectId] = o;
        } else if (auto* d = std::get_if<net::ObjectDestroyed>(&e)) {
            objects.erase(d->objectId);
        } else if (auto* s = std::get_if<net::SceneLoad>(&e)) {
            scene = s->name;
        } else if (auto* m = std::get_if<net::RoomMessage>(&e)) {
            // This message is sent about a scene object, for which no ObjectCreated event arrives.
            // It must return before the lookup below, which would throw for that id.
            if (m->name == "TambahMusuhMati") {
                ++kills;
                return;
            }
            Object& o = objects.at(m->objectId);
            if (m->name == "SetSkin") o.skin = std::get<int32_t>(m->args[0]);
            // Hits add up, so each one has to be replayed; keeping the latest alone would give a
            // late joiner the wrong hp.
            if (m->name == "Tertembak") o.hp -= std::get<int32_t>(m->args[0]);
            if (m->name == "SetSenjata") {
                o.weapons[std::get<int32_t>(m->args[0])] = std::get<bool>(m->args[1]);
            }
        }
    }
    // Folds the whole recording from an empty model, so the recorder must not have been cleared
    // since its player joined.
    static ArenaModel Of(const Recorder& r) {
        ArenaModel m;
        for (const auto& e : r.events) m.Apply(e);
        return m;
    }
};

// Gives a message as one comparable string, for example SetSenjata@1(0,true,) with a comma after
// each argument. Arguments that are neither int32_t nor bool add nothing to the text.
std::string Describe(const net::RoomMessage& m) {
    std::ostringstream s;
    s << m.name << "@" << m.sender << "(";
    for (const auto& a : m.args) {
        if (auto* i = std::get_if<int32_t>(&a)) s << *i << ",";
        if (auto* b = std::get_if<bool>(&a)) s << (*b ? "true" : "false") << ",";
    }
    s << ")";
    return s.str();
}

// These options also mark the message as the owner's alone: the session refuses such a send about
// an object that another player holds.
const net::MessageOptions kLatest{true, true, 0, true};        // replaces every earlier one
// The newer message takes a new place at the end of the order, not the place of the one it
// replaces. Sending (0,false), (1,true), (0,true) leaves (1,true), (0,true).
const net::MessageOptions kLatestPerArg{true, true, 1, true};  // one per value of the first arg

class RoomServiceTest : public RoomFixture {};

TEST_F(RoomServiceTest, EmptyServiceCreatesARoomWhoseCreatorIsMaster) {
    Player& a = AddPlayer("Budi");
    EXPECT_TRUE(a.recorder.Has<net::ConnectedToMaster>());
    // The return value says that the session accepted the request; the count itself comes later as
    // a RoomCountReport, once Step has run.
    ASSERT_TRUE(a.client.GetRoomCount());
    Step();
    EXPECT_EQ(a.recorder.Last<net::RoomCountReport>().count, 0u);

    ASSERT_TRUE(a.client.CreateRoom("k3j9x0a1b2c3d4e", 5, true));
    Step();
    const net::Joined& joined = a.recorder.Last<net::Joined>();
    EXPECT_EQ(joined.room, "k3j9x0a1b2c3d4e");
    // Actor numbers are counted within a room from 1, so the creator is actor 1 and its master.
    EXPECT_EQ(joined.myActor, 1u);
    EXPECT_EQ(joined.masterActor, 1u);
    ASSERT_EQ(joined.players.size(), 1u);
    EXPECT_EQ(joined.players[0].nickname, "Budi");
    EXPECT_TRUE(a.recorder.Has<net::JoinComplete>());
    EXPECT_TRUE(a.client.IsMasterClient());

    a.client.GetRoomCount();
    Step();
    EXPECT_EQ(a.recorder.Last<net::RoomCountReport>().count, 1u);
}

TEST_F(RoomServiceTest, SecondPlayerJoinsTheOnlyRoomAtRandom) {
    Player& a = CreateRoomWith("room1", "Budi");
    Player& b = JoinRandom("Siti");
    ASSERT_TRUE(b.client.InRoom());
    const net::Joined& joined = b.recorder.Last<net::Joined>();
    EXPECT_EQ(joined.room, "room1");
    EXPECT_EQ(joined.myActor, 2u);
    EXPECT_EQ(joined.masterActor, 1u);
    ASSERT_EQ(joined.players.size(), 2u);
    EXPECT_EQ(joined.players[0], (net::PlayerInfo{1, "Budi"}));
    EXPECT_EQ(joined.players[1], (net::PlayerInfo{2, "Siti"}));
    EXPECT_EQ(a.recorder.Last<net::PlayerEntered>().player, (net::PlayerInfo{2, "Siti"}));

    // The nickname set after joining reaches the others.
    ASSERT_TRUE(b.client.SetNickname("Siti2"));
    Step();
    EXPECT_EQ(a.recorder.Last<net::PlayerRenamed>().player, (net::PlayerInfo{2, "Siti2"}));
    // The session's own player list must follow the rename too, not just the event. Index 1 is the
    // second player because the list is in actor order.
    EXPECT_EQ(a.client.Players()[1].nickname, "Siti2");
}

// A failed join or creation must leave the session usable. The test fails the same player twice
// and then lets it create a room over the same connection.
TEST_F(RoomServiceTest, JoinAndCreateFailuresCarryCodeAndMessage) {
    CreateRoomWith("full");
    // The creator and these four fill the five seats, so the next random join finds none.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(JoinRandom().client.InRoom());

    Player& sixth = JoinRandom();
    EXPECT_FALSE(sixth.client.InRoom());
    // The session is back where it can ask again without a new connection.
    EXPECT_EQ(sixth.client.state(), net::SessionState::kConnectedToMaster);
    const net::JoinFailed& failed = sixth.recorder.Last<net::JoinFailed>();
    EXPECT_EQ(failed.code, JoinFailCode::kNoRoomAvailable);
    EXPECT_FALSE(failed.message.empty());

    struct Case {
        std::string name;
        int maxPlayers;
        JoinFailCode code;
    };
    // The name is refused because a room already holds it; that the room has no free seat plays no
    // part.
    for (const Case& c : std::vector<Case>{{"full", 5, JoinFailCode::kNameTaken}}) {
        ASSERT_TRUE(sixth.client.CreateRoom(c.name, c.maxPlayers, true));
        Step();
        EXPECT_EQ(sixth.recorder.Last<net::JoinFailed>().code, c.code) << c.name;
    }

    // The session checks names and capacity before sending; a raw client meets the service's.
    auto raw = AddRaw();
    raw->SendMessage(net::wire::CreateRoom{"has blank", 5, true});
    // One more than the five seats the other rooms here are created with.
    raw->SendMessage(net::wire::CreateRoom{"toomany", 6, true});
    // One update answers both requests, and Pump then moves the replies into received.
    service_.Update();
    raw->Pump();
    std::vector<JoinFailCode> codes;
    for (const auto& m : raw->received) {
        if (auto* f = std::get_if<net::wire::JoinFailed>(&m)) codes.push_back(f->code);
    }
    // Comparing the whole list checks the order too, and shows that the first refusal did not stop
    // the service from answering the second request.
    EXPECT_EQ(codes, (std::vector{JoinFailCode::kBadRoomName, JoinFailCode::kBadMaxPlayers}));

    // The failed player recovers by creating its own room, as the lobby does.
    ASSERT_TRUE(sixth.client.CreateRoom("second", 5, true));
    Step();
    EXPECT_TRUE(sixth.client.InRoom());
}

TEST_F(RoomServiceTest, ClosedRoomsAreNotJoinedAtRandom) {
    Player& a = AddPlayer();
    // The last argument keeps the room out of random matching. It still exists, yet a random
    // joiner gets the same code as when every room is full.
    ASSERT_TRUE(a.client.CreateRoom("closed", 5, false));
    Step();
    ASSERT_TRUE(a.client.InRoom());
    Player& b = JoinRandom();
    EXPECT_EQ(b.recorder.Last<net::JoinFailed>().code, JoinFailCode::kNoRoomAvailable);
}

// Builds a history with replaced messages, destroyed objects and several senders, then lets C
// join. C must get the shortened history in one fixed order and still reach the state of those who
// saw all of it.
TEST_F(RoomServiceTest, LateJoinerGetsOneOrderedSequenceAndEndsInTheSameState) {
    Player& a = CreateRoomWith("arena", "A");
    ASSERT_TRUE(a.client.LoadScene("GameOnline"));
    // The id is returned at once, before the service has heard of the object, so the messages
    // below can name it within the same step.
    ObjectId charA = a.client.Instantiate("Karakter", {0, 1, 0}, {}, {int32_t{100}});
    ASSERT_GE(charA, kFirstNetworkedObjectId);
    a.client.SendRoomMessage(charA, "SetSkin", {int32_t{1}}, kLatest);
    a.client.SendRoomMessage(charA, "SetSkin", {int32_t{3}}, kLatest);
    a.client.SendRoomMessage(charA, "SetSenjata", {int32_t{0}, false}, kLatestPerArg);
    a.client.SendRoomMessage(charA, "SetSenjata", {int32_t{1}, true}, kLatestPerArg);
    // Replaces the earlier message for weapon 0 and leaves the one for weapon 1 alone.
    a.client.SendRoomMessage(charA, "SetSenjata", {int32_t{0}, true}, kLatestPerArg);
    Step();

    Player& b = JoinRandom("B");
    ObjectId charB = b.client.Instantiate("Karakter", {2, 1, 0}, {}, {int32_t{100}});
    b.client.SendRoomMessage(charB, "SetSkin", {int32_t{2}}, kLatest);
    Step();
    ObjectId enemy = a.client.Instantiate("Musuh", {5, 0, 5}, {}, {int32_t{50}});
    ObjectId doomed = a.client.Instantiate("Musuh", {6, 0, 5}, {}, {int32_t{50}});
    // Brings both enemies to B before B reports hits on them.
    Step();
    b.client.SendRoomMessage(enemy, "Tertembak", {int32_t{10}});
    // B stays in the room, so this message can vanish from the replay only because its object is
    // destroyed.
    b.client.SendRoomMessage(doomed, "Tertembak", {int32_t{10}});
    Step();
    a.client.SendRoomMessage(enemy, "Tertembak", {int32_t{5}});
    a.client.SendRoomMessage(kSceneSystem, "TambahMusuhMati", {});
    ASSERT_TRUE(a.client.Destroy(doomed));
    // Create and destroy in the same tick: the late joiner must see neither.
    ObjectId flash = a.client.Instantiate("Efek", {}, {}, {});
    a.client.SendRoomMessage(flash, "Tertembak", {int32_t{1}});
    ASSERT_TRUE(a.client.Destroy(flash));
    Step();

    Player& c = JoinRandom("C");
    ASSERT_TRUE(c.client.InRoom());
    // Syncing ends with the JoinComplete marker, so the whole replay has arrived by now.
    EXPECT_FALSE(c.client.Syncing());

    // The sequence: room and players, scene, objects in creation order, messages, marker.
    const auto& ev = c.recorder.events;
    // Events from connecting come before the join, so the scan starts by skipping to Joined.
    size_t i = 0;
    while (!std::holds_alternative<net::Joined>(ev[i])) ++i;
    EXPECT_EQ(std::get<net::Joined>(ev[i]).players.size(), 3u);
    ASSERT_TRUE(std::holds_alternative<net::SceneLoad>(ev[++i]));
    std::vector<ObjectId> created;
    // The increment sits in the condition, so the loop ends with i on the first event that is not
    // a creation. The message loop below starts from that event without moving on.
    while (std::holds_alternative<net::ObjectCreated>(ev[++i])) {
        created.push_back(std::get<net::ObjectCreated>(ev[i]).objectId);
    }
    // The two destroyed objects are absent, and the rest keep the order in which they were
    // created, whoever created them.
    EXPECT_EQ(created, (std::vector<ObjectId>{charA, charB, enemy}));
    std::vector<std::string> messages;
    for (; std::holds_alternative<net::RoomMessage>(ev[i]); ++i) {
        messages.push_back(Describe(std::get<net::RoomMessage>(ev[i])));
    }
    // SetSkin 1 gave way to 3, and weapon 0 kept its last value at its later place. B's SetSkin on
    // its own object did not replace A's. The two hits on the enemy, from different senders, both
    // stay in the order they were sent.
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "SetSkin@1(3,)", "SetSenjata@1(1,true,)", "SetSenjata@1(0,true,)",
                  "SetSkin@2(2,)", "Tertembak@2(10,)", "Tertembak@1(5,)", "TambahMusuhMati@1()"}));
    EXPECT_TRUE(std::holds_alternative<net::JoinComplete>(ev[i]));

    const ArenaModel model = ArenaModel::Of(a.recorder);
    // The enemy starts at 50 and loses 10 to B and 5 to A, which leaves 35.
    EXPECT_EQ(model.objects.at(enemy).hp, 35);
    EXPECT_EQ(model.objects.at(charA).skin, 3);
    EXPECT_EQ(model.kills, 1);
    EXPECT_EQ(ArenaModel::Of(b.recorder), model);
    // C received fewer events than A, yet its model must be equal, including the hp that was never
    // sent as a value of its own.
    EXPECT_EQ(ArenaModel::Of(c.recorder), model);

    // The live stream continues after the marker.
    a.client.SendRoomMessage(enemy, "Tertembak", {int32_t{5}});
    Step();
    EXPECT_EQ(c.recorder.Last<net::RoomMessage>().sender, 1u);
}

TEST_F(RoomServiceTest, MasterLeavingHandsOverAndDestroysItsObjectsForAll) {
    Player& a = CreateRoomWith("room", "A");
    Player& b = JoinRandom("B");
    Player& c = JoinRandom("C");
    ObjectId enemy = a.client.Instantiate("Musuh", {}, {}, {int32_t{50}});
    ObjectId drop = a.client.Instantiate("Koin", {}, {}, {});
    ObjectId charB = b.client.Instantiate("Karakter", {}, {}, {int32_t{100}});
    // A buffered message goes away with its sender as well as with its object. This one tests the
    // first case, since B's object outlives A.
    a.client.SendRoomMessage(charB, "Tertembak", {int32_t{1}});  // from A about B's object
    Step();
    // Empties the recorders after the setup has been delivered, so that the fixed indices below
    // count from A's departure.
    b.recorder.Clear();
    c.recorder.Clear();

    a.client.Disconnect();
    Step();
    for (Player* p : {&b, &c}) {
        const auto& ev = p->recorder.events;
        // The exact size matters: a fifth event could be the wrongful destruction of B's own
        // object. The order is the leaver's objects as created, then the player, then the new
        // master.
        ASSERT_EQ(ev.size(), 4u);
        EXPECT_EQ(std::get<net::ObjectDestroyed>(ev[0]).objectId, enemy);
        EXPECT_EQ(std::get<net::ObjectDestroyed>(ev[1]).objectId, drop);
        EXPECT_EQ(std::get<net::PlayerLeft>(ev[2]).actor, 1u);
        // Of the remaining actors 2 and 3, the lower number takes over.
        EXPECT_EQ(std::get<net::MasterChanged>(ev[3]).actor, 2u);
        EXPECT_EQ(p->client.MasterActor(), 2u);
    }
    EXPECT_TRUE(b.client.IsMasterClient());
    EXPECT_FALSE(c.client.IsMasterClient());

    // A joiner now sees B's object only, and none of the leaver's buffered messages.
    Player& d = JoinRandom("D");
    EXPECT_EQ(d.recorder.All<net::ObjectCreated>().size(), 1u);
    EXPECT_TRUE(d.recorder.All<net::RoomMessage>().empty());
    EXPECT_EQ(d.recorder.Last<net::Joined>().masterActor, 2u);

    // The new master sets the scene; a non-master cannot.
    EXPECT_FALSE(c.client.LoadScene("Other"));
    EXPECT_TRUE(b.client.LoadScene("GameOnline"));
    Step();
    EXPECT_EQ(c.recorder.Last<net::SceneLoad>().name, "GameOnline");
}

TEST_F(RoomServiceTest, TheRoomObjectsOfALeavingMasterPassToTheNextInOrder) {
    Player& a = CreateRoomWith("room", "A");
    Player& b = JoinRandom("B");
    Player& c = JoinRandom("C");
    // The last argument makes this a room object: the master holds it, and it outlives the
    // master's departure. The effect below is created without it and is destroyed with its
    // creator.
    ObjectId enemy = a.client.Instantiate("Musuh", {}, {}, {int32_t{50}}, true);
    ObjectId own = a.client.Instantiate("Efek", {}, {}, {});
    ASSERT_NE(enemy, 0u);
    // An id of 0 means that nothing was created.
    EXPECT_EQ(b.client.Instantiate("Musuh", {}, {}, {}, true), 0u);  // refused before sending
    a.client.SendRoomMessage(enemy, "Tertembak", {int32_t{10}});
    a.client.SendRoomMessage(kSceneSystem, "TambahMusuhMati", {});
    Step();
    EXPECT_TRUE(b.client.SendRoomMessage(enemy, "Tertembak", {int32_t{5}}));
    Step();
    b.recorder.Clear();
    c.recorder.Clear();

    a.client.Disconnect();
    Step();
    for (Player* p : {&b, &c}) {
        const auto& ev = p->recorder.events;
        ASSERT_EQ(ev.size(), 4u);
        // The handover of the room object comes before the destruction of the leaver's own object
        // and before the news that A left.
        EXPECT_EQ(std::get<net::ObjectOwnerChanged>(ev[0]).objectId, enemy);
        EXPECT_EQ(std::get<net::ObjectOwnerChanged>(ev[0]).owner, 2u);
        EXPECT_EQ(std::get<net::ObjectDestroyed>(ev[1]).objectId, own);
        EXPECT_EQ(std::get<net::PlayerLeft>(ev[2]).actor, 1u);
        EXPECT_EQ(std::get<net::MasterChanged>(ev[3]).actor, 2u);
        // Both sessions must update their own record of the holder, since they use it to decide
        // which requests to refuse.
        EXPECT_EQ(p->client.HolderOf(enemy), 2u);
    }
    EXPECT_TRUE(b.client.IsMine(enemy));

    // A joiner gets the enemy under its new owner, with what everyone said about it and what
    // the old master said for the scene.
    Player& d = JoinRandom("D");
    auto created = d.recorder.All<net::ObjectCreated>();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].objectId, enemy);
    EXPECT_EQ(created[0].owner, 2u);
    // The three are A's hit, B's hit and A's message about the scene object. A's messages survive
    // its departure here because they concern a room object and a scene object, not another
    // player's object as in the test above.
    EXPECT_EQ(d.recorder.All<net::RoomMessage>().size(), 3u);

    // The new owner destroys it; a forged room object from a non-master is refused.
    auto raw = AddRaw();
    raw->SendMessage(net::wire::JoinRandomRoom{});
    service_.Update();
    raw->Pump();
    ObjectId rawFirst = 0;
    // The reply to the join gives the first object id this connection may use, which the forged
    // request below needs.
    for (const auto& m : raw->received)
        if (auto* j = std::get_if<net::wire::RoomJoined>(&m)) rawFirst = j->idFirst;
    ASSERT_NE(rawFirst, 0u);
    c.recorder.Clear();
    // The id is a valid one for this connection, so the role of the sender is the one thing wrong.
    // An id from outside its range would close the connection as a protocol violation instead.
    raw->SendMessage(net::wire::InstantiateRoomObject{{rawFirst, "Musuh", {}, {}, {}}});
    Step();
    raw->Pump();
    std::vector<net::RefuseCode> refused;
    for (const auto& m : raw->received)
        if (auto* r = std::get_if<net::wire::Refused>(&m)) refused.push_back(r->code);
    EXPECT_EQ(refused, (std::vector{net::RefuseCode::kNotMaster}));
    EXPECT_TRUE(c.recorder.All<net::ObjectCreated>().empty());
    // Shows that the service, too, takes B as the owner; C must see the destruction.
    ASSERT_TRUE(b.client.Destroy(enemy));
    Step();
    EXPECT_EQ(c.recorder.All<net::ObjectDestroyed>().size(), 1u);
}

// Each relayed room message carries what its sender was when the service took it, so a
// joiner's replay after a handover still tells the old master's word from a roommate's. A
// session of protocol version 1 gets the messages as they were before.
TEST_F(RoomServiceTest, RelayedMessagesCarryTheSendersRolesAsTheyWereWhenSent) {
    Player& a = CreateRoomWith("room", "A");
    Player& b = JoinRandom("B");
    // A room object is needed here: messages about an object of A's own would disappear when A
    // leaves, and the replay could not be checked.
    const ObjectId enemy = a.client.Instantiate("Musuh", {}, {}, {}, true);
    Step();
    ASSERT_TRUE(a.client.SendRoomMessage(kSceneSystem, "TambahMusuhMati", {}));
    ASSERT_TRUE(a.client.SendRoomMessage(enemy, "SetSkin", {int32_t{3}}, kLatest));
    ASSERT_TRUE(b.client.SendRoomMessage(kSceneSystem, "TambahMusuhMati", {}));
    ASSERT_TRUE(b.client.SendRoomMessage(enemy, "Tertembak", {int32_t{5}}));
    Step();
    // What each message of the others carries, in order: name, sender and roles.
    auto stamps = [](const Player& p) {
        std::vector<std::string> out;
        for (const net::RoomMessage& m : p.recorder.All<net::RoomMessage>()) {
            if (m.sender == p.client.MyActor()) continue;  // its own report, stamped by nobody
            // Gives, for example, SetSkin@1:3, with a dash for a message that carries no roles.
            // The dash keeps "no stamp" apart from a stamp of 0.
            out.push_back(m.name + "@" + std::to_string(m.sender) + ":" +
                          (m.senderRoles ? std::to_string(*m.senderRoles) : "-"));
        }
        return out;
    };
    using V = std::vector<std::string>;
    // A is master and holds the enemy, and its messages carry 3; B is neither, and its messages
    // carry 0.
    EXPECT_EQ(stamps(b), (V{"TambahMusuhMati@1:3", "SetSkin@1:3"}));
    EXPECT_EQ(stamps(a), (V{"TambahMusuhMati@2:0", "Tertembak@2:0"}));

    a.client.Disconnect();
    Step();
    ASSERT_TRUE(b.client.IsMasterClient());
    // B has now sent this same message once as a roommate and once as master, so the replay must
    // hold it with both stamps.
    ASSERT_TRUE(b.client.SendRoomMessage(kSceneSystem, "TambahMusuhMati", {}));
    Step();
    // The stamps are the service's word from the time: the old master's messages stay its
    // master's, the new master's earlier one stays a roommate's.
    const V replay{"TambahMusuhMati@1:3", "SetSkin@1:3", "TambahMusuhMati@2:0", "Tertembak@2:0",
                   "TambahMusuhMati@2:3"};
    Player& d = JoinRandom("D");
    EXPECT_EQ(stamps(d), replay);
    // The second argument makes this session speak protocol version 1.
    Player& old = JoinRandom("Old", 1);
    ASSERT_TRUE(old.client.InRoom());
    // The older session loses the stamp, not the message, so the counts must match.
    EXPECT_EQ(old.recorder.All<net::RoomMessage>().size(), replay.size());
    for (const V::value_type& m : stamps(old)) EXPECT_EQ(m.back(), '-') << m;
    // Live too: a version 1 session reads the relay as before, a version 2 one with the stamp.
    ASSERT_TRUE(b.client.SendRoomMessage(enemy, "Tertembak", {int32_t{1}}));
    Step();
    EXPECT_EQ(stamps(old).back(), "Tertembak@2:-");
    EXPECT_EQ(stamps(d).back(), "Tertembak@2:3");
}

// A service of version 1 (it takes no other): a client of today falls back to version 1 at its
// first refusal and plays as before, reading room messages without their stamp.
class OldRoomServiceTest : public RoomFixture {
protected:
    // Settings() is static because it runs as an argument to the base constructor, before this
    // object exists.
    OldRoomServiceTest() : RoomFixture(Settings()) {}
    static server::ServiceSettings Settings() {
        server::ServiceSettings s = DefaultSettings();
        // The service then accepts this version alone, so a Hello with the current one is refused.
        s.protocolVersion = net::wire::kOldestProtocolVersion;
        return s;
    }
};

TEST_F(OldRoomServiceTest, ANewClientSaysHelloAgainInTheOldVersionAndPlays) {
    // With false, no Hello is sent on the test's behalf, so the test chooses the first message
    // itself.
    auto raw = AddRaw(false);
    raw->SendMessage(net::wire::Hello{net::wire::kProtocolVersion, kAppKey, "x", 0});
    service_.Update();
    raw->Pump();
    ASSERT_NE(raw->Closing(), nullptr);
    EXPECT_EQ(raw->Closing()->code, net::CloseCode::kBadVersion);

    Player& a = CreateRoomWith("room", "A");
    Player& b = JoinRandom("B");
    ASSERT_TRUE(b.client.InRoom());
    for (Player* p : {&a, &b}) {
        // The refusal and the second attempt stay inside the session: the game sees one connection
        // and no disconnect.
        EXPECT_EQ(p->recorder.All<net::ConnectedToMaster>().size(), 1u);
        EXPECT_FALSE(p->recorder.Has<net::Disconnected>());
    }
    ASSERT_TRUE(a.client.SendRoomMessage(kSceneSystem, "TambahMusuhMati", {}));
    Step();
    ASSERT_EQ(b.recorder.All<net::RoomMessage>().size(), 1u);
    // The stamp must be absent rather than 0, because 0 would claim that the sender had no role.
    EXPECT_FALSE(b.recorder.Last<net::RoomMessage>().senderRoles.has_value());
}

TEST_F(RoomServiceTest, OnlyTheOwnerDestroysOrSendsOwnerOnlyTraffic) {
    Player& a = CreateRoomWith("room");
    Player& b = JoinRandom();
    Player& c = JoinRandom();
    ObjectId mine = a.client.Instantiate("Karakter", {}, {}, {int32_t{100}});
    Step();
    // B must already know the object and its holder; otherwise the refusals below could come from
    // an unknown id.
    ASSERT_EQ(b.client.HolderOf(mine), 1u);

    // The session refuses before sending; a forged request meets the service's check.
    EXPECT_FALSE(b.client.Destroy(mine));
    EXPECT_FALSE(b.client.SendState(mine, std::vector<uint8_t>(8, 1)));
    EXPECT_FALSE(b.client.SendRoomMessage(mine, "SetSkin", {int32_t{4}}, kLatest));

    auto raw = AddRaw();
    raw->SendMessage(net::wire::JoinRandomRoom{});
    service_.Update();
    raw->Pump();
    // From here on, an object, state or message event at C could come only from a forged request.
    c.recorder.Clear();
    raw->SendMessage(net::wire::Destroy{mine});
    raw->SendMessage(net::wire::SendRoomMessage{
        mine, "SetSkin", net::kMessageBuffered | net::kMessageOwnerOnly, 0, {int32_t{4}}});
    raw->SendMessage(net::wire::SendState{mine, net::Bytes(8, 1)}, net::Channel::kUnreliable);
    raw->SendMessage(net::wire::SendState{kSceneSystem, net::Bytes(8, 1)},
                     net::Channel::kUnreliable);
    Step();
    raw->Pump();
    std::vector<net::RefuseCode> refused;
    for (const auto& m : raw->received) {
        if (auto* r = std::get_if<net::wire::Refused>(&m)) refused.push_back(r->code);
    }
    // Four requests bring two refusals: the destroy and the owner-only message are answered, while
    // the two state sends are dropped without a reply.
    EXPECT_EQ(refused, (std::vector{net::RefuseCode::kNotOwner, net::RefuseCode::kNotOwner}));
    EXPECT_EQ(raw->Closing(), nullptr);
    EXPECT_TRUE(c.recorder.All<net::ObjectDestroyed>().empty());
    EXPECT_TRUE(c.recorder.All<net::StateUpdate>().empty());
    EXPECT_TRUE(c.recorder.All<net::RoomMessage>().empty());

    // The owner's state does reach the others, stamped with its actor; not itself.
    const std::vector<uint8_t> payload(40, 7);
    ASSERT_TRUE(a.client.SendState(mine, payload));
    Step();
    // Exactly one update, so none of the forged state was held back and delivered late.
    ASSERT_EQ(c.recorder.All<net::StateUpdate>().size(), 1u);
    EXPECT_EQ(c.recorder.Last<net::StateUpdate>().sender, 1u);
    EXPECT_EQ(c.recorder.Last<net::StateUpdate>().payload, payload);
    EXPECT_TRUE(a.recorder.All<net::StateUpdate>().empty());

    // Destroy by the owner is idempotent: a second request changes nothing.
    ASSERT_TRUE(a.client.Destroy(mine));
    raw->SendMessage(net::wire::Destroy{mine});
    Step();
    EXPECT_EQ(c.recorder.All<net::ObjectDestroyed>().size(), 1u);
    // The session has forgotten the object by now, so even its former owner is refused locally.
    EXPECT_FALSE(a.client.Destroy(mine));
}

// Each bad connection first joins A's room, so that its removal can be seen there as a PlayerLeft
// while A plays on.
TEST_F(RoomServiceTest, ABrokenMessageDisconnectsOnlyItsSender) {
    Player& a = CreateRoomWith("room");
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        net::Channel channel;
        net::CloseCode code;
    };
    std::vector<uint8_t> oversized = {0xff, 0x1f};  // a length past the message limit
    // Keeps the two length bytes and pads with zeros until the data is longer than a whole frame
    // may be.
    oversized.resize(net::wire::kMaxFrameBytes + 100, 0);
    std::vector<uint8_t> wrongChannel;
    // The message itself is well formed; sending it on the wrong channel is its one fault.
    net::wire::Encode(net::wire::ClientMessage{net::wire::GetRoomCount{}}, wrongChannel);
    std::vector<uint8_t> wrongId;
    // Well formed as well, but 42 is not among the ids the service gave this connection.
    net::wire::Encode(net::wire::ClientMessage{net::wire::Instantiate{42, "Peluru", {}, {}, {}}},
                      wrongId);
    const std::vector<Case> cases = {
        {"garbage", {5, 0, 200, 1, 2, 3, 4}, net::Channel::kReliable, net::CloseCode::kMalformed},
        {"cut length", {9, 0, 1}, net::Channel::kReliable, net::CloseCode::kMalformed},
        {"oversized", oversized, net::Channel::kReliable, net::CloseCode::kMalformed},
        {"request on the state channel", wrongChannel, net::Channel::kUnreliable,
         net::CloseCode::kProtocolViolation},
        {"forged object id", wrongId, net::Channel::kReliable, net::CloseCode::kProtocolViolation},
    };
    for (const Case& c : cases) {
        auto raw = AddRaw();
        raw->SendMessage(net::wire::JoinRandomRoom{});
        Step();
        // Goes straight to the transport, so the bytes arrive exactly as the case lists them.
        raw->transport.Send(c.channel, c.frame);
        Step();
        raw->Pump();
        // Must be an ASSERT, since the next line reads through the pointer.
        ASSERT_NE(raw->Closing(), nullptr) << c.what;
        EXPECT_EQ(raw->Closing()->code, c.code) << c.what;
        EXPECT_TRUE(raw->disconnected) << c.what;
    }
    EXPECT_TRUE(a.client.InRoom());
    // One departure per case also proves that each raw connection had really joined before it was
    // cut.
    EXPECT_EQ(a.recorder.All<net::PlayerLeft>().size(), cases.size());
    a.client.GetRoomCount();
    Step();
    EXPECT_EQ(a.recorder.Last<net::RoomCountReport>().count, 1u);
}

TEST_F(RoomServiceTest, HandshakeChecksKeyVersionAndOrder) {
    struct Case {
        const char* what;
        net::wire::ClientMessage first;
        net::CloseCode code;
    };
    // The prefix case fails a comparison that stops at the end of the shorter key. The two version
    // cases lie outside the accepted range, one below it and one just above.
    const std::vector<Case> cases = {
        {"wrong key", net::wire::Hello{net::wire::kProtocolVersion, "guess", "x", 0},
         net::CloseCode::kBadAppKey},
        {"key prefix", net::wire::Hello{net::wire::kProtocolVersion, "test-application", "x", 0},
         net::CloseCode::kBadAppKey},
        {"old version", net::wire::Hello{0, kAppKey, "x", 0}, net::CloseCode::kBadVersion},
        {"newer version", net::wire::Hello{net::wire::kProtocolVersion + 1, kAppKey, "x", 0},
         net::CloseCode::kBadVersion},
        {"no hello", net::wire::JoinRandomRoom{}, net::CloseCode::kProtocolViolation},
    };
    for (const Case& c : cases) {
        auto raw = AddRaw(false);
        raw->SendMessage(c.first);
        service_.Update();
        raw->Pump();
        ASSERT_NE(raw->Closing(), nullptr) << c.what;
        EXPECT_EQ(raw->Closing()->code, c.code) << c.what;
        // The reason is sent to the other side, so it must not reveal the key that was expected.
        EXPECT_EQ(raw->Closing()->reason.find(kAppKey), std::string::npos);
    }
    auto silent = AddRaw(false);
    // The clock is simulated and counts microseconds, so six seconds pass at once, which is longer
    // than the service waits for a Hello.
    network_.Advance(6'000'000);
    service_.Update();
    silent->Pump();
    ASSERT_NE(silent->Closing(), nullptr);
    EXPECT_EQ(silent->Closing()->code, net::CloseCode::kHandshakeTimeout);
    // Counts the connections of the cases above as well: each one has to be released, not just
    // told to close.
    EXPECT_EQ(service_.ConnectionCount(), 0u);
}

TEST_F(RoomServiceTest, StateIsRelayedOnlyToOthersAndNeverCached) {
    Player& a = CreateRoomWith("room");
    Player& b = JoinRandom();
    ObjectId id = a.client.Instantiate("Karakter", {}, {}, {int32_t{100}});
    // All three are sent before one Step and all three must arrive; the service does not reduce
    // them to the newest.
    for (uint8_t i = 0; i < 3; ++i) a.client.SendState(id, std::vector<uint8_t>{i});
    Step();
    EXPECT_EQ(b.recorder.All<net::StateUpdate>().size(), 3u);
    Player& c = JoinRandom();
    // C still gets the object itself, but not the state sent before it joined.
    EXPECT_TRUE(c.recorder.All<net::StateUpdate>().empty());
    EXPECT_EQ(c.recorder.All<net::ObjectCreated>().size(), 1u);
}

// ---- Bounds ----

server::ServiceSettings Tight() {
    server::ServiceSettings s;
    s.appKey = kAppKey;
    // The bucket holds 20 messages and gains 10 a second, so short bursts pass while the long-run
    // rate stays at 10. Unreliable messages have a bucket of their own with the same numbers.
    s.limits.reliableMessagesPerSecond = 10;
    s.limits.reliableMessagesBurst = 20;
    s.limits.unreliableMessagesPerSecond = 10;
    s.limits.unreliableMessagesBurst = 20;
    // One fewer than the 31 messages that the cache test sends.
    s.limits.maxCachedMessages = 30;
    // Small enough for the test with the paused player: its 100 messages carry 6000 bytes of text
    // alone.
    s.limits.maxClientBacklogBytes = 4000;
    return s;
}

class TightRoomServiceTest : public RoomFixture {
protected:
    TightRoomServiceTest() : RoomFixture(Tight()) {}
};

TEST_F(TightRoomServiceTest, RatesWithinTheBucketPassAndAFloodIsCut) {
    Player& a = CreateRoomWith("room");
    Player& b = JoinRandom();
    ObjectId id = a.client.Instantiate("Karakter", {}, {}, {int32_t{100}});
    Step();
    // Ten a second is the sustained rate: a minute of it passes.
    for (int s = 0; s < 60; ++s) {
        for (int i = 0; i < 10; ++i) {
            // Sent unbuffered, because 600 buffered messages would run into the cache limit of 30
            // long before the minute is over.
            a.client.SendRoomMessage(id, "Tertembak", {int32_t{1}}, {false});
            a.client.SendState(id, std::vector<uint8_t>(40, 1));
        }
        Step();
        network_.Advance(1'000'000);
    }
    EXPECT_TRUE(a.client.InRoom());
    // Sixty rounds of ten: nothing was dropped on the way to B.
    EXPECT_EQ(b.recorder.All<net::RoomMessage>().size(), 600u);

    // Each pass sends one reliable and one unreliable message. With no time passing in between, 40
    // of each meet a bucket of at most 20.
    for (int i = 0; i < 40; ++i) b.client.SendState(b.client.Instantiate("X", {}, {}, {}), {});
    Step();
    EXPECT_EQ(b.recorder.Last<net::Disconnected>().code, net::CloseCode::kRateLimit);
    EXPECT_TRUE(a.client.InRoom());
    EXPECT_TRUE(a.recorder.Has<net::PlayerLeft>());
}

TEST_F(TightRoomServiceTest, AFullCacheCutsTheSenderAndTheRoomGoesOn) {
    Player& a = CreateRoomWith("room");
    Player& b = JoinRandom();
    ObjectId id = b.client.Instantiate("Karakter", {}, {}, {int32_t{100}});
    Step();
    for (int i = 0; i < 31; ++i) {
        b.client.SendRoomMessage(id, "Tertembak", {int32_t{1}});
        // After every tenth message the clock moves 1.1 seconds, which refills 11 tokens for the
        // 10 spent. The rate limit therefore cannot cut B before the cache limit does.
        if (i % 10 == 9) {
            Step();
            network_.Advance(1'100'000);
        }
    }
    // Delivers the 31st message, the first one beyond the cache limit of 30.
    Step();
    EXPECT_EQ(b.recorder.Last<net::Disconnected>().code, net::CloseCode::kRoomCacheFull);
    EXPECT_TRUE(a.client.InRoom());
    // The sender's messages left with it, so the room has room again.
    for (int i = 0; i < 10; ++i) a.client.SendRoomMessage(kSceneSystem, "TambahMusuhMati", {});
    Step();
    EXPECT_TRUE(a.client.InRoom());
}

TEST_F(TightRoomServiceTest, APlayerTooFarBehindIsCut) {
    Player& a = CreateRoomWith("room");
    Player& b = JoinRandom();
    ObjectId id = a.client.Instantiate("Karakter", {}, {}, {int32_t{100}});
    Step();
    // B stops reading, so what the service sends to it piles up.
    b.paused = true;
    for (int s = 0; s < 10; ++s) {
        for (int i = 0; i < 10; ++i) {
            // Ten a second keeps A within its rate, and unbuffered messages stay out of the cache,
            // so B's backlog is the one limit that is reached.
            a.client.SendRoomMessage(id, "Tertembak", {int32_t{1}, std::string(60, 'x')}, {false});
        }
        Step();
        network_.Advance(1'000'000);
    }
    EXPECT_TRUE(a.client.InRoom());
    EXPECT_TRUE(a.recorder.Has<net::PlayerLeft>());
    // B has to read again before it can learn why it was cut.
    b.paused = false;
    Step();
    EXPECT_EQ(b.recorder.Last<net::Disconnected>().code, net::CloseCode::kTooSlow);
}

// ---- Several shards sharing one directory ----

TEST(RoomServiceShards, RoomsSpreadOverShardsAndJoinersAreRedirected) {
    net::MemoryNetwork network;
    server::RoomDirectory directory({{7000, 7001}, 100, 10'000'000, 3});
    server::ServiceSettings settings;
    settings.appKey = kAppKey;
    net::MemoryServerTransport t0(network, 7000), t1(network, 7001);
    // The last argument is the shard's index, which matches the place of its port in the
    // directory's list.
    server::RoomService s0(settings, t0, network, directory, 0);
    server::RoomService s1(settings, t1, network, directory, 1);
    std::vector<std::unique_ptr<Player>> players;
    auto step = [&] {
        // A redirect takes several exchanges: the first shard's answer, a new connection, its
        // handshake and the request again. Ten rounds leave room for all of it.
        for (int i = 0; i < 10; ++i) {
            for (auto& p : players) p->client.Poll();
            s0.Update();
            s1.Update();
        }
    };
    auto connect = [&] {
        // Players are held by pointer, so those returned earlier stay valid when the vector grows.
        players.push_back(std::make_unique<Player>(network));
        net::ConnectSettings cs;
        // Every player arrives at shard 0, so ending up at shard 1 proves a redirect.
        cs.port = 7000;
        cs.appKey = kAppKey;
        players.back()->client.Connect(cs);
        step();
        return players.back().get();
    };
    Player* a = connect();
    a->client.CreateRoom("closedroom", 5, false);
    step();
    Player* b = connect();
    b->client.CreateRoom("openroom", 5, true);
    step();
    ASSERT_TRUE(a->client.InRoom());
    ASSERT_TRUE(b->client.InRoom());
    EXPECT_EQ(s0.RoomCount(), 1u);
    EXPECT_EQ(s1.RoomCount(), 1u);  // the second room went to the emptier shard
    // The move to the other shard is hidden from the game, which sees a single connection.
    EXPECT_EQ(b->recorder.All<net::ConnectedToMaster>().size(), 1u);

    Player* c = connect();
    c->client.JoinRandomRoom();
    step();
    ASSERT_TRUE(c->client.InRoom());
    // Shard 0, where C asked, has just the closed room, so C is sent to shard 1.
    EXPECT_EQ(c->client.RoomName(), "openroom");
    EXPECT_EQ(b->recorder.Last<net::PlayerEntered>().player.actor, 2u);
    c->client.GetRoomCount();
    step();
    // The count covers both shards and includes the closed room.
    EXPECT_EQ(c->recorder.Last<net::RoomCountReport>().count, 2u);
}

TEST(RoomServiceShards, AJoinAtAnyShardPrefersItsOwnRoomsAndACreationStaysOnATie) {
    net::MemoryNetwork network;
    server::RoomDirectory directory({{7000, 7001, 7002}, 100, 10'000'000, 5});
    server::ServiceSettings settings;
    settings.appKey = kAppKey;
    net::MemoryServerTransport t0(network, 7000), t1(network, 7001), t2(network, 7002);
    server::RoomService s0(settings, t0, network, directory, 0);
    server::RoomService s1(settings, t1, network, directory, 1);
    server::RoomService s2(settings, t2, network, directory, 2);
    std::vector<std::unique_ptr<Player>> players;
    auto step = [&] {
        for (int i = 0; i < 10; ++i) {
            for (auto& p : players) p->client.Poll();
            s0.Update();
            s1.Update();
            s2.Update();
        }
    };
    auto connect = [&](uint16_t port) {
        players.push_back(std::make_unique<Player>(network));
        net::ConnectSettings cs;
        cs.port = port;
        cs.appKey = kAppKey;
        players.back()->client.Connect(cs);
        step();
        return players.back().get();
    };
    // With every shard empty, a room opens where it was asked for: no redirect.
    Player* a = connect(7002);
    a->client.CreateRoom("third", 5, true);
    step();
    ASSERT_TRUE(a->client.InRoom());
    // The port is the one A connected to, which shows that it was not sent elsewhere.
    EXPECT_EQ(a->client.Port(), 7002);
    EXPECT_EQ(s2.RoomCount(), 1u);
    Player* b = connect(7001);
    // Shards 0 and 1 are both empty and shard 2 has one room. Shard 1 ties for emptiest, so the
    // room stays where it was asked for.
    b->client.CreateRoom("second", 5, true);
    step();
    ASSERT_TRUE(b->client.InRoom());
    EXPECT_EQ(s1.RoomCount(), 1u);

    // Arrivals at shard 1 fill shard 1's room first, then go where seats are.
    for (int i = 0; i < 4; ++i) {
        Player* p = connect(7001);
        p->client.JoinRandomRoom();
        step();
        ASSERT_TRUE(p->client.InRoom());
        // B and these four fill the five seats, although the room on shard 2 has four seats free
        // the whole time.
        EXPECT_EQ(p->client.RoomName(), "second") << i;
        EXPECT_EQ(p->client.Port(), 7001);
    }
    Player* late = connect(7001);
    // The room on shard 1 is full now, so the one left with free seats is on shard 2.
    late->client.JoinRandomRoom();
    step();
    ASSERT_TRUE(late->client.InRoom());
    EXPECT_EQ(late->client.RoomName(), "third");
    EXPECT_EQ(late->client.Port(), 7002);
    // A name taken on one shard is taken on all.
    Player* clash = connect(7000);
    // The name is held on shard 1 and asked for at shard 0, so the refusal has to come from the
    // directory they share.
    clash->client.CreateRoom("second", 5, true);
    step();
    EXPECT_EQ(clash->recorder.Last<net::JoinFailed>().code, net::JoinFailCode::kNameTaken);
}

}  // namespace
}  // namespace arena::testing
