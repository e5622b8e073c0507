#include "game/weapons/weapon_manager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/arena/game_system_online.h"
#include "game/player/player_control.h"
#include "game/weapons/tombol_ganti_senjata.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/fx/floating_text.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_size_tween.h"

namespace arena::game {

namespace {
constexpr float kJarakBidik = 50.0f;  // aim point along the camera's centre ray
constexpr float kSudutBantu = 4.0f;   // degrees off the centre ray the aim assist reaches
constexpr const char* kTagMusuh = "Enemy";
constexpr float kDorongPeluru = 100.0f;  // impulse given to a bullet
constexpr float kLebarReload = 240.0f;
constexpr float kTinggiReload = 65.71f;
constexpr const char* kClipPutar = "putar1f";

void Tampil(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.Get()) o->SetActive(active);
}

// Whether a shot from `muzzle` reaches `centre` with nothing solid in the way but enemies: an
// enemy behind a crate's edge is out of the aim assist's reach.
bool InSight(physics::PhysicsSystem& physics, Vector3 muzzle, Vector3 centre,
             const physics::QueryFilter& filter) {
    const Vector3 lane = centre - muzzle;
    const float length = lane.Magnitude();
    if (length < 1e-4f) return true;
    auto hit = physics.Raycast(muzzle, lane / length, length, filter);
    if (!hit) return true;
    for (const SceneObject* o = hit->object; o; o = o->Parent())
        if (o->CompareTag(kTagMusuh)) return true;
    return false;
}
}  // namespace

void WeaponManager::OnCreate() {
    // One flag per gun, whatever scene data sized: an index of a gun is an index of its flag.
    if (IsReload.size() < Tembakan.size()) IsReload.resize(Tembakan.size(), false);
    view = Ref<net::NetworkIdentity>(GetComponent<net::NetworkIdentity>());
    // Only the character's owner speaks for its weapons; each handler checks its index.
    // Only the character's owner speaks for its weapons; each handler checks its index.
    setSenjata_.Declare(*this, [this](std::int32_t i, bool on) { SetSenjata(i, on); });
    setPunggung_.Declare(*this, [this](std::int32_t i, bool on) { SetPunggung(i, on); });
    setMelee_.Declare(*this, [this](bool pakai) { SetMelee(pakai); });
}

void WeaponManager::OnFirstFrame() {
    // The character hands over the display on its own first frame; whichever runs first,
    // the local character's buttons start with its counts. Another player's copy keeps its
    // hands off the local buttons.
    if (!GSO) GSO = GameSystemOnline::instance.Get();
    if (IsLocal()) SetSemuaInfoPeluru();
}

void WeaponManager::OnDisable() {
    // Deactivation stops the reload routines: a flag left set would lock its gun for good.
    for (std::size_t i = 0; i < IsReload.size(); ++i) {
        if (!IsReload[i]) continue;
        IsReload[i] = false;
        if (TombolSenjataInfo* info = Info(static_cast<int>(i)))
            if (RectTransform* bar = info->ImageReload.Get()) bar->Object().SetActive(false);
    }
}

bool WeaponManager::IsLocal() const {
    return RoomPath::Acts(GetWorld(), view.Get());
}

bool WeaponManager::ValidGun(int id) const {
    return id >= 0 && static_cast<std::size_t>(id) < Tembakan.size();
}

bool WeaponManager::IsReloading(int id) const {
    return id >= 0 && static_cast<std::size_t>(id) < IsReload.size() &&
           IsReload[static_cast<std::size_t>(id)];
}

TombolSenjataInfo* WeaponManager::Info(int id) const {
    GameSystemOnline* gso = GSO.Get();
    TombolGantiSenjata* bar = gso ? gso->Senjata.Get() : nullptr;
    if (!bar || id < 0 || static_cast<std::size_t>(id) >= bar->InfoSenjata.size()) return nullptr;
    return bar->InfoSenjata[static_cast<std::size_t>(id)].Get();
}

void WeaponManager::SemuaKeBawah() {
    for (std::size_t i = 0; i < Tembakan.size(); ++i) {
        setSenjata_.Send(static_cast<std::int32_t>(i), false);
        setPunggung_.Send(static_cast<std::int32_t>(i), false);
    }
}

void WeaponManager::PakeSenjata(int id) {
    SemuaKeBawah();
    setSenjata_.Send(id, true);
    setMelee_.Send(false);
    if (SceneObject* holder = WeaponHolder.Get()) holder->SetLocalScale({1.0f, 1.0f, 1.0f});
    IdSenjataAktif = id;
    if (GameSystemOnline* gso = GSO.Get())
        if (Image* cross = gso->GambarCrossHair.Get()) cross->Object().SetActive(true);
}

