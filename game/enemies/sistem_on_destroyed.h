#pragma once

#include <string>

#include "platform/core/component.h"

namespace arena::game {

// Makes an object from the template Spawner at this object's place whenever this component is
// disabled (its object deactivated or destroyed). In a room one copy makes it for everybody:
// the copy of the object's owner (the master client's for an object without one). Nothing is
// made while the scene is being closed.
class SistemOnDestroyed : public Component {
public:
    std::string Spawner;  // template, by name

protected:
    void OnDisable() override;
};

}  // namespace arena::game
