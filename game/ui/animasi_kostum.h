#pragma once

#include "platform/core/component.h"
#include "platform/math/vector.h"
#include "platform/tween/tween.h"

namespace arena::game {

// An endless tween of one property of its object: idle wobbles, pulses and spins.
class AnimasiKostum : public Component {
public:
    enum class Data : int {
        ScaleX = 0,
        ScaleY = 1,
        ScaleXY = 2,
        ScaleXZ = 3,
        ScaleYZ = 4,
        ScaleXYZ = 5,
        PosY = 6,
        PosX = 7,
        RotZ = 8,
    };

    bool RandomValue = false;
    bool RandomTime = false;  // read by nothing
    float Lama_Animasi = 1.0f;
    float Animasi_Value = 0.0f;
    int PilihanEase = 0;
    int PilihanLoop = 0;  // 0 restart, 1 yoyo, 2 incremental
    Data PilihanAnimasi = Data::ScaleXYZ;
    bool ResetPos = false;

    // The endless tween this component runs (for tests and the snapshot).
    tween::TweenId Tween() const { return tween_; }

protected:
    void OnEnable() override;

private:
    tween::TweenId tween_{};
    bool running_ = false;
    // Where the running tween started from, put back before a new one starts.
    Vector3 scaleAwal_, posisiAwal_;
    Quaternion rotasiAwal_;
};

}  // namespace arena::game
