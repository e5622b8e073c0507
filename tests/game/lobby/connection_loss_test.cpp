// What a player sees when the room service is lost or never answers, over real ENet on
// loopback with the service in its own process: a notice and a way back to the menu, never a
// wait for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "game/lobby/penjaga_koneksi.h"
#include "platform/ui/text.h"
#include "scenes/menu/main_menu.h"
#include "tests/game/lobby/players_over_enet.h"

namespace arena::testing {
namespace {

constexpr const char* kKey = "connection-loss-test-key";

game::PenjagaKoneksi* Guard(PlayerOverEnet& p) {
    return p.world.FindObjectOfType<game::PenjagaKoneksi>();
}

bool NoticeShown(PlayerOverEnet& p) {
    game::PenjagaKoneksi* g = Guard(p);
    return g && g->SudahMenyerah() && g->Panel.Get() && g->Panel.Get()->ActiveInHierarchy();
}

std::string NoticeText(PlayerOverEnet& p) {
    game::PenjagaKoneksi* g = Guard(p);
    return g && g->TeksPesan.Get() ? g->TeksPesan.Get()->text : "";
}

// The notice's button brings the player to the menu, out of the room path.
void BackToMenu(PlayerOverEnet& p) {
    {
        WorldScope scope(p.world);
        Guard(p)->Btn_KeMenu();
    }
    for (int i = 0; i < 5; ++i) p.Step();
    EXPECT_EQ(p.world.SceneName(), scenes::kMainMenuScene);
    EXPECT_TRUE(game::RoomPath::Offline.In(p.world));
    EXPECT_TRUE(p.net->OfflineMode());
}

TEST(ConnectionLoss, PlayersInTheArenaSeeTheNoticeWhenTheServiceGoesAndGoBackToTheMenu) {
    const std::uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    PlayersOverEnet players(port, kKey, {1000, 2000});
    players.Add("Ana");
    ASSERT_TRUE(players.FirstInArena());
    players.Add("Budi");
    ASSERT_TRUE(players.RunUntil(
        [&] { return players[1].InArena() && players[0].net->Players().size() == 2; }));
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(Guard(players[i]), nullptr);
        EXPECT_FALSE(Guard(players[i])->SudahMenyerah()) << "no notice while the room is there";
    }
    players.Service().Terminate();
    ASSERT_TRUE(players.RunUntil([&] {
        return NoticeShown(players[0]) && NoticeShown(players[1]);
    })) << "the loss is never told";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(NoticeText(players[i]).rfind(Guard(players[i])->PesanPutus, 0), 0u)
            << NoticeText(players[i]);
    BackToMenu(players[0]);
}

TEST(ConnectionLoss, ARefusedKeyEndsConnectingWithANoticeAndAWayBack) {
    const std::uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    ServiceProcess service(port, kKey);
    net::NetworkSettings s;
    s.peerTimeoutMinMs = 1000;
    s.peerTimeoutMaxMs = 2000;
    PlayerOverEnet ana(port, "not-the-key", "Ana", {}, s);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!NoticeShown(ana) && std::chrono::steady_clock::now() < deadline) ana.Step();
    ASSERT_TRUE(NoticeShown(ana)) << "still " << ana.world.SceneName();
    EXPECT_EQ(ana.world.SceneName(), scenes::kConnectScene);
    EXPECT_FALSE(NoticeText(ana).empty());
    BackToMenu(ana);
}

// Nothing listens on the port: the connect scene gives up after its time limit, counted in the
// game's own real time (frames of 1/60 s), well before the transport's own time-out.
TEST(ConnectionLoss, AServiceThatDoesNotAnswerEndsConnectingAfterTheTimeLimit) {
    const std::uint16_t port = FreePortPair();
    ASSERT_NE(port, 0);
    PlayerOverEnet ana(port, kKey, "Ana", {});
    ana.Step();
    game::PenjagaKoneksi* guard = Guard(ana);
    ASSERT_NE(guard, nullptr);
    ASSERT_GT(guard->BatasTunggu, 0.0f);
    const int limit = static_cast<int>(guard->BatasTunggu * 60.0f);
    for (int i = 0; i < limit - 10; ++i) ana.Step();
    EXPECT_FALSE(NoticeShown(ana)) << "not before the limit";
    for (int i = 0; i < 20 && !NoticeShown(ana); ++i) ana.Step();
    ASSERT_TRUE(NoticeShown(ana));
    EXPECT_EQ(NoticeText(ana), guard->PesanTidakMenjawab);
    EXPECT_FALSE(ana.net->IsConnected()) << "the attempt is given up too";
    BackToMenu(ana);
}

}  // namespace
}  // namespace arena::testing
