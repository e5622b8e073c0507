#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/common/room_path.h"
#include "platform/audio/audio_clip.h"
#include "platform/camera/camera.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/math/vector.h"
#include "platform/net/engine/network_identity.h"

namespace arena::game {

class GameSystemOnline;
class TombolSenjataInfo;

// One gun; its index in WeaponManager::Tembakan is its identifier.
struct SenjataTembakan {
    Ref<SceneObject> ObjSenjata;          // in the hand
    Ref<SceneObject> ObjSenjataPunggung;  // on the back
    std::string ObjPeluru;                // bullet template, also its networked name
    audio::ClipPtr ClipReload;
    audio::ClipPtr ClipTembak;  // each round fired
    Vector2 Peluru;             // x loaded, y in reserve
    int MaxPeluru = 0;
    float LamaTembakan = 0.0f;
    float LamaReload = 0.0f;
};

struct SenjatMelee {
    Ref<SceneObject> SenjataAktif;   // wielded
    Ref<SceneObject> SenjataHolder;  // carried
};

// The character's guns and melee weapon: which models show, each gun's ammunition, firing
// and reloading. Weapon changes reach every player as room messages; firing and reloading
// belong to the owner's copy.
class WeaponManager : public Component {
public:
    int IdSenjataAktif = 0;
    Ref<SceneObject> WeaponHolder;  // carries a ClipPlayer with "putar1f"
    std::string TeksReload;         // pop-up template name
    std::vector<bool> IsReload;
    std::vector<SenjatMelee> Melee;
    std::vector<SenjataTembakan> Tembakan;
    Ref<GameSystemOnline> GSO;

    void PakeSenjata(int id);
    void LepasSenjata(int id);
    // Room message handlers (direct calls in single-player play); a bad gun index is dropped.
    void SetSenjata(int id, bool active);
    void SetPunggung(int id, bool active);
    void SetMelee(bool Pakai);
    // One shot from `posisi` toward what `cam`'s centre ray meets within 50 units.
    void PeluruNembak(SceneObject* posisi, Camera* cam);
    // Where a shot from `muzzle` goes: what the camera's centre ray meets, else its far point.
    Vector3 TitikBidik(const Camera& cam, Vector3 muzzle);
    // Shots of this source go to an enemy near the centre ray (touch play; the mouse aims).
    bool BantuBidik = false;
    void PaksaReload(int id);
    void TambahPeluru(int IdSenjata, int Penambahan);
    void SetSemuaInfoPeluru();

    bool IsReloading(int id) const;

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDisable() override;

private:
    Routine WaitReload(int id);
    bool IsLocal() const;
    bool ValidGun(int id) const;
    TombolSenjataInfo* Info(int id) const;
    void SemuaKeBawah();
    void MainkanSuara(const audio::ClipPtr& clip);

    Ref<net::NetworkIdentity> view;
    // The aim assist's search, kept for its room: shots are fired many times a second.
    std::vector<SceneObject*> musuhScratch_;
    // Every weapon change is state: a late joiner needs only the last one of each key (the gun
    // index for the two gun messages), which keeps the room's buffer bounded.
    RoomMessage<std::int32_t, bool> setSenjata_{
        "SetSenjata", net::Sender::Owner, {.buffered = true, .replaces = true, .keyArgCount = 1}};
    RoomMessage<std::int32_t, bool> setPunggung_{
        "SetPunggung", net::Sender::Owner, {.buffered = true, .replaces = true, .keyArgCount = 1}};
    RoomMessage<bool> setMelee_{
        "SetMelee", net::Sender::Owner, {.buffered = true, .replaces = true, .keyArgCount = 0}};
};

}  // namespace arena::game
