#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/common/room_path.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/math/vector.h"
#include "platform/net/engine/network_identity.h"
#include "platform/sensors/range_sensor.h"

namespace arena {
class Animator;
class ClipPlayer;
class NavAgent;
class Rigidbody;
namespace audio {
class AudioSource;
}
}  // namespace arena

namespace arena::game {

class En_DarahMusuh;

// One row of an enemy's damage list: what touching an object with this tag does to it.
struct DataDMG {
    std::string NamaTag;
    bool IsPeluru = false;   // the toucher is a bullet, removed after the hit
    bool IsCollide = false;  // false: trigger contacts; true: collision contacts
    int Damage = 0;
    float CustomKnock = 0.0f;  // velocity change against the enemy's own facing
    Ref<audio::AudioSource> CustomSuara;
};

// What an area spawner offers the enemies it made: a word when one of them is removed.
class SpawnCheckerTarget {
public:
    virtual void CheckNull() = 0;

protected:
    ~SpawnCheckerTarget() = default;
};

// An enemy of the online arena: chases the nearest detected player, turns contacts with
// harmful objects into hits through its damage list, loses health on every player's copy
// through room messages, and dies on the copy that drives it (single-player, or its owner's).
class En_Control_Online : public Component {
public:
    enum class Data { None = 0, Penyerang = 1 };

    Ref<NavAgent> MusuhNav;
    Data TipeMusuh = Data::None;
    Ref<SceneObject> Karakter;
    Ref<Animator> Anim3D;
    Ref<ClipPlayer> Anim;
    bool IsDead = false;
    bool IsCustomAnimasi = false;
    int HP = 1;
    Ref<En_DarahMusuh> Ui_Darah;
    Ref<net::NetworkIdentity> view;
    // The area spawner that made this enemy (a component that is a SpawnCheckerTarget).
    Ref<Component> SpawnChecker;
    int Score = 100;
    Ref<RangeSensor> SensorCari;
    Ref<RangeSensor> SensorATK;
    std::vector<std::string> BarangDrop;  // drop templates, by name
    std::string PartikelMati;             // removal effect template
    audio::ClipPtr S_OnBunyiMati;
    std::vector<audio::ClipPtr> S_OnHit;
    std::vector<audio::ClipPtr> S_OnDead;
    std::vector<audio::ClipPtr> S_OnDestroy;
    std::string TeksDamage;  // damage number pop-up template
    std::vector<DataDMG> DamageList;
    ActionList OnHitted;
    ActionList OnKalah;
    Ref<SceneObject> GG;

    // Keeping the enemy on its feet: seconds without getting closer to its target before it
    // is put back on the mesh, and how long a push keeps it off its agent.
    float BatasMacet = 2.0f;
    float LamaTerpental = 0.35f;

    void GantiAnimasi(bool dadad);
    SceneObject* CheckMusuh();

    void TerkenaTembak(int darah);
    void Tertembak(int darah);
    void TerkenaTembakCustom(int id);
    void TertembakCustom(int id);
    void PanggilMati();
    void SpawnItem(const std::string& Obj);
    audio::ClipPtr SuaraHit();
    audio::ClipPtr SuaraMati();
    audio::ClipPtr SuaraHancur();

    int MaxHP() const { return maxHP_; }
    // Whether this copy drives the enemy: single-player play, or the copy its owner holds.
    bool Acts() const;
    // Times this copy has put the enemy back on the navigation mesh.
    int Reseats() const { return reseats_; }

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    bool InRoom() const;
    void ApplyHit(int darah, net::ActorNumber sender);
    void ApplyCustomHit(int id);
    void Killed(net::ActorNumber killer);
    bool Reports(SceneObject& other) const;
    void Hit(const DataDMG& entry, SceneObject& other);
    void RemoveBullet(SceneObject& bullet);
    void Push(float knock);
    void _c_tertembak();
    Routine Mati();
    Routine Terpental();
    void SetDriving(bool driving);
    void WatchProgress(SceneObject& target);
    void Reseat(Vector3 toward);

    // Hits come from any player; the driving copy names the killer and takes the pushes.
    RoomMessage<std::int32_t> tertembak_{"Tertembak", net::Sender::Anyone};
    RoomMessage<std::int32_t> tertembakCustom_{"TertembakCustom", net::Sender::Anyone};
    RoomMessage<std::int32_t> terbunuh_{"Terbunuh", net::Sender::Owner, {.buffered = false}};
    RoomMessage<float> dorong_{"Dorong", net::Sender::Anyone, {.buffered = false}};

    Ref<Rigidbody> rb;
    int maxHP_ = 0;
    bool driving_ = false;
    bool deathStarted_ = false;  // this copy has run the death effects
    bool pushed_ = false;        // off the agent while a push carries the body
    RoutineId pushRoutine_{};
    Vector3 progressAnchor_{};
    float stuckFor_ = 0.0f;
    int reseats_ = 0;
    std::vector<Vector3> corners_;
};

}  // namespace arena::game
