#pragma once

#include <string>

#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/world_local.h"

namespace arena::game {

// The general button holder: scene changes behind a transition overlay, restart and return to
// a remembered scene, web addresses, quitting, advertisements (free coins for a rewarded one),
// the online switch, the time scale and sounds of the bank. On a transition overlay its
// object carries an Animator with a covering state "end" whose last event calls WhereToMove.
class UI_Control : public Component {
public:
    // The scene WhereToMove loads and a remembered scene; shared and kept across loads.
    static inline WorldLocal<std::string> Scene_Name;
    static inline WorldLocal<std::string> SaveScene;

    ActionList OnEnables;
    ActionList OnDisables;

    void Btn_Pindah(const std::string& WhereToMove);
    // With no remembered scene it stays where it is and plays the failure sound.
    void Btn_Pindah_SaveScene();
    void Btn_Restart();
    void WhereToMove();
    void SaveSceneName();
    void Btn_Url(const std::string& site);
    void Btn_Rate();
    void Btn_ExitGame();
    void Fungsi_Iklan();
    void IklanGratisDuit(int Duit);
    void KeluarGame();
    void SetOnlineSystem(bool online);
    void SetTime(float data);
    void close();
    void CustomSuara(int id);
    void Destroyed();
    void CheckNewGame(bool data);

    int SavedDuit() const { return SaveDuit; }
    const std::string& Url() const { return URL; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void GratisDuit(bool complete);
    void MainkanEnd();

    std::string URL = "https://play.google.com/store/apps/details?id=dev.arena.game";
    int SaveDuit = 0;
};

}  // namespace arena::game
