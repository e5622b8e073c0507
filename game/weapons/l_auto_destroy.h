#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/physics/collider.h"

namespace arena::game {

// A short-lived plain object: gone `CustomTime` seconds after its first frame; its first
// collision takes it out of the physics simulation, where it rests until then.
class L_AutoDestroy : public Component {
public:
    float CustomTime = 0.5f;

protected:
    void OnFirstFrame() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    Ref<Rigidbody> rb;
};

}  // namespace arena::game
