// The name over a character reads from the front: the renderer draws a 3D text readable from
// the side its forward points away from, as a camera looks, so a label turned to the camera
// must carry its text turned half about.
#include <gtest/gtest.h>

#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "scenes/game_world.h"

namespace arena {
namespace {

TEST(NameLabelTest, TheNameOverTheCharacterFacesTheCameraTheWayTextIsRead) {
    World world;
    scenes::SetUpGameWorld(world, {.inMemoryStore = true});
    ASSERT_TRUE(world.LoadSceneNow("GameOnline"));
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60.0f);
    SceneObject* player = world.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* text = player->GetComponentInChildren<Text3D>(true);
    ASSERT_NE(text, nullptr);
    Camera* cam = Camera::Main(world);
    ASSERT_NE(cam, nullptr);
    const SceneObject& label = text->Object();
    const Vector3 away = label.Position() - cam->Object().Position();
    EXPECT_GT(Dot(label.Rotation() * Vector3::Forward(), away.Normalized()), 0.9f)
        << "mirrored: the text's front is turned from the camera";
}

}  // namespace
}  // namespace arena
