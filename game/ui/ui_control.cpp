/*
 * Holds the actions that buttons and animation events call. A scene change takes two steps: a
 * button method writes the target to the shared Scene_Name and plays the "end" state, and
 * WhereToMove later loads whatever that name holds. Because the name is shared, the latest choice
 * wins, whichever instance made it. The other methods pass a request on to the network,
 * advertisement, app or store system and skip that part when the system is absent.
 */
#include "game/ui/ui_control.h"

#include "game/arena/stored_profile.h"
#include "game/player/spawn_char.h"
#include "game/ui/kumpulan_suara.h"
#include "platform/ads/ads_client.h"
#include "platform/anim/animator.h"
#include "platform/app/app_services.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"
#include "platform/store/store_system.h"

namespace arena::game {

void UI_Control::OnEnable() {
    OnEnables.Invoke();
}

void UI_Control::OnDisable() {
    OnDisables.Invoke();
}

void UI_Control::MainkanEnd() {
    if (Animator* anim = GetComponent<Animator>()) anim->Play("end");
}

void UI_Control::Btn_Pindah(const std::string& WhereToMove) {
    // The overlay may be hidden until now, and its Animator sits on this same object, so it is
    // activated before "end" is played.
    Object().SetActive(true);
    KumpulanSuara::Panggil(suara::kKlik);
    // Set before the animation starts, since WhereToMove takes no argument and reads the target
    // from here.
    Scene_Name = WhereToMove;
    MainkanEnd();
}

void UI_Control::Btn_Pindah_SaveScene() {
    // Nothing remembered: loading "" would leave the overlay covering the screen for good.
    if (SaveScene.Get().empty()) {
        KumpulanSuara::Panggil(suara::kGagal);
        return;
    }
    Object().SetActive(true);
    KumpulanSuara::Panggil(suara::kKlik);
    Scene_Name = SaveScene.Get();
    MainkanEnd();
}

void UI_Control::Btn_Url(const std::string& site) {
    KumpulanSuara::Panggil(suara::kKlik);
    if (auto* app = GetWorld().GetSystem<app::AppServices>()) app->OpenUrl(site);
}

void UI_Control::Btn_Rate() {
    KumpulanSuara::Panggil(suara::kKlik);
    if (auto* app = GetWorld().GetSystem<app::AppServices>()) app->OpenUrl(URL);
}

void UI_Control::Btn_ExitGame() {
    KumpulanSuara::Panggil(suara::kKlik);
    auto* app = GetWorld().GetSystem<app::AppServices>();
    // Quits on Android only; on other platforms the button just clicks.
    if (app && app->GetPlatform() == app::Platform::Android) app->Quit();
}

void UI_Control::Btn_Restart() {
    // A restart is a move to the scene already loaded, through the same "end" state. Unlike
    // Btn_Pindah it does not activate the object first.
    Scene_Name = GetWorld().SceneName();
    MainkanEnd();
    KumpulanSuara::Panggil(suara::kKlik);
}

void UI_Control::WhereToMove() {
    GetWorld().LoadScene(Scene_Name.Get());
}

void UI_Control::SaveSceneName() {
    SaveScene = GetWorld().SceneName();
}

void UI_Control::Fungsi_Iklan() {
    if (auto* ads = GetWorld().GetSystem<ads::AdsClient>()) ads->ShowInterstitial();
}

void UI_Control::IklanGratisDuit(int Duit) {
    KumpulanSuara::Panggil(suara::kKlik);
    // Kept in a member because the advertisement's callback reports only whether it was completed;
    // GratisDuit reads the amount from here.
    SaveDuit = Duit;
    auto* ads = GetWorld().GetSystem<ads::AdsClient>();
    if (!ads) return;
    // A scene load that destroys this button loses the promise.
    ads->ShowRewardedTo(*this, &UI_Control::GratisDuit);
}

void UI_Control::GratisDuit(bool complete) {
    if (!complete) {
        KumpulanSuara::Panggil(suara::kGagal);
        return;
    }
    // Coins are added only for a completed advertisement; a broken-off one has already returned
    // with the failure sound.
    if (store::KeyValueStore* store = store::StoreSystem::Of(GetWorld()))
        profile::TambahKoin(*store, SaveDuit);
    KumpulanSuara::Panggil(suara::kSukses);
}

void UI_Control::KeluarGame() {
    if (auto* net = GetWorld().GetSystem<net::NetworkSystem>()) net->Disconnect();
}

// Sets two switches that must agree: the network's offline mode and the flag on SpawnChar. Both
// are the inverse of the argument, so SetOnlineSystem(false) makes both true. The flag is set even
// without a network system.
void UI_Control::SetOnlineSystem(bool online) {
    if (auto* net = GetWorld().GetSystem<net::NetworkSystem>()) net->SetOfflineMode(!online);
    SpawnChar::Offline = !online;
}

// The scale belongs to the world, not to this object, so it stays in force until something sets it
// again.
void UI_Control::SetTime(float data) {
    GetWorld().SetTimeScale(data);
}

void UI_Control::close() {
    Object().SetActive(false);
    KumpulanSuara::Panggil(suara::kKlik);
}

void UI_Control::CustomSuara(int id) {
    KumpulanSuara::Panggil(id);
}

void UI_Control::Destroyed() {
    GetWorld().Destroy(Object());
}

void UI_Control::CheckNewGame(bool) {}

}  // namespace arena::game
