#pragma once

#include "platform/core/component.h"

namespace arena::game {

// Hides its object a few seconds after it is shown (pop-up notices).
class UI_AutoClose : public Component {
public:
    float Waktu = 3.0f;  // set to 3 again on every enabling

    float Counted() const { return SS; }

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    // Kept while something else hides the object, so a notice shown again closes on time.
    float SS = 0.0f;
};

}  // namespace arena::game
