// Every press of a button is heard once: the game's own click where the press says nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/input/input_script.h"
#include "platform/ui/rect_transform.h"
#include "scenes/arena/game_online.h"
#include "scenes/menu/main_menu.h"
#include "tests/game/ui/menu_fixture.h"

namespace arena::game::testing {
namespace {

struct ButtonSoundTest : MenuFixture {
    InputScript script;

    void Open(const char* scene) {
        profile::SetSavedNama(Store(), "Ana");  // no first-run name panel over the menu
        script.Attach(world);
        ASSERT_TRUE(world.LoadSceneNow(scene));
        world.RunFrames(30, kDt);
    }
    // The sounds a real touch on the button's middle makes, in the frames of the press and the
    // release and a few after.
    std::vector<std::string> Tap(const char* button) {
        SceneObject* b = world.Find(button);
        EXPECT_NE(b, nullptr) << button;
        if (!b) return {};
        world.GetSystem<audio::AudioSystem>()->GetMixer().ClearRecord();
        const std::int64_t now = world.GetTime().frameCount;
        script.TapAt(now + 1, b->GetComponent<RectTransform>()->ScreenRect().Center());
        world.RunFrames(4, kDt);
        return Sounds();
    }
    static int Clicks(const std::vector<std::string>& s) {
        return static_cast<int>(std::count(s.begin(), s.end(), "click"));
    }
};

TEST_F(ButtonSoundTest, TheArenaButtonsClickOnceAndAPressWithItsOwnSoundDoesNot) {
    Open(scenes::kGameOnlineScene);
    const struct {
        const char* button;
        int clicks;
        const char* also;  // another sound the press makes, or none
    } cases[] = {
        {"Btn_Senjata0", 1, nullptr},       // the weapon bar: the pistol
        {"Btn_Senjata1", 1, nullptr},       // the rifle
        {"Btn_Melee", 1, nullptr},          // the sword
        {"Btn_Pakai_Senjata", 1, nullptr},  // the stance toggle
        {"Btn_Loncat", 0, "jump"},          // the jump is its sound
        {"Btn_Tembak", 0, nullptr},         // the swing or the shot is its sound
        {"Btn_Jeda", 1, nullptr},           // pause: its own click, not a second one
        {"Btn_Lanjut", 1, nullptr},         // and back
    };
    for (const auto& c : cases) {
        const std::vector<std::string> s = Tap(c.button);
        EXPECT_EQ(Clicks(s), c.clicks) << c.button;
        if (c.also) {
            EXPECT_NE(std::find(s.begin(), s.end(), c.also), s.end()) << c.button;
        }
        world.RunFrames(60, kDt);  // the jump lands, the swing ends
    }
}

TEST_F(ButtonSoundTest, AMenuButtonThatClicksByItselfIsNotClickedTwice) {
    Open(scenes::kMainMenuScene);
    EXPECT_EQ(Clicks(Tap("Btn_Rate")), 1);
}

}  // namespace
}  // namespace arena::game::testing
