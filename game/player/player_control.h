#pragma once

#include <string>
#include <vector>

#include "game/arena/gambar.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/camera.h"
#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/engine/network_identity.h"
#include "platform/sensors/range_sensor.h"
#include "platform/ui/text.h"
#include "platform/ui/touch_drag_field.h"
#include "platform/ui/virtual_joystick.h"

namespace arena {
class Animator;
class Rigidbody;
}  // namespace arena

namespace arena::game {

class GameSystemOnline;
class WeaponManager;

// One row of the pick-up table: what touching an object with this tag pays.
struct DataCollect {
    std::string NamaItem;  // the info pop-up's text
    std::string NamaTag;
    bool isHasParent = false;    // the picker removes the parent, not the touched object
    bool isHilangSemua = false;  // in a room the master client removes it for everyone
    bool IsMaster = false;
    int DataScore = 0;
    int DataCoin = 0;
    int DataGem = 0;
    int DataDarah = 0;
    int DataSenjata = 0;  // gun whose reserve gets DataPenambahanPeluru
    int DataPenambahanPeluru = 0;
    audio::ClipPtr CustomSuara;
    ActionList OnCollect;
};

// One row of the damage table: what touching an object with this tag costs.
struct DataTekenaDamage {
    std::string NamaTag;
    bool IsAutoDestroy = false;
    float Knock = 0.0f;
    int Damage = 0;
    audio::ClipPtr CustomSuara;
    ActionList OnHitted;
};

// The player's character in the online arena: joystick walking relative to the camera,
// facing, the orbiting camera and the aiming camera, jumps, pick-ups and damage, death and
// restart, and the actions the on-screen buttons reach. Only the copy the local player owns
// (every copy in single-player play) reads input; the others follow their owner's state sync.
class PlayerControl : public Component {
public:
    float P_DataSpeed = 7.0f;
    float P_Jump = 0.0f;
    int HP = 100;
    int MaxHP = 100;
    int IDSenjata = 1;
    bool BisaLoncat = true;
    bool IsPakeSenjata = false;
    bool IsKnock = false;
    bool IsPakeMotor = false;
    Ref<net::NetworkIdentity> view;
    Ref<RangeSensor> SensorAtk;
    Ref<Camera> SubCamera;
    Ref<SceneObject> TempatSpawn;
    Ref<Text3D> TeksNama;
    Ref<VirtualJoystick> JoystickKiri;
    Ref<TouchDragField> TouchField;
    Ref<TouchDragField> TouchField2;
    Ref<GameSystemOnline> GSO;
    Ref<WeaponManager> WM;
    Ref<audio::AudioSource> source;
    audio::ClipPtr SuaraMati;  // once, when the character dies
    Vector3 Akhir{0.0f, 0.0f, 6.0f};
    Vector3 CustomCameraPos{};
    Vector2 ClampMaxY{6.0f, 4.0f};
    Vector2 ClampMinY{1.0f, 1.0f};
    float CameraAngle = 0.0f;
    float CameraAngleY = 3.0f;
    Vector2 CameraSpeed{0.2f, 0.01f};
    std::vector<Gambar> ListGambarKarakter;
    std::vector<std::string> ListBisaLoncat;
    std::vector<DataCollect> ListCollectable;
    std::vector<DataTekenaDamage> ListTerkenaDamage;
    ActionList OnDead;
    bool Jalan = false;
    float time = 0.0f;
    bool TembakMouse = false;  // the shots under way are the mouse's, not a touch's

    // Movement and camera.
    void PlayerMovement();
    // The camera's place moved in towards the head when a wall or crate stands between them.
    Vector3 KeepOutOfWalls(Vector3 head, Vector3 place);
    // Where the aiming camera eases to in the gun stance, beside the main camera.
    Vector3 AimingOffset();
    void Btn_Loncat();
    void ControlKendaraan(bool Kiri);
    Vector3 Steer(bool kiri);
    void RotasiKeMusuh();
    SceneObject* CheckTarget();
    void MunculSuara(const audio::ClipPtr& clip);

    // Contacts, health and life.
    void TambahDarah(int darah);
    void KnockCustom(SceneObject* dir, float Knock);
    void CheckKnock();
    void RestartKarakter();

    // Actions.
    void Btn_Tembak();
    void ResetNembak();
    void SetPakeSenjata();
    void SetPakeSenjataPaksa(bool iya);
    void KeluarPeluru();
    void PC_Cntrol();

    // True in single-player play and on the copy the local player owns.
    bool IsLocal() const;
    // Seconds spent airborne toward the 10 s jump timer.
    float JumpTimer() const { return ssloncat; }
    Quaternion TargetRotation() const { return Rot; }

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void PickUpPass(SceneObject& touched);
    void DamagePass(SceneObject& touched);
    void Play(const audio::ClipPtr& clip);

    Ref<Rigidbody> rb;
    Ref<Animator> anim;
    float ssloncat = 0.0f;
    float cameraReach_ = 1.0f;  // the share of the orbit the camera may use, after walls
    Quaternion Rot{};
    Ref<SceneObject> GG;
};

}  // namespace arena::game
