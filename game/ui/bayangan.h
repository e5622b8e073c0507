#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace arena::game {

// A soft round shadow on whatever is below the object, so a player can tell where a jumping
// character will land and whether a character stands on a pick-up. `Disc` (a flat dark disc,
// a child in scene data) is put on the ground under the object each frame, lying flat; it
// shrinks and fades with the height and hides when no ground is within `Jarak`. The ground is
// looked for again only when the object has moved.
class Bayangan : public Component {
public:
    Ref<SceneObject> Disc;
    float Jarak = 12.0f;  // how far below the ground may be
    float Gelap = 0.45f;  // the disc's opacity on the ground
    // The disc's colour; set every frame, so a skin given to the whole object leaves it be.
    Color Warna{0.02f, 0.03f, 0.05f, 1.0f};

protected:
    void OnFirstFrame() override;
    void OnAfterFrame() override;

private:
    Vector3 lastFrom_;
    bool known_ = false;
    bool ground_ = false;
    Vector3 groundPoint_;
    Vector3 discSize_;
};

// Bobs `Model` (a child in scene data) up and down about where it was placed, so a pick-up
// reads from afar. Only the model moves: the pick-up's trigger stays where it is.
class Melayang : public Component {
public:
    Ref<SceneObject> Model;
    float Tinggi = 0.12f;  // metres above and below its place
    float Lama = 1.6f;     // seconds for one whole bob

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    float baseY_ = 0.0f;
    float t_ = 0.0f;
};

}  // namespace arena::game