void WeaponManager::LepasSenjata(int id) {
    SemuaKeBawah();
    setPunggung_.Send(id, true);
    setMelee_.Send(true);
    if (GameSystemOnline* gso = GSO.Get())
        if (Image* cross = gso->GambarCrossHair.Get()) cross->Object().SetActive(false);
    IdSenjataAktif = id;
}

void WeaponManager::SetSenjata(int id, bool active) {
    if (!ValidGun(id)) {
        GetWorld().GetLog().Warning("WeaponManager: dropped SetSenjata for gun " +
                                    std::to_string(id) + " of " + Object().Name());
        return;
    }
    Tampil(Tembakan[static_cast<std::size_t>(id)].ObjSenjata, active);
    if (SceneObject* holder = WeaponHolder.Get()) holder->SetLocalRotation(Quaternion::Identity());
}

void WeaponManager::SetPunggung(int id, bool active) {
    if (!ValidGun(id)) {
        GetWorld().GetLog().Warning("WeaponManager: dropped SetPunggung for gun " +
                                    std::to_string(id) + " of " + Object().Name());
        return;
    }
    Tampil(Tembakan[static_cast<std::size_t>(id)].ObjSenjataPunggung, active);
}

void WeaponManager::SetMelee(bool Pakai) {
    if (Melee.empty()) return;
    Tampil(Melee[0].SenjataAktif, Pakai);
    Tampil(Melee[0].SenjataHolder, !Pakai);
}

Vector3 WeaponManager::TitikBidik(const Camera& cam, Vector3 muzzle) {
    const Ray ray = cam.ViewportPointToRay({0.5f, 0.5f});
    const Vector3 far = ray.GetPoint(kJarakBidik);
    auto* physics = GetWorld().GetSystem<physics::PhysicsSystem>();
    if (!physics) return far;
    // The bullet leaves the muzzle, off the camera's ray: aimed at the far point it would cross
    // the crosshair only there. Aimed at what the ray meets, it lands under the crosshair at
    // every range. The ray is searched from abreast of the muzzle, so nothing between the
    // camera and the character (or behind the gun) takes the shot.
    const float from = std::max(0.0f, Dot(muzzle - ray.origin, ray.direction));
    if (from >= kJarakBidik) return far;
    physics::QueryFilter filter;
    filter.hitTriggers = false;
    if (auto* body = GetComponent<Rigidbody>()) filter.ignore = body->Body();
    if (BantuBidik) {
        // A light assist for touch play: an enemy within a small angle of the ray takes the shot.
        std::vector<SceneObject*>& enemies = musuhScratch_;
        enemies.clear();
        GetWorld().FindAllWithTag(kTagMusuh, enemies);
        float best = std::cos(kSudutBantu * mathf::kDeg2Rad);
        const Vector3* chosen = nullptr;
        Vector3 target;
        for (SceneObject* e : enemies) {
            if (!e->ActiveInHierarchy() || e->IsDestroyPending()) continue;
            const Vector3 centre = e->Position() + Vector3::Up();
            const Vector3 to = centre - ray.origin;
            const float d = to.Magnitude();
            if (d < from || d > kJarakBidik) continue;
            const float c = Dot(to / d, ray.direction);
            if (c > best && InSight(*physics, muzzle, centre, filter)) {
                best = c;
                target = centre;
                chosen = &target;
            }
        }
        if (chosen) return *chosen;
    }
    if (auto hit = physics->Raycast(ray.GetPoint(from), ray.direction, kJarakBidik - from, filter))
        return hit->point;
    return far;
}

void WeaponManager::PeluruNembak(SceneObject* posisi, Camera* cam) {
    const int id = IdSenjataAktif;
    // Shots belong to the player who owns the character; other copies only show it.
    if (!IsLocal() || !ValidGun(id) || IsReloading(id) || !posisi || !cam) return;
    const Vector3 bidik = TitikBidik(*cam, posisi->Position());
    SenjataTembakan& gun = Tembakan[static_cast<std::size_t>(id)];

    if (gun.Peluru.x > 0.0f) {
        gun.Peluru.x -= 1.0f;
        MainkanSuara(gun.ClipTembak);
        const Vector3 arah = bidik - posisi->Position();
        const Vector3 maju = arah.Normalized();
        // Made already turned along its flight: every player's copy is created with this pose,
        // and draws the shot's flash, streak and mark from it.
        SceneObject* peluru = RoomPath::Create(GetWorld(), gun.ObjPeluru, posisi->Position(),
                                               Quaternion::LookRotation(maju));
        if (peluru) {
            peluru->SetRotation(Quaternion::LookRotation(maju));
            if (auto* body = peluru->GetComponent<Rigidbody>())
                body->AddForce(maju * kDorongPeluru, physics::ForceMode::Impulse);
        }
        if (GameSystemOnline* gso = GSO.Get())
            if (TombolGantiSenjata* bar = gso->Senjata.Get())
                bar->SetInfoPeluru(id, static_cast<int>(gun.Peluru.x),
                                   static_cast<int>(gun.Peluru.y));
        return;
    }
    if (gun.Peluru.y > 0.0f) {
        IsReload[static_cast<std::size_t>(id)] = true;
        StartRoutine(WaitReload(id));
        MainkanSuara(gun.ClipReload);
        return;
    }
    if (GameSystemOnline* gso = GSO.Get())
        if (SceneObject* notice = gso->Ui_Info_Peluru.Get()) notice->SetActive(true);
}

