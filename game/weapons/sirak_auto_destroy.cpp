#include "game/weapons/sirak_auto_destroy.h"

#include "game/common/room_path.h"
#include "platform/core/world.h"

namespace arena::game {

void SirakAutoDestroy::OnEnable() {
    StartRoutine(Auto());
}

Routine SirakAutoDestroy::Auto() {
    co_await Seconds(Timer);
    PeluruHancur();
}

void SirakAutoDestroy::PeluruHancur() {
    if (Object().IsDestroyPending()) return;
    // Another player's bullet goes when its owner's removal arrives.
    RoomPath::Destroy(GetWorld(), Object());
}

}  // namespace arena::game
