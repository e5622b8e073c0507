#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/vector.h"

namespace arena::game {

// What a round shows, in every player's game alike: a flash at the muzzle, a thin bright streak
// running along its line at its speed, and a mark where the line meets a fixed surface (a crate,
// a wall, the floor), left when the round gets there. All of it comes from the pose the round
// was created with, which every copy receives, and the arena's fixed geometry, so it needs no
// message of its own. A round taken out on the way (by the enemy it hit) leaves no mark.
class JejakPeluru : public Component {
public:
    Ref<SceneObject> Kilat;    // the muzzle flash: a child, shown at the muzzle a moment
    float LamaKilat = 0.05f;   // seconds the flash shows
    std::string Bekas;         // impact mark template (a BekasPeluru)
    Ref<SceneObject> Garis;    // the streak: a child whose mesh is one unit long along local z
    float Kecepatan = 100.0f;  // metres a second: the shot's impulse over the round's mass
    float Panjang = 3.0f;      // the streak's length in flight
    float Jangkauan = 120.0f;  // how far along the line a landing is looked for

    // Where the line meets a fixed surface, if it does within `Jangkauan`.
    bool AdaTitikJatuh() const { return jatuh_; }
    Vector3 TitikJatuh() const { return titik_; }
    Vector3 NormalJatuh() const { return normal_; }
    bool SudahBerbekas() const { return berbekas_; }

protected:
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnAfterFrame() override;

private:
    void CariTitikJatuh();
    void IkutiPenembak();

    Vector3 asal_;
    Vector3 arah_{0.0f, 0.0f, 1.0f};
    float umur_ = 0.0f;
    float jarak_ = 0.0f;  // along the line to the landing, or the reach
    bool jatuh_ = false;
    bool berbekas_ = false;
    Vector3 titik_;
    Vector3 normal_;
    // Where the flash and the streak are drawn from: the muzzle as this game shows it. On another
    // player's copy the shooter is shown a moment late, so its gun is not quite where the round
    // was made; the streak then runs from the gun shown to the landing.
    Ref<SceneObject> moncong_;
    Vector3 asalGaris_;
    Vector3 arahGaris_{0.0f, 0.0f, 1.0f};
    float jarakGaris_ = 0.0f;
};

}  // namespace arena::game
