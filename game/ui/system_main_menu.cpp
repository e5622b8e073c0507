/*
 * Runs the main menu from two sources: the store, read again on every frame for the labels, and
 * the game-services client, set up at creation and used when the player asks to sign in. Both the
 * first frame and a successful sign-in invoke OnLoginSuccess and then check whether the name panel
 * is needed.
 */
#include "game/ui/system_main_menu.h"

#include <string>

#include "game/arena/stored_profile.h"
#include "game/ui/kumpulan_suara.h"
#include "platform/app/app_services.h"
#include "platform/core/world.h"
#include "platform/services/game_services.h"
#include "platform/store/store_system.h"

namespace arena::game {

void SystemMainMenu::OnCreate() {
    auto* services = GetWorld().GetSystem<services::GameServices>();
    if (!services) return;
    // The configuration with saved games goes in before Activate.
    services->Initialize(services::GameServicesConfigBuilder().EnableSavedGames().Build());
    services->SetDebugLog(true);
    services->Activate();
}

void SystemMainMenu::OnFirstFrame() {
    if (auto* app = GetWorld().GetSystem<app::AppServices>())
        app->SetCursorLock(app::CursorLock::None);
    SetText();
    // Invoked without any sign-in, so its listeners must cope with running at start and again
    // after a real login.
    OnLoginSuccess.Invoke();
    BukaNamaBilaBelumAda();
}

void SystemMainMenu::OnFrame() {
    // Polling the store lets a balance or name changed elsewhere show up without a notification.
    SetText();
}

void SystemMainMenu::SetText() {
    store::KeyValueStore* store = store::StoreSystem::Of(GetWorld());
    if (!store) return;
    if (Text* t = TeksDuit.Get()) t->text = std::to_string(profile::Koin(*store));
    if (Text* t = TeksGem.Get()) t->text = std::to_string(profile::Gem(*store));
    if (Text* t = TeksNamaPlayer.Get()) t->text = profile::SavedNama(*store);
}

void SystemMainMenu::CheckLogin() {
    KumpulanSuara::Panggil(suara::kKlik);
    auto* services = GetWorld().GetSystem<services::GameServices>();
    // Someone already signed in hears the click, but no second sign-in starts and neither login
    // action runs.
    if (!services || services->IsSignedIn()) return;
    services->SignInTo(*this, &SystemMainMenu::LoginComplete);
}

void SystemMainMenu::LoginComplete(bool LoginSuccess) {
    if (!LoginSuccess) {
        OnLoginFailed.Invoke();
        return;
    }
    OnLoginSuccess.Invoke();
    BukaNamaBilaBelumAda();
}

void SystemMainMenu::BukaNamaBilaBelumAda() {
    store::KeyValueStore* store = store::StoreSystem::Of(GetWorld());
    // A missing store counts as no name, so the panel opens then too.
    if (store && profile::HasSavedNama(*store)) return;
    if (SceneObject* panel = Gui_Nama.Get()) panel->SetActive(true);
}

}  // namespace arena::game
