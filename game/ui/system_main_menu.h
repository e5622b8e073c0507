#pragma once

#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

namespace arena::game {

// The main menu's controller: sets up the game-services client, shows the stored balances and
// name every frame, offers sign-in and opens the name panel while no name is stored.
class SystemMainMenu : public Component {
public:
    Ref<SceneObject> Gui_Nama;
    Ref<Text> TeksDuit;
    Ref<Text> TeksGem;
    Ref<Text> TeksNamaPlayer;
    ActionList OnLoginSuccess;
    ActionList OnLoginFailed;

    void SetText();
    void CheckLogin();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void LoginComplete(bool LoginSuccess);
    void BukaNamaBilaBelumAda();
};

}  // namespace arena::game
