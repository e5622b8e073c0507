#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace arena::game {

// One gun's button: rounds loaded, rounds in reserve, and the reload bar.
class TombolSenjataInfo : public Component {
public:
    Ref<Text> TeksPeluru;
    Ref<Text> TeksMax;
    Ref<RectTransform> ImageReload;

    void SetTeks(int peluru, int jumlahpeluru);
};

}  // namespace arena::game
