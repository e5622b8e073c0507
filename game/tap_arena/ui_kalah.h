#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

namespace arena::game {

// The tap arena's defeat screen: the final score and the best score, which it keeps in the
// stored profile each time it is shown. A kill still paying when the game ends (its enemy was
// dying) lands while the screen is up: the screen follows it, so it always shows the game's
// final score and the best score keeps it.
class Ui_Kalah : public Component {
public:
    Ref<Text> Teks_Score;
    Ref<Text> Teks_BestScore;

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    void Tampilkan(float score);

    float ditampilkan_ = 0.0f;  // the score shown
};

}  // namespace arena::game
