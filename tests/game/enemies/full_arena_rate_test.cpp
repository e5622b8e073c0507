// What the master client of a full arena sends: five players, the wave and the enemy area at
// their caps, the master holding the rifle down, on the real room service with its default
// limits (in-memory transport). The master is never cut for its rate; a flood is.
#include <algorithm>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "game/enemies/en_control_online.h"
#include "game/enemies/sistem_spawn_area.h"
#include "game/enemies/spawner_musuh_online.h"
#include "game/player/fungsi_tombol.h"
#include "game/player/player_control.h"
#include "game/weapons/weapon_manager.h"
#include "platform/net/transport/memory_network.h"
#include "platform/net/wire/messages.h"
#include "scenes/arena/areas.h"
#include "scenes/arena/weapons.h"
#include "server/core/service_settings.h"
#include "tests/game/players_in_room.h"

namespace arena::testing {
namespace {

// Counts the messages of every frame a player sends, by channel.
class CountingTransport final : public net::ClientTransport {
public:
    struct Counts {
        std::uint64_t reliable = 0;
        std::uint64_t unreliable = 0;
    };
    CountingTransport(net::MemoryNetwork& network, Counts& counts)
        : inner_(network), counts_(counts) {}
    bool Connect(std::string_view host, std::uint16_t port) override {
        return inner_.Connect(host, port);
    }
    bool Poll(net::ClientEvent& out) override { return inner_.Poll(out); }
    bool Send(net::Channel ch, std::span<const std::uint8_t> data) override {
        net::wire::FrameReader reader(data);
        std::span<const std::uint8_t> body;
        std::uint64_t& n = ch == net::Channel::kUnreliable ? counts_.unreliable : counts_.reliable;
        while (reader.Next(body)) ++n;
        return inner_.Send(ch, data);
    }
    void Disconnect() override { inner_.Disconnect(); }
    void Flush() override { inner_.Flush(); }

private:
    net::MemoryClientTransport inner_;
    Counts& counts_;
};

class FullArena : public PlayersInRoom {
protected:
    static game::SpawnerMusuhOnline& Spawner(Game& g) {
        return *game::SpawnerMusuhOnline::instance.In(g.world).Get();
    }
    // Enemies that send their pose: the living and the dying.
    static int Enemies(Game& g) {
        std::vector<game::En_Control_Online*> all;
        g.world.FindObjectsOfType(all);
        return static_cast<int>(std::count_if(
            all.begin(), all.end(), [](auto* e) { return !e->Object().IsDestroyPending(); }));
    }
    static void HoldTheRifleDown(Game& g) {
        WorldScope scope(g.world);
        game::PlayerControl* me = Mine<game::PlayerControl>(g);
        ASSERT_NE(me, nullptr);
        auto* buttons = g.world.FindObjectOfType<game::FungsiTombol>();
        buttons->GantiSenjata(1);
        me->WM->Tembakan[1].Peluru.y = 1e5f;  // never dry
        me->CameraAngle = 0.0f;  // at the wall behind its corner: the rounds fly, the wave stays
        buttons->Btn_Tembak();
    }
};

TEST_F(FullArena, TheMasterAtTheEnemyCapsIsNeverCutForItsRateAndAFloodIs) {
    CountingTransport::Counts sent;
    Game& a = Join("Ana", 0, {}, [&](Game& g) {
        g.net->SetTransportFactory(
            [&] { return std::make_unique<CountingTransport>(network_, sent); });
    });
    std::vector<Game*> games{&a};
    const char* names[] = {"Budi", "Citra", "Dewi", "Eko"};
    for (int i = 0; i < 4; ++i) games.push_back(&Join(names[i], i + 1));
    ASSERT_TRUE(a.net->IsMasterClient());
    // The wave refills at once, so it stays at its cap, and every character stays alive, so
    // the cap stays that of five players.
    for (Game* g : games) Spawner(*g).WaktuSpawn = {0.2f};
    auto keepAlive = [&] {
        for (Game* g : games)
            if (auto* pc = Mine<game::PlayerControl>(*g)) pc->HP = 1 << 28;
    };
    keepAlive();
    HoldTheRifleDown(a);
    for (int f = 0; f < 10 * 60; ++f) {
        Frame();
        keepAlive();
    }

    // A minute of the full arena, second by second.
    std::uint64_t most = 0, total = 0, mostReliable = 0;
    int mostEnemies = 0;
    std::size_t mostBullets = 0;
    constexpr int kSeconds = 60;
    for (int second = 0; second < kSeconds; ++second) {
        const CountingTransport::Counts before = sent;
        for (int f = 0; f < 60; ++f) {
            Frame();
            keepAlive();
            mostEnemies = std::max(mostEnemies, Enemies(a));
            mostBullets = std::max(mostBullets, Tagged(a, scenes::kPeluruSenapan));
        }
        ASSERT_TRUE(a.net->InRoom()) << "the master was cut after " << second << " s";
        most = std::max(most, sent.unreliable - before.unreliable);
        mostReliable = std::max(mostReliable, sent.reliable - before.reliable);
        total += sent.unreliable - before.unreliable;
    }
    RecordProperty("state_per_second_most", static_cast<int>(most));
    RecordProperty("state_per_second_mean", static_cast<int>(total / kSeconds));
    RecordProperty("reliable_per_second_most", static_cast<int>(mostReliable));
    RecordProperty("enemies_most", mostEnemies);
    RecordProperty("rifle_bullets_most", static_cast<int>(mostBullets));
    // At its caps: the wave's limit for five players and one more, the enemy area's limit.
    const int caps =
        Spawner(a).BatasMusuh * 5 + 1 +
        a.world.Find(scenes::kSpawnerMusuhArea)->GetComponent<game::SistemSpawnArea>()->BatasMusuh;
    EXPECT_GE(mostEnemies, caps);
    EXPECT_GE(mostBullets, 15u);  // the rifle held down all the while
    // The default rate leaves the full arena's master room to spare: twice its busiest second.
    const server::ServiceLimits defaults;
    EXPECT_LE(static_cast<double>(most) * 2, defaults.unreliableMessagesPerSecond);
    EXPECT_LE(static_cast<double>(mostReliable) * 2, defaults.reliableMessagesPerSecond);
    for (Game* g : games) EXPECT_TRUE(g->net->InRoom());

    // A roommate that sends its character's state ten times the default rate is cut, and the
    // room goes on.
    Game& b = *games[1];
    const net::ObjectId character =
        Mine<game::PlayerControl>(b)->GetComponent<net::NetworkIdentity>()->Id();
    const std::vector<std::uint8_t> pose(40, 1);
    const int perFrame = static_cast<int>(defaults.unreliableMessagesPerSecond * 10 / 60);
    for (int f = 0; f < 60 && b.net->InRoom(); ++f) {
        for (int i = 0; i < perFrame; ++i) b.net->Client()->SendState(character, pose);
        Frame();
    }
    EXPECT_FALSE(b.net->InRoom());
    EXPECT_TRUE(b.world.GetLog().HasFragment("message rate above the limit"));
    Frame(10);
    for (Game* g : games) {
        if (g == &b) continue;
        EXPECT_TRUE(g->net->InRoom());
    }
}

}  // namespace
}  // namespace arena::testing
