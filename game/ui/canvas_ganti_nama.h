#pragma once

#include <array>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/world_local.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace arena::game {

// The name panel of the main menu: the first name is free, a rename costs a rewarded
// advertisement watched to the end.
class CanvasGantiNama : public Component {
public:
    static inline WorldLocal<Ref<CanvasGantiNama>> instance;
    static constexpr const char* kBelumAda = "Nama Belum Ada";

    Ref<Text> TeksNama;
    Ref<InputField> InputNama;
    // 0: the free first naming's button; 1: the rename's (after an advertisement).
    std::array<Ref<SceneObject>, 2> Tombol;

    void ClearText();
    void btn_GantiNama();
    void GantiNamaBayar();
    void GantiNama(bool success);

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    bool Valid();
    void Simpan();
};

// Empty, or white space only.
bool NamaKosong(const std::string& name);

}  // namespace arena::game
