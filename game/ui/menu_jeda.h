#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena::game {

class UI_Control;

// The arena's pause: a panel with resume and back to the menu. Single-player play stops its
// game time while the panel is up; a room goes on around it, as it does for everyone else.
class MenuJeda : public Component {
public:
    Ref<SceneObject> Panel;
    Ref<UI_Control> Transisi;
    const char* SceneMenu = "MainMenu";

    void Btn_Jeda();
    void Btn_Lanjut();
    void Btn_KeMenu();

    bool Paused() const;

protected:
    void OnDisable() override;
};

}  // namespace arena::game