void WeaponManager::PaksaReload(int id) {
    if (!ValidGun(id)) return;
    const SenjataTembakan& gun = Tembakan[static_cast<std::size_t>(id)];
    if (gun.Peluru.y > 0.0f && !IsReloading(id) &&
        gun.Peluru.x != static_cast<float>(gun.MaxPeluru)) {
        MainkanSuara(gun.ClipReload);
        StartRoutine(WaitReload(id));
    }
}

void WeaponManager::TambahPeluru(int IdSenjata, int Penambahan) {
    if (!ValidGun(IdSenjata)) return;
    SenjataTembakan& gun = Tembakan[static_cast<std::size_t>(IdSenjata)];
    gun.Peluru.y += static_cast<float>(Penambahan);
    if (GameSystemOnline* gso = GSO.Get())
        if (TombolGantiSenjata* bar = gso->Senjata.Get())
            bar->SetInfoPeluru(IdSenjata, static_cast<int>(gun.Peluru.x),
                               static_cast<int>(gun.Peluru.y));
}

void WeaponManager::SetSemuaInfoPeluru() {
    for (std::size_t i = 0; i < Tembakan.size(); ++i)
        if (TombolSenjataInfo* info = Info(static_cast<int>(i)))
            info->SetTeks(static_cast<int>(Tembakan[i].Peluru.x),
                          static_cast<int>(Tembakan[i].Peluru.y));
}

void WeaponManager::MainkanSuara(const audio::ClipPtr& clip) {
    if (!clip) return;
    if (auto* player = GetComponent<PlayerControl>()) {
        player->MunculSuara(clip);
        return;
    }
    if (auto* source = GetComponent<audio::AudioSource>()) source->PlayOneShot(clip);
}

Routine WeaponManager::WaitReload(int id) {
    const std::size_t i = static_cast<std::size_t>(id);
    IsReload[i] = true;
    World& world = GetWorld();
    const float lama = Tembakan[i].LamaReload;

    GameSystemOnline* gso = GSO.Get();
    if (SceneObject* anchor = gso ? gso->TempatInfoReload.Get() : nullptr) {
        SceneObject& popup = Popups::Spawn(world, TeksReload, anchor->Position());
        popup.SetParent(anchor, false);
        popup.SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
    if (SceneObject* holder = WeaponHolder.Get())
        if (auto* clips = holder->GetComponent<ClipPlayer>()) clips->Play(kClipPutar);

    Ref<RectTransform> bar;
    if (TombolSenjataInfo* info = Info(id)) bar = info->ImageReload;
    if (RectTransform* r = bar.Get()) {
        r->Object().SetActive(true);
        r->SetSize({0.0f, kTinggiReload});
        if (auto* tweens = world.GetSystem<tween::TweenSystem>())
            TweenRectSize(*tweens, *r, {kLebarReload, kTinggiReload}, lama)
                .SetEase(static_cast<int>(tween::Easing::Linear));
    }

    co_await Seconds(lama);

    if (SceneObject* holder = WeaponHolder.Get()) holder->SetLocalScale({1.0f, 1.0f, 1.0f});
    if (RectTransform* r = bar.Get()) r->Object().SetActive(false);

    SenjataTembakan& gun = Tembakan[i];
    const float max = static_cast<float>(gun.MaxPeluru);
    const float need = max - gun.Peluru.x;
    if (gun.Peluru.y >= max || need <= gun.Peluru.y) {
        gun.Peluru.x += need;
        gun.Peluru.y -= need;
    } else {
        gun.Peluru.x += gun.Peluru.y;
        gun.Peluru.y = 0.0f;
    }
    SetSemuaInfoPeluru();
    IsReload[i] = false;
}

void WeaponManager::WriteFields(FieldWriter& out) const {
    out.Field("IdSenjataAktif", IdSenjataAktif);
    for (std::size_t i = 0; i < Tembakan.size(); ++i) {
        const std::string n = std::to_string(i);
        out.Field("Peluru" + n, Vector3{Tembakan[i].Peluru.x, Tembakan[i].Peluru.y, 0.0f});
        out.Field("IsReload" + n, IsReloading(static_cast<int>(i)));
    }
}

}  // namespace arena::game
