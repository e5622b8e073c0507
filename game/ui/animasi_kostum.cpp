#include "game/ui/animasi_kostum.h"

#include "platform/core/world.h"

namespace arena::game {

void AnimasiKostum::OnEnable() {
    World& world = GetWorld();
    auto* tweens = world.GetSystem<tween::TweenSystem>();
    if (!tweens) return;
    SceneObject& o = Object();
    // Each enabling used to start one more endless tween on the same property, so a panel
    // shown ten times wobbled ten times over: the running one is replaced, and the property
    // goes back to where it began so the new loop does not drift from the old one's midpoint.
    if (running_ && tweens->IsRunning(tween_)) {
        tweens->Kill(tween_);
        o.SetLocalScale(scaleAwal_);
        o.SetPosition(posisiAwal_);
        o.SetRotation(rotasiAwal_);
    }
    running_ = false;
    if (RandomValue) {
        const float l = Lama_Animasi;
        Lama_Animasi = world.GetRandom().Range(l - l / 3.0f, l + l / 3.0f);
    }
    scaleAwal_ = o.LocalScale();
    posisiAwal_ = o.Position();
    rotasiAwal_ = o.Rotation();
    const Vector3 s = scaleAwal_;
    const Vector3 p = posisiAwal_;
    const Vector3 e = o.EulerAngles();
    const float v = Animasi_Value;
    const float d = Lama_Animasi;
    tween::TweenHandle h{nullptr, {}};
    switch (PilihanAnimasi) {
        case Data::ScaleX:
            h = tweens->ScaleTo(o, {s.x + v, s.y, s.z}, d);
            break;
        case Data::ScaleY:
            h = tweens->ScaleTo(o, {s.x, s.y + v, s.z}, d);
            break;
        case Data::ScaleXY:
            h = tweens->ScaleTo(o, {s.x + v, s.y + v, s.z}, d);
            break;
        // ScaleXZ grows every axis, exactly as ScaleXYZ: scene data relies on the look.
        case Data::ScaleXZ:
        case Data::ScaleXYZ:
            h = tweens->ScaleTo(o, {s.x + v, s.y + v, s.z + v}, d);
            break;
        case Data::ScaleYZ:
            h = tweens->ScaleTo(o, {s.x, s.y + v, s.z + v}, d);
            break;
        case Data::PosY:
            h = tweens->MoveAxisTo(o, 1, p.y + v, d).SetSnapping(false);
            break;
        case Data::PosX:
            h = tweens->MoveAxisTo(o, 0, p.x + v, d).SetSnapping(false);
            break;
        case Data::RotZ:
            h = tweens->RotateTo(o, {e.x, e.y, e.z + v}, d);
            break;
        default:
            return;
    }
    h.SetEase(PilihanEase).SetLoops(-1, static_cast<tween::LoopType>(PilihanLoop));
    tween_ = h.Id();
    running_ = true;
    if (ResetPos) o.SetLocalPosition({0.0f, 0.0f, 0.0f});
}

}  // namespace arena::game
