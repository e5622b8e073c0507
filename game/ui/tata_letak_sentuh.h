#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/rect_transform.h"

namespace arena::game {

// Lays the touch controls out as the player set them in the menu's settings: their size,
// their opacity and, for the left hand, mirrored across the screen (the stick on the right,
// the action buttons on the left, the drag fields swapped). Read once when the arena starts.
class TataLetakSentuh : public Component {
public:
    std::vector<Ref<RectTransform>> Kontrol;

    void Terapkan(float ukuran, float kepekatan, bool kidal);

protected:
    void OnCreate() override;
};

}  // namespace arena::game
