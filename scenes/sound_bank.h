#pragma once

namespace arena {
class World;
}

namespace arena::scenes {

// The run's sound bank with the five indexed feedback sounds (click, defeat, success, failure,
// jump). Every scene that can open a run carries one; the first one made serves the run.
void BuildSoundBank(World& world);

}  // namespace arena::scenes
