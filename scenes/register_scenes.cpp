#include "scenes/register_scenes.h"

namespace arena::scenes {

void RegisterScenes(World& /*world*/) {}

}  // namespace arena::scenes
