// A gun held down in a room of the real room service with its default limits: every bullet in
// flight sends its own state, and the player must stay in the room however long it fires.

#include "game/player/fungsi_tombol.h"
#include "game/player/player_control.h"
#include "game/weapons/weapon_manager.h"
#include "scenes/arena/game_online.h"
#include "scenes/arena/weapons.h"
#include "tests/game/players_in_room.h"

namespace arena::testing {
namespace {

using FiringRoom = PlayersInRoom;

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
