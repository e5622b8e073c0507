// The arena as the headless runner plays it: the real scene, an input script, a snapshot.
#include <fstream>
#include <sstream>

#include "apps/headless/script_text.h"
#include "apps/headless/snapshot.h"
#include "platform/input/input_system.h"
#include "scenes/arena/character.h"
#include "scenes/arena/game_online.h"
#include "scenes/game_world.h"
#include "tests/game/player/player_fixture.h"

namespace arena::testing {
namespace {

TEST(ArenaHeadless, ScriptedWalkFireAndSwingRunThroughTheRealScene) {
    std::ifstream in(ARENA_WALK_SCRIPT);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    InputScript script;
    std::string error;
    ASSERT_TRUE(headless::CompileScript(text.str(), script, &error)) << error;

    World world(1);
    scenes::SetUpGameWorld(world, {.inMemoryStore = true});
    ASSERT_TRUE(world.LoadSceneNow(scenes::kGameOnlineScene));
    auto* input = world.GetSystem<InputSystem>();
    Vector3 start;
    float loadedAtStart = 0.0f;
    // The feed for frame f is pushed before the step, so that step already acts on it. The loop
    // covers 320 frames at 1/60 s, about 5.3 s of play.
    for (int f = 1; f <= 320; ++f) {
        InputFeed feed;
        script.Fill(world, f, feed);
        if (!feed.Empty()) input->Push(feed);
        world.Step(kDt);
        // The baseline is read after five steps rather than at load. Both lookups are dereferenced
        // unchecked, so the character and its weapons must exist by this frame.
        if (f == 5) {
            start = world.FindObjectOfType<game::PlayerControl>()->Object().Position();
            loadedAtStart = world.FindObjectOfType<game::WeaponManager>()->Tembakan[1].Peluru.x;
        }
    }
    auto* pc = world.FindObjectOfType<game::PlayerControl>();
    ASSERT_NE(pc, nullptr);
    EXPECT_GT(Distance(pc->Object().Position(), start), 5.0f) << "the stick walked it";
    // Peluru.x is the number of rounds loaded. A drop of more than 5 takes at least six shots, so
    // a single stray shot would not pass.
    EXPECT_LT(world.FindObjectOfType<game::WeaponManager>()->Tembakan[1].Peluru.x,
              loadedAtStart - 5.0f)
        << "the held fire button shot the rifle";
    EXPECT_FALSE(pc->IsPakeSenjata) << "the melee button put the rifle away";
    EXPECT_FALSE(world.GetLog().HasFragment("no template named"));

    std::size_t logFrom = 0;
    const std::string json =
        headless::Snapshot(world, {.selectors = {"tag:Player"}, .log = false}, logFrom);
    // These are matches on raw JSON text, so they also pin its form: no spaces after the colons,
    // and HP as the first field written for PlayerControl.
    EXPECT_NE(json.find("\"name\":\"KarakterOnline\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"PlayerControl\":{\"HP\":"), std::string::npos) << json;
}

}  // namespace
}  // namespace arena::testing
