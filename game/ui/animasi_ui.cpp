/*
 * Puts buttons, or the panel itself, into a start state on enabling and lets a routine tween them
 * into place. In list mode OnEnable shrinks or lifts each button, then AnimasiTombol starts their
 * tweens one by one, WaktuAnimasi seconds apart. With DiriSendiri the panel grows back to the size
 * remembered in SaveSize. Buttons end at scale one or at their local origin, whatever their scene
 * values were.
 */
#include "game/ui/animasi_ui.h"

#include <algorithm>

#include "game/ui/kumpulan_suara.h"
#include "platform/app/app_services.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace arena::game {

Vector3 AnimasiUI::StartPosition() const {
    const SceneObject& o = Object();
    return {o.LocalRotation().x, o.LocalPosition().y + 700.0f, 0.0f};
}

void AnimasiUI::KeAwal(SceneObject& tombol, Vector3 awal) const {
    if (AnimasiPosisi)
        tombol.SetLocalPosition(awal);
    else
        tombol.SetLocalScale({0.0f, 0.0f, 0.0f});
}

void AnimasiUI::OnEnable() {
    // A cascade left from an earlier enabling would otherwise run beside the new one over the same
    // buttons.
    StopAllRoutines();
    if (AutoAmbilChild) {
        // Each enabling used to append the children again, so the list and the cascade grew
        // with every showing: a child already listed is not added twice.
        for (SceneObject* child : Object().Children()) {
            const bool listed =
                std::any_of(Obj_TombolNya.begin(), Obj_TombolNya.end(),
                            [child](const Ref<SceneObject>& r) { return r.Get() == child; });
            if (!listed) Obj_TombolNya.emplace_back(child);
        }
    }
    // Must come before KeAwal, which may set the panel's scale to zero. It is taken once, so a
    // later enabling in mid-tween does not record a half-grown size.
    if (SaveSize == Vector3{0.0f, 0.0f, 0.0f}) SaveSize = Object().LocalScale();
    const Vector3 awal = StartPosition();
    if (DiriSendiri) {
        KeAwal(Object(), awal);
        StartRoutine(AnimasiSendiri());
    } else {
        if (!AutoClose) StartRoutine(AnimasiTombol());
        for (const Ref<SceneObject>& r : Obj_TombolNya) {
            SceneObject* tombol = r.Get();
            if (!tombol) continue;
            KeAwal(*tombol, awal);
            // Hidden until its turn, when AnimasiTombol activates it again.
            if (ObjDisableMode) tombol->SetActive(false);
        }
    }
    if (AutoClose) {
        // Cleared before hiding, so the next enabling plays the animation. StopAllRoutines then
        // also drops a DiriSendiri routine started above.
        AutoClose = false;
        Object().SetActive(false);
        StopAllRoutines();
    }
}

Routine AnimasiUI::AnimasiTombol() {
    const Vector3 awal = StartPosition();
    for (const Ref<SceneObject>& r : Obj_TombolNya)
        if (SceneObject* tombol = r.Get()) KeAwal(*tombol, awal);
    if (TungguDulu) co_await Seconds(WaktuTunggu);
    co_await Seconds(0);
    auto* tweens = GetWorld().GetSystem<tween::TweenSystem>();
    // The list is read afresh each turn: it may grow while the cascade runs.
    for (std::size_t i = 0; i < Obj_TombolNya.size(); ++i) {
        // An entry whose object is gone still plays its sound and takes its pause.
        if (CustomSuara) KumpulanSuara::Play(SuaraCustom);
        SceneObject* tombol = Obj_TombolNya[i].Get();
        if (tombol) {
            if (ObjDisableMode) tombol->SetActive(true);
            if (tweens) {
                tween::TweenHandle h =
                    AnimasiPosisi
                        ? tweens->LocalMoveTo(*tombol, {0.0f, 0.0f, 0.0f}, WaktuLamaAnimasi)
                        : tweens->ScaleTo(*tombol, {1.0f, 1.0f, 1.0f}, WaktuLamaAnimasi);
                h.SetEase(PilihanEase).SetSnapping(false);
            }
        }
        // This waits for the gap, not for the tween: with 0.1 here and a WaktuLamaAnimasi of 0.3,
        // about three buttons move at once.
        co_await Seconds(WaktuAnimasi);
    }
}

void AnimasiUI::btn_url(const std::string& URL) {
    KumpulanSuara::Panggil(suara::kKlik);
    if (auto* app = GetWorld().GetSystem<app::AppServices>()) app->OpenUrl(URL);
}

Routine AnimasiUI::AnimasiSendiri() {
    if (TungguDulu) co_await Seconds(WaktuTunggu);
    if (auto* tweens = GetWorld().GetSystem<tween::TweenSystem>())
        tweens->ScaleTo(Object(), SaveSize, WaktuLamaAnimasi).SetEase(PilihanEase);
}

}  // namespace arena::game
