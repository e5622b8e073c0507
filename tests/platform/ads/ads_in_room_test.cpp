// An advertisement on one player's screen stops nothing: that player's game keeps its room
// and hears the others all the while.
#include <gtest/gtest.h>

#include "platform/ads/ads_client.h"
#include "platform/net/engine/network_identity.h"
#include "tests/platform/net/engine/net_world_fixture.h"

namespace arena::testing {
namespace {

void Register(World& w) {
    w.AddSystem<ads::AdsClient>();
    w.RegisterTemplate("Kotak", [](SceneObject& o) {
        o.SetTag("Kotak");
        o.AddComponent<net::NetworkIdentity>();
    });
    w.RegisterScene("Arena", [](World&) {});
}

class AdsInRoomTest : public NetWorldFixture {
protected:
    Game& Player(bool create) {
        Game& g = AddGame(Register);
        g.world.LoadSceneNow("Arena");
        Connect(g);
        EnterRoom(g, create, "iklan");
        EXPECT_TRUE(g.net->InRoom());
        return g;
    }
    static int Boxes(Game& g) {
        std::vector<SceneObject*> out;
        g.world.FindAllWithTag("Kotak", out);
        return static_cast<int>(out.size());
    }
};

TEST_F(AdsInRoomTest, TheGameAndItsRoomRunOnWhileAnAdvertisementShows) {
    Game& watcher = Player(true);
    Game& other = Player(false);
    auto* ads = watcher.world.GetSystem<ads::AdsClient>();
    ads->SetInteractive(true);  // stays up until closed, as in the window
    ads->SetShowSeconds(5.0);
    int answers = 0;
    bool completed = false;
    ads->ShowRewarded([&](bool ok) {
        ++answers;
        completed = ok;
    });
    double timeBefore = watcher.world.GetTime().time;

    // Twenty seconds with the advertisement up; the other player makes a box every five.
    for (int second = 0; second < 20; ++second) {
        if (second % 5 == 0) {
            ASSERT_NE(other.net->Instantiate("Kotak", {static_cast<float>(second), 0, 0}, {}),
                      nullptr);
        }
        Frame(60);
        ASSERT_TRUE(ads->Showing());
    }
    EXPECT_EQ(Boxes(watcher), 4) << "the room's events stopped reaching the watcher";
    EXPECT_TRUE(watcher.net->InRoom());
    EXPECT_GT(watcher.world.GetTime().time - timeBefore, 19.0);

    ads->Close();
    Frame(30);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(watcher.net->InRoom());
}

}  // namespace
}  // namespace arena::testing
