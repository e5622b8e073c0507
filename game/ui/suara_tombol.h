#pragma once

#include "platform/core/component.h"

namespace arena::game {

// Makes every press of the button on its object heard: the sound bank's click, when the button
// acts (on the press for a button bound to its press, such as jump, else on the click). A press
// whose own handler already sounds through the bank in that frame is not clicked again.
class SuaraTombol : public Component {
public:
    // False for a button whose press has a sound of its own that comes later (the fire button:
    // the shot or the swing).
    bool Bunyi = true;

protected:
    void OnCreate() override;
};

}  // namespace arena::game
