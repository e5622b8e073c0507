// Shadows and bobbing pick-ups on the real arena: a jumping character's shadow stays on the
// ground under it, smaller and fainter the higher it is; a pick-up's model bobs while its
// trigger stays put.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/player/player_control.h"
#include "game/ui/bayangan.h"
#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "scenes/game_world.h"

namespace arena::game {
namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(BayanganTest, AJumpingCharactersShadowStaysOnTheGroundUnderIt) {
    World world;
    scenes::SetUpGameWorld(world, {.inMemoryStore = true});
    ASSERT_TRUE(world.LoadSceneNow("GameOnline"));
    // One second of frames lets the character come to rest, so the values read below are those of
    // standing still.
    for (int i = 0; i < 60; ++i) world.Step(kDt);  // landed
    SceneObject* player = world.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* shadow = player->GetComponent<Bayangan>();
    ASSERT_NE(shadow, nullptr);
    SceneObject* disc = shadow->Disc.Get();
    ASSERT_NE(disc, nullptr);
    auto* mesh = disc->GetComponent<graphics::MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    // Height, opacity and size at rest are the baseline for everything measured during the jump.
    const float groundY = disc->Position().y;
    const float groundAlpha = mesh->material.color.a;
    const float groundSize = disc->LocalScale().x;
    EXPECT_NEAR(groundY, player->Position().y, 0.1f) << "standing: the shadow at its feet";
    // The shadow must be clearly visible at rest, or there would be little left to fade.
    EXPECT_GT(groundAlpha, 0.2f);

    {
        WorldScope scope(world);  // the jump sound goes through the run's sound bank
        player->GetComponent<PlayerControl>()->Btn_Loncat();
    }
    float highest = player->Position().y;
    float alphaAtTop = groundAlpha, sizeAtTop = groundSize;
    // Forty frames are about 0.67 s of the jump. In each one the disc must share the character's x
    // and z while its height stays at the floor.
    for (int i = 0; i < 40; ++i) {
        world.Step(kDt);
        EXPECT_NEAR(disc->Position().y, groundY, 0.02f) << "the shadow stays on the floor";
        EXPECT_NEAR(disc->Position().x, player->Position().x, 1e-3f);
        EXPECT_NEAR(disc->Position().z, player->Position().z, 1e-3f);
        // Opacity and size are taken in the same frame as a new highest point, so they belong to
        // the top of the jump whichever frame that is.
        if (player->Position().y > highest) {
            highest = player->Position().y;
            alphaAtTop = mesh->material.color.a;
            sizeAtTop = disc->LocalScale().x;
        }
    }
    // Checked first, because without a real rise the two comparisons below would only compare the
    // resting values with themselves.
    ASSERT_GT(highest, groundY + 0.5f) << "the character jumped";
    EXPECT_LT(alphaAtTop, groundAlpha);
    EXPECT_LT(sizeAtTop, groundSize);
}

TEST(BayanganTest, APickUpsModelBobsWhileItsTriggerStaysPut) {
    World world;
    scenes::SetUpGameWorld(world, {.inMemoryStore = true});
    ASSERT_TRUE(world.LoadSceneNow("GameOnline"));
    std::vector<Melayang*> bobbing;
    world.FindObjectsOfType(bobbing);
    ASSERT_FALSE(bobbing.empty()) << "single-player play lays out pick-ups";
    Melayang* m = bobbing.front();
    SceneObject* model = m->Model.Get();
    ASSERT_NE(model, nullptr);
    // The root carries the component and must not move, so it is compared exactly. The bobbing is
    // read from the model's local position instead.
    const Vector3 root = m->Object().Position();
    // Both limits start far outside the possible range, so the first frame replaces them.
    float low = 1e9f, high = -1e9f;
    // Two seconds of frames have to take in both the highest and the lowest point, or the measured
    // swing would come out too small.
    for (int i = 0; i < 120; ++i) {
        world.Step(kDt);
        low = std::min(low, model->LocalPosition().y);
        high = std::max(high, model->LocalPosition().y);
        ASSERT_EQ(m->Object().Position().x, root.x);
        ASSERT_EQ(m->Object().Position().y, root.y);
    }
    // The model moves by Tinggi to either side of its middle, so the full swing is twice that. The
    // tolerance covers frames that fall just beside a turning point.
    EXPECT_NEAR(high - low, 2 * m->Tinggi, 0.03f);
    auto* shadow = m->Object().GetComponent<Bayangan>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_LT(shadow->Disc.Get()->Position().y, low) << "its shadow lies below it";
}

}  // namespace
}  // namespace arena::game
