#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/math/vector.h"

namespace arena::game {

// Makes a panel's buttons pop in (scale from zero) or drop in (slide from above) one after
// another each time the panel is enabled, or pops the panel itself in.
class AnimasiUI : public Component {
public:
    bool AutoClose = false;  // one-shot: prepare the buttons, then hide the panel
    bool AnimasiPosisi = false;
    bool CustomSuara = false;
    bool AutoAmbilChild = false;
    bool ObjDisableMode = false;
    bool TungguDulu = false;
    bool AdaSuara = false;  // read by nothing
    bool DiriSendiri = false;
    int PilihanEase = 0;
    float WaktuTunggu = 0.0f;
    float WaktuLamaAnimasi = 0.0f;
    float WaktuAnimasi = 0.0f;
    int IDSuara = 0;  // read by nothing
    audio::ClipPtr SuaraCustom;
    std::vector<Ref<SceneObject>> Obj_TombolNya;

    // Plays the click, then opens the web address.
    void btn_url(const std::string& URL);

    Vector3 SavedSize() const { return SaveSize; }

protected:
    void OnEnable() override;

private:
    Vector3 StartPosition() const;
    void KeAwal(SceneObject& tombol, Vector3 awal) const;
    Routine AnimasiTombol();
    Routine AnimasiSendiri();

    Vector3 SaveSize{0.0f, 0.0f, 0.0f};
};

}  // namespace arena::game
