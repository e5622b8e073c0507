#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

namespace arena::game {

// The settings panel of the menu: sound volume, the touch layout (size, opacity, a mirror for
// the left hand), aim assist, the frame-rate cap and battery mode. Every change is stored at
// once under the settings' own keys; the labels show what the store holds.
class Pengaturan : public Component {
public:
    Ref<Text> TeksVolume;
    Ref<Text> TeksUkuran;
    Ref<Text> TeksTransparan;
    Ref<Text> TeksKidal;
    Ref<Text> TeksBantuBidik;
    Ref<Text> TeksFps;
    Ref<Text> TeksHemat;

    // `arah` is +1 or -1: one step up or down.
    void UbahVolume(int arah);
    void UbahUkuran(int arah);
    void UbahTransparan(int arah);
    void GantiKidal();
    void GantiBantuBidik();
    void GantiFps();
    void GantiHemat();

    void Tampilkan();

protected:
    void OnEnable() override;
};

// Puts the stored volume on the sound output; the game's set-up and the panel both call it.
void TerapkanVolume(World& world);

}  // namespace arena::game
