/*
 * Turns an enemy's health into the width of a bar and hides the bar on a timer. Each SetDarah call
 * activates the object and starts a short tween to the new width. OnFrame adds up frame time and,
 * at five seconds, sends the closing as a room message, which outside a room simply calls CloseUI
 * here. A hit leaves the running count as it is.
 */
#include "game/enemies/en_darah_musuh.h"

#include "game/tap_arena/designer_lists.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_size_tween.h"

namespace arena::game {
namespace {

constexpr float kLebarPenuh = 1000.0f;
constexpr float kTinggi = 71.6f;
constexpr float kLamaTween = 0.2f;
constexpr float kLamaTampil = 5.0f;

}  // namespace

void En_DarahMusuh::OnCreate() {
    if (!view)
        view = Ref<net::NetworkIdentity>(Object().GetComponentInParent<net::NetworkIdentity>());
    // In place before a late joiner's buffered closing arrives.
    closeUI_.Declare(*this, [this] { CloseUI(); });
}

void En_DarahMusuh::OnFirstFrame() {
    Text* label = TeksNamaMusuh.Get();
    // With no names to pick from, the label keeps the text it already has.
    if (!label || KumpulanNamaMusuh.empty()) return;
    label->text = KumpulanNamaMusuh[static_cast<std::size_t>(
        designer::Pick(GetWorld(), KumpulanNamaMusuh.size()))];
}

void En_DarahMusuh::SetDarah(int darah, int maxdarah) {
    Object().SetActive(true);
    SetBar(darah, maxdarah);
}

void En_DarahMusuh::SetBar(int darah, int maxdarah) {
    Object().SetActive(true);
    RectTransform* fill = Darah.Get();
    if (!fill || maxdarah == 0) return;
    // Health becomes a float before the multiplication, so large values cannot overflow an int. 30
    // of 120 gives 30 * 1000 / 120 = 250.
    const float lebar = static_cast<float>(darah) * kLebarPenuh / static_cast<float>(maxdarah);
    if (auto* tweens = GetWorld().GetSystem<tween::TweenSystem>())
        TweenRectSize(*tweens, *fill, {lebar, kTinggi}, kLamaTween);
}

void En_DarahMusuh::OnFrame() {
    ss += GetWorld().DeltaTime();
    if (ss < kLamaTampil) return;
    closeUI_.Send();
    // Send has already run this copy's handler, so the bar is hidden before the count restarts.
    ss = 0.0f;
}

void En_DarahMusuh::CloseUI() {
    Object().SetActive(false);
}

void En_DarahMusuh::WriteFields(FieldWriter& out) const {
    out.Field("ss", ss);
    if (const RectTransform* r = Darah.Get()) {
        out.Field("LebarDarah", r->Size().x);
    }
    if (const Text* t = TeksNamaMusuh.Get()) out.Field("Nama", t->text);
}

}  // namespace arena::game
