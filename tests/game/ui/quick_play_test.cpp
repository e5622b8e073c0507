/*
 * Invokes the menu's quick-play button with and without a room service to ask, and checks that
 * both ways end in offline play in the online arena scene. Press stores the network settings and a
 * player name, loads the menu, gives it half a second and fires the button. The tests then step
 * the world and watch the notice, the waiting flag and the scene name.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "game/common/room_path.h"
#include "game/ui/main_cepat.h"
#include "platform/net/engine/network_system.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "scenes/arena/game_online.h"
#include "scenes/menu/main_menu.h"
#include "tests/game/ui/menu_fixture.h"

namespace arena::game::testing {
namespace {

// A UDP port that is bound and never answers: a room service that is not there.
struct SilentPort {
    int fd = -1;
    std::uint16_t port = 0;
    // The zeroed address asks for port 0, so the system picks a free one and getsockname reads it
    // back. If the socket or the bind fails, `port` stays 0, which the test asserts against.
    SilentPort() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentPort() {
        if (fd >= 0) ::close(fd);
    }
};

struct QuickPlayTest : MenuFixture {
    MainCepat* cepat = nullptr;
    void Press(net::NetworkSettings settings) {
        world.GetSystem<net::NetworkSystem>()->SetSettings(settings);
        profile::SetSavedNama(Store(), "Budi");
        ASSERT_TRUE(world.LoadSceneNow(scenes::kMainMenuScene));
        world.RunFrames(30, kDt);
        cepat = world.FindObjectOfType<MainCepat>();
        ASSERT_NE(cepat, nullptr);
        Call([&] { world.Find("Btn_MainCepat")->GetComponent<Button>()->onClick.Invoke(); });
    }
    std::string Notice() { return world.Find("TeksStatus")->GetComponent<Text>()->text; }
};

TEST_F(QuickPlayTest, WithoutAKeyItSaysSoAtOnceAndPlaysAlone) {
    Press({});
    EXPECT_EQ(Notice(), MainCepat::kTidakAda);
    EXPECT_FALSE(cepat->Waiting());
    // The notice stays to be read before the arena covers it.
    Run(1.0f);
    EXPECT_EQ(world.SceneName(), scenes::kMainMenuScene);
    ASSERT_TRUE(StepUntil([&] { return world.SceneName() == scenes::kGameOnlineScene; }, 3.0f));
    EXPECT_TRUE(RoomPath::Offline.In(world));
    EXPECT_TRUE(world.GetSystem<net::NetworkSystem>()->OfflineMode());
    world.RunFrames(5, kDt);
    EXPECT_NE(world.FindWithTag("Player"), nullptr);
}

TEST_F(QuickPlayTest, AServiceThatNeverAnswersIsGivenUpAfterItsTime) {
    // Lives to the end of the test: once closed, the port could be refused at once instead of
    // staying silent.
    SilentPort silent;
    ASSERT_NE(silent.port, 0);
    net::NetworkSettings s;
    s.host = "127.0.0.1";
    s.port = silent.port;
    s.appKey = "quick-play-test-key";
    Press(s);
    EXPECT_EQ(Notice(), MainCepat::kMencari);
    EXPECT_TRUE(cepat->Waiting());
    // Brackets the time limit: still waiting half a second before BatasWaktu, given up within the
    // second that follows.
    Run(cepat->BatasWaktu - 0.5f);
    EXPECT_TRUE(cepat->Waiting());
    EXPECT_EQ(world.SceneName(), scenes::kMainMenuScene);
    ASSERT_TRUE(StepUntil([&] { return !cepat->Waiting(); }, 1.0f));
    EXPECT_EQ(Notice(), MainCepat::kTidakAda);
    ASSERT_TRUE(StepUntil([&] { return world.SceneName() == scenes::kGameOnlineScene; }, 3.0f));
    EXPECT_TRUE(RoomPath::Offline.In(world));
    EXPECT_TRUE(world.GetSystem<net::NetworkSystem>()->OfflineMode());
}

}  // namespace
}  // namespace arena::game::testing
