#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

namespace arena::game {

// The tap arena's defeat screen: the final score and the best score, which it keeps in the
// stored profile each time it is shown.
class Ui_Kalah : public Component {
public:
    Ref<Text> Teks_Score;
    Ref<Text> Teks_BestScore;

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnEnable() override;
};

}  // namespace arena::game
