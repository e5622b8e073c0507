#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena::game {

class En_Control_Online;

// An enemy's attack: when its attack sensor finds a player, the driving copy turns to it and
// starts the animator's attack (trigger "Serang"); the attack's animation events open and
// close the hit volume that the player's damage table matches. Every copy plays the events,
// so each player is hurt by the blow their own game shows.
class PemicuSerangan : public Component {
public:
    Ref<En_Control_Online> Musuh;
    Ref<SceneObject> AreaSerangan;  // the hit volume, inactive between blows
    float JedaSerang = 1.2f;        // seconds between attacks

    // Bound to the attack's animation events: 1 opens the hit volume, 0 closes it.
    void Pukul(bool buka);

protected:
    void OnFrame() override;

private:
    float jeda_ = 0.0f;
};

}  // namespace arena::game
