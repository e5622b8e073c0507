/*
 * Plays sounds through one bank that survives scene loads, reached by static calls. Button presses
 * and indexed sounds each record their frame number, and OnAfterFrame compares the two to decide
 * whether a click is still owed.
 */
#include "game/ui/kumpulan_suara.h"

#include "platform/ads/ads_client.h"
#include "platform/core/world.h"

namespace arena::game {

void KumpulanSuara::OnCreate() {
    Ref<KumpulanSuara>& current = instance.Get();
    if (current) {
        GetWorld().Destroy(Object());
        return;
    }
    current = Ref<KumpulanSuara>(this);
    Object().KeepAcrossLoads();
    if (auto* ads = GetWorld().GetSystem<ads::AdsClient>()) ads->Initialize();
}

void KumpulanSuara::PanggilSuara(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= clips.size()) return;
    // Only indexed sounds are recorded: a clip given straight to PlaySuara does not suppress the
    // click.
    bunyiFrame_ = GetWorld().GetTime().frameCount;
    PlaySuara(clips[static_cast<std::size_t>(id)]);
}

void KumpulanSuara::PlaySuara(const audio::ClipPtr& clip) {
    if (auto* s = source.Get()) s->PlayOneShot(clip);
}

void KumpulanSuara::Panggil(int id) {
    if (KumpulanSuara* bank = instance.Get().Get()) bank->PanggilSuara(id);
}

void KumpulanSuara::Play(const audio::ClipPtr& clip) {
    if (KumpulanSuara* bank = instance.Get().Get()) bank->PlaySuara(clip);
}

void KumpulanSuara::KlikTombol() {
    if (KumpulanSuara* bank = instance.Get().Get())
        bank->klikFrame_ = bank->GetWorld().GetTime().frameCount;
}

void KumpulanSuara::OnAfterFrame() {
    const std::int64_t now = GetWorld().GetTime().frameCount;
    // Decided after the frame, so it does not matter whether the press or the handler's sound came
    // first.
    if (klikFrame_ == now && bunyiFrame_ != now) PanggilSuara(suara::kKlik);
}

}  // namespace arena::game
