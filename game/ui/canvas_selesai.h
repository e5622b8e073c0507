#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/world_local.h"
#include "platform/ui/text.h"

namespace arena::game {

class UI_Control;

// The reward screen of the online arena, shown by the character's death: the game's score
// and the best one, a coin reward counted up on screen, paid once or doubled after a rewarded
// advertisement; then a scene reload or the character back in the running game.
class CanvasSelesai : public Component {
public:
    static inline WorldLocal<Ref<CanvasSelesai>> instance;

    Ref<Text> Teks_Score;
    Ref<Text> Teks_Highscore;
    Ref<Text> Teks_Koin_Bonus;
    Ref<Text> Teks_Koin_Double;
    float KoinSementar = 0.0f;
    float DapatKoin = 0.0f;
    Ref<UI_Control> Transisi;

    // Pays the reward (doubled when asked) once per showing; a second press pays nothing.
    void Claim(bool dobel);
    void Iklan(bool dobel);
    void BerhasilDouble(bool Bener);
    void Restart();

    bool Paid() const { return dibayar_; }
    void WriteFields(FieldWriter& out) const override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    bool dibayar_ = false;
};

// The reward of a game: 10 coins for every full 100 points.
float HitungKoin(int score);
// A counted value as the screen shows it: rounded, at least two digits ("00", "07", "100").
std::string FormatKoin(float value);

}  // namespace arena::game
