/*
 * Turns stick, drag and button input into one character's walking, facing, camera, shots,
 * pick-ups, wounds and restart. On the acting copy a frame first runs PlayerMovement, which sets
 * the velocity, fires a due shot and places the main camera; the aiming camera then eases to an
 * offset that depends on that placement. In the gun stance a fire press only raises an animator
 * flag, and the frame's timer lets the bullets out. Trigger contacts change HP through two tag
 * tables. Death takes the "Player" tag away, and RestartKarakter gives it back.
 */
#include "game/player/player_control.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/arena/game_system_online.h"
#include "game/arena/stored_profile.h"
#include "game/common/room_path.h"
#include "game/enemies/en_control_online.h"
#include "game/player/fungsi_tombol.h"
#include "game/player/random_posisi_karakter.h"
#include "game/ui/follow_xz.h"
#include "game/ui/kumpulan_suara.h"
#include "game/weapons/tombol_ganti_senjata.h"
#include "game/weapons/weapon_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/fx/fx_system.h"
#include "platform/fx/shake_rig.h"
#include "platform/input/input_system.h"
#include "platform/math/mathf.h"
#include "platform/net/engine/network_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/store/store_system.h"

namespace arena::game {
namespace {

constexpr float kEaseAimCamera = 0.125f;
// How far the camera keeps from a wall or crate it would be behind, and how close to the head
// it may come.
constexpr float kCameraMargin = 0.3f;
constexpr float kCameraNearest = 0.4f;
// The moving bodies the camera's ray looks through at most, stepping this far into each.
constexpr int kCameraLookThrough = 6;
constexpr float kCameraStepThrough = 0.05f;
// Also a share per frame: a turn of 80 degrees starts with roughly 26.
constexpr float kEaseFacing = 0.325f;
constexpr float kJumpTimeout = 10.0f;
constexpr float kSpeedGun = 5.0f;
constexpr float kSpeedMelee = 7.0f;

Quaternion Yaw(float degrees) {
    return Quaternion::AngleAxis(degrees, Vector3::Up());
}

}  // namespace

bool PlayerControl::IsLocal() const {
    return RoomPath::Acts(GetWorld(), view.Get());
}

void PlayerControl::OnCreate() {
    // A view that is already assigned is kept. IsLocal asks through it, so it has to be found
    // before the first frame's set-up branches on ownership.
    if (!view) view = Ref<net::NetworkIdentity>(GetComponent<net::NetworkIdentity>());
}

void PlayerControl::OnFirstFrame() {
    World& world = GetWorld();
    // The HP the character starts with becomes the cap that TambahDarah enforces, whatever MaxHP
    // held before.
    MaxHP = HP;
    rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    anim = Ref<Animator>(Object().GetComponentInChildren<Animator>());
    WM = Ref<WeaponManager>(GetComponent<WeaponManager>());
    source = Ref<audio::AudioSource>(GetComponent<audio::AudioSource>());
    if (SceneObject* sub = world.FindWithTag("SubCamera"))
        SubCamera = Ref<Camera>(sub->GetComponent<Camera>());
    if (!JoystickKiri)
        JoystickKiri = Ref<VirtualJoystick>(world.FindObjectOfType<VirtualJoystick>());
    if (!GSO) GSO = Ref<GameSystemOnline>(world.FindObjectOfType<GameSystemOnline>());
    GameSystemOnline* gso = GSO.Get();
    WeaponManager* wm = WM.Get();
    if (wm) wm->GSO = GSO;
    const bool local = IsLocal();
    if (gso && local) gso->Player = Ref<PlayerControl>(this);
    if (gso) {
        TouchField = gso->TouchField;
        TouchField2 = gso->TouchField2;
    }

    std::string name;
    if (!RoomPath::InRoom(world)) {
        if (store::KeyValueStore* s = store::StoreSystem::Of(world)) name = profile::SavedNama(*s);
    } else if (local) {
        if (auto* net = world.GetSystem<net::NetworkSystem>()) name = net->NickName();
    } else {
        // A copy that another player drives only shows its owner's name. Leaving here keeps it
        // from taking over the buttons, health bar, portrait and FollowXZ, which belong to the
        // local character.
        if (Text3D* t = TeksNama.Get()) t->text = view ? view->OwnerNickName() : std::string();
        return;
    }
    if (Text3D* t = TeksNama.Get()) t->text = name;
    if (gso)
        if (Text* t = gso->TeksNama.Get()) t->text = name;

    // The on-screen buttons act on whatever character is bound here. KontrolDesktop reaches its
    // player through the same reference, so without it the keyboard does nothing either.
    if (FungsiTombol* ft = world.FindObjectOfType<FungsiTombol>()) {
        ft->Player = Ref<PlayerControl>(this);
        ft->WeaponManager = WM;
    }
    if (wm) wm->LepasSenjata(0);
    if (gso) {
        gso->SetDarah(HP, MaxHP);
        // The store is outside input: a skin index the portrait list does not have shows the
        // first portrait instead of reading past the list.
        if (!ListGambarKarakter.empty()) {
            store::KeyValueStore* s = store::StoreSystem::Of(world);
            const int skin =
                s ? profile::SavedSkinIndex(*s, static_cast<int>(ListGambarKarakter.size())) : 0;
            gso->SetGambarKarakter(ListGambarKarakter[static_cast<std::size_t>(skin)]);
        }
    }
    if (FollowXZ* f = world.FindObjectOfType<FollowXZ>()) f->CharPos = Ref<SceneObject>(&Object());
}

void PlayerControl::OnFrame() {
    if (IsLocal()) {
        PlayerMovement();
        // Has to follow PlayerMovement: AimingOffset reads the reach and the main camera position
        // that this frame's movement has just set. Outside the gun stance the target is zero, so
        // the camera eases back to its rest place.
        if (SubCamera) {
            SceneObject& sub = SubCamera->Object();
            const Vector3 p = sub.LocalPosition();
            const Vector3 t = IsPakeSenjata ? AimingOffset() : Vector3{};
            sub.SetLocalPosition(p + (t - p) * kEaseAimCamera);
        }
    }
    // The jump lock normally ends in OnCollisionEnter. The timer frees a character that came down
    // on something whose tag is not in ListBisaLoncat, or on too steep a face, and so would never
    // jump again.
    if (BisaLoncat) {
        ssloncat = 0.0f;
    } else {
        ssloncat += GetWorld().DeltaTime();
        if (ssloncat >= kJumpTimeout) {
            ssloncat = 0.0f;
            if (anim) anim->SetBool("Loncat", false);
            BisaLoncat = true;
        }
    }
}

void PlayerControl::PlayerMovement() {
    World& world = GetWorld();
    Animator* a = anim.Get();
    Rigidbody* body = rb.Get();
    const float h = JoystickKiri ? JoystickKiri->Horizontal() : 0.0f;
    const float v = JoystickKiri ? JoystickKiri->Vertical() : 0.0f;
    const Vector3 input{h, 0.0f, v};
    // The camera orbits on the +z side at angle 0 (Akhir.z is 6 by default), so "away from the
    // camera" is half a turn from CameraAngle. With CameraAngle 0 and the stick pushed fully up, d
    // is (0, 0, -1).
    const Vector3 d = Yaw(CameraAngle + 180.0f) * input;
    if (a) {
        a->SetFloat("X", h);
        a->SetFloat("Y", v);
    }
    // The vertical speed is passed through so that jumps and gravity carry on. During a knock the
    // velocity is left alone, since writing it here would wipe out the impulse from KnockCustom on
    // the next frame.
    if (!IsKnock && body) {
        const Vector3 vel = body->Velocity();
        body->SetVelocity({d.x * P_DataSpeed, vel.y, d.z * P_DataSpeed});
    }

    // Repeat fire: the timer keeps what it gathered when the button is let go, so a new press
    // fires after the rest of the interval, never at once.
    if (a && a->GetBool("IsTembak") && IsPakeSenjata) {
        time += world.DeltaTime();
        const WeaponManager* wm = WM.Get();
        if (wm && IDSenjata >= 0 && static_cast<std::size_t>(IDSenjata) < wm->Tembakan.size() &&
            time > wm->Tembakan[static_cast<std::size_t>(IDSenjata)].LamaTembakan) {
            KeluarPeluru();
            // The excess is dropped, not carried over, so the interval rounds up to whole frames:
            // with LamaTembakan 0.1 and frames of 0.04 s, a shot leaves at 0.12 s.
            time = 0.0f;
        }
    }

    // With a gun up the character faces away from the camera, where the shots go, and strafes; in
    // melee it faces the way the stick points. The tiny forward term gives SignedAngle a direction
    // when the stick is at rest, so the character then turns to face away from the camera. On a
    // vehicle ControlKendaraan owns the yaw instead.
    if (!IsPakeMotor) {
        float angle = 0.0f;
        if (!IsPakeSenjata)
            angle = SignedAngle(Vector3::Forward(),
                                input.Normalized() + Vector3::Forward() * 0.001f, Vector3::Up());
        Rot = Yaw(CameraAngle + 180.0f + angle);
    }
    if (a && body) a->SetBool("Jalan", body->Velocity().x != 0.0f);
    if (!IsPakeMotor && !IsKnock) Object().SetRotation(Lerp(Object().Rotation(), Rot, kEaseFacing));

    // Drags are read after walking and facing were worked out, so a turn moves the camera in this
    // frame and the walking direction in the next.
    float dy = 0.0f;
    for (TouchDragField* field : {TouchField.Get(), TouchField2.Get()}) {
        if (!field) continue;
        const Vector2 delta = field->Delta();
        if (delta.x != 0.0f && delta.y != 0.0f) {
            CameraAngle += delta.x * CameraSpeed.x;
            dy = delta.y;
        }
    }
    // The x parts are the melee limits, the y parts those of the gun stance. CameraAngleY is a
    // height above the character's position, not an angle: at 3.0, a dy of 10 with speed 0.01
    // lowers it to 2.8. The clamp also runs without a drag, so drawing a gun at height 5.5 brings
    // it down to the default gun limit of 4.
    const float low = IsPakeSenjata ? ClampMinY.y : ClampMinY.x;
    const float high = IsPakeSenjata ? ClampMaxY.y : ClampMaxY.x;
    CameraAngleY = mathf::Clamp(CameraAngleY - dy * CameraSpeed.y * 2.0f, low, high);

    if (Camera* cam = Camera::Main(world)) {
        const Vector3 me = Object().Position();
        const Vector3 head = me + Vector3::Up();
        const Vector3 at =
            KeepOutOfWalls(head, me + Yaw(CameraAngle) * Vector3{Akhir.x, CameraAngleY, Akhir.z});
        cam->Object().SetPositionAndRotation(at,
                                             Quaternion::LookRotation(head - at, Vector3::Up()));
    }
}

// Sets cameraReach_ as well as returning the place. It starts from 1 so that the early returns
// leave no stale reach from a frame when a wall was near.
Vector3 PlayerControl::KeepOutOfWalls(Vector3 head, Vector3 place) {
    auto* physics = GetWorld().GetSystem<physics::PhysicsSystem>();
    const Vector3 offset = place - head;
    const float full = offset.Magnitude();
    cameraReach_ = 1.0f;
    if (!physics || full < 1e-4f) return place;
    const Vector3 dir = offset / full;
    physics::QueryFilter filter;
    filter.hitTriggers = false;  // pick-up volumes and sensors do not block the view
    if (rb) filter.ignore = rb->Body();
    // The ray runs a margin past the camera, and the camera stops that margin short of what it
    // meets, so the near plane never reaches into a wall or crate. Bodies that move (enemies,
    // other characters, bullets) are looked through: one walking past would throw the camera
    // into the character's back.
    float start = 0.0f;
    std::optional<RaycastHit> hit;
    for (int i = 0; i < kCameraLookThrough; ++i) {
        hit = physics->Raycast(head + dir * start, dir, full + kCameraMargin - start, filter);
        if (!hit || !hit->collider->AttachedRigidbody()) break;
        // A moving body met at 2.0 sets the next ray off from 2.05, and the ray shortens by as
        // much so that it still ends at the same point.
        start += hit->distance + kCameraStepThrough;
        // Forgetting the hit makes the view count as clear when the loop ends on a moving body,
        // either by using up its tries or by passing the ray's end.
        hit.reset();
        if (start >= full + kCameraMargin) break;
    }
    if (!hit) return place;
    // Distances from the ray are measured from its own start, so start is added back. With the
    // default orbit full is about 6.32; a wall at 4.0 gives d 3.7 and a reach of about 0.585.
    const float d = std::clamp(start + hit->distance - kCameraMargin, kCameraNearest, full);
    cameraReach_ = d / full;
    return head + dir * d;
}

// Relies on KeepOutOfWalls having run for the current camera place.
Vector3 PlayerControl::AimingOffset() {
    // Pulled in by a wall, the aiming camera's step forward shrinks with the orbit so that it
    // never passes the character. Its step aside to the shoulder stays, as far as nothing
    // solid stands there: straight behind the head, the character's back would fill the view.
    Vector3 t = CustomCameraPos * cameraReach_;
    Camera* cam = Camera::Main(GetWorld());
    auto* physics = GetWorld().GetSystem<physics::PhysicsSystem>();
    const float side = std::abs(CustomCameraPos.x);
    if (cameraReach_ >= 1.0f || !cam || !physics || side < 1e-4f) return t;
    const Vector3 from = cam->Object().Position();
    const Vector3 dir = cam->Object().Right() * (CustomCameraPos.x < 0.0f ? -1.0f : 1.0f);
    physics::QueryFilter filter;
    filter.hitTriggers = false;
    if (rb) filter.ignore = rb->Body();
    float free = side;
    // Measured from the main camera towards the shoulder side. The margin is added to the ray and
    // taken off the hit, so free is how far the camera can step and still keep its distance.
    if (auto hit = physics->Raycast(from, dir, side + kCameraMargin, filter))
        free = std::max(0.0f, hit->distance - kCameraMargin);
    // The side step is never less than the scaled one and never more than the full one. With
    // CustomCameraPos.x -0.8 and reach 0.5 the scaled step is 0.4; a wall at 0.9 leaves 0.6 free,
    // so t.x becomes -0.6.
    t.x = std::copysign(std::max(std::abs(t.x), std::min(side, free)), CustomCameraPos.x);
    return t;
}

void PlayerControl::Btn_Loncat() {
    // The lock is taken at the press, so further presses do nothing until a landing or the timer
    // in OnFrame releases it.
    if (!BisaLoncat) return;
    BisaLoncat = false;
    if (anim) anim->SetBool("Loncat", true);
    if (rb) rb->AddForce({0.0f, P_Jump, 0.0f}, physics::ForceMode::Force);
    KumpulanSuara::Panggil(suara::kLoncat);
}

void PlayerControl::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject) return;
    for (const std::string& tag : ListBisaLoncat) {
        if (BisaLoncat) return;
        if (!collision.gameObject->CompareTag(tag) || collision.ContactCount() == 0) continue;
        // Only a surface facing within 60 degrees of straight up counts as ground: a 45 degree
        // slope gives about 0.71 and lands the jump, a vertical wall gives 0 and does not.
        if (Dot(collision.contacts[0].normal, Vector3::Up()) > 0.5f) {
            if (anim) {
                anim->SetBool("Jalan", rb && rb->Velocity().x != 0.0f);
                anim->SetBool("Loncat", false);
            }
            BisaLoncat = true;
        }
    }
}

void PlayerControl::ControlKendaraan(bool Kiri) {
    if (!IsPakeMotor) return;
    const Vector3 e = Object().LocalEulerAngles();
    const Vector3 s = Steer(Kiri);
    // At speed 7 the target leads by 14 degrees, so a call turns 1.75; at speed 5 it turns 1.25.
    // Steer does not wrap its yaw at 360, which keeps the difference small: from 355 the target is
    // 369, not 9.
    Object().SetLocalEulerAngles(e + (s - e) * kEaseAimCamera);
}

Vector3 PlayerControl::Steer(bool kiri) {
    // The target leads the current yaw by twice the speed in degrees; easing an eighth of the
    // way there each call turns a fast vehicle faster.
    const Vector3 e = Object().LocalEulerAngles();
    const float factor = kiri ? -2.0f : 2.0f;
    return {e.x, e.y + factor * P_DataSpeed, e.z};
}

void PlayerControl::RotasiKeMusuh() {
    if (!IsLocal() || !SensorAtk) return;
    SceneObject* target = SensorAtk->Nearest();
    if (!target) return;
    Object().LookAt(target->Position());
    // LookAt also tilts towards a target that is higher or lower; keeping the yaw alone leaves the
    // character upright. PlayerMovement eases the rotation back to Rot on later frames.
    Object().SetEulerAngles({0.0f, Object().EulerAngles().y, 0.0f});
}

SceneObject* PlayerControl::CheckTarget() {
    // Only the acting copy looks for a new target; elsewhere GG stays as it was.
    if (IsLocal()) GG = Ref<SceneObject>(SensorAtk ? SensorAtk->Nearest() : nullptr);
    return GG.Get();
}

void PlayerControl::MunculSuara(const audio::ClipPtr& clip) {
    Play(clip);
}

void PlayerControl::Play(const audio::ClipPtr& clip) {
    if (clip && source) source->PlayOneShot(clip);
}

// --- contacts -------------------------------------------------------------------------------

void PlayerControl::OnTriggerEnter(Collider& other) {
    SceneObject& touched = other.Object();
    // The order matters for an object listed in both tables, because healing is capped: at 100 of
    // 100, a gain of 20 and then a loss of 30 leaves 70, while the reverse would leave 90.
    PickUpPass(touched);
    DamagePass(touched);
}

void PlayerControl::PickUpPass(SceneObject& touched) {
    World& world = GetWorld();
    GameSystemOnline* gso = GSO.Get();
    WeaponManager* wm = WM.Get();
    const bool inRoom = RoomPath::InRoom(world);
    const bool mine = IsLocal();
    // There is no break, so two rows with the same tag both pay. OnCollect runs while item still
    // refers into the list, so its actions must not add or remove rows.
    for (DataCollect& item : ListCollectable) {
        if (!touched.CompareTag(item.NamaTag)) continue;
        if (mine) {
            if (gso) {
                gso->TambahKoin(item.DataCoin);
                gso->TambahScore(item.DataScore);
                gso->TambahGem(item.DataGem);
            }
            TambahDarah(item.DataDarah);
            // DataSenjata comes from the table and may name no gun; a negative or too large index
            // pays no bullets.
            if (wm && item.DataSenjata >= 0 &&
                static_cast<std::size_t>(item.DataSenjata) < wm->Tembakan.size())
                wm->TambahPeluru(item.DataSenjata, item.DataPenambahanPeluru);
            if (inRoom && gso) gso->SetDarah(HP, MaxHP);
            Play(item.CustomSuara);
        }
        if (inRoom && item.isHilangSemua) {
            // Shared items go for everyone through the copy that acts for them (the master
            // client's, whose spawners made them), which sees every character touch them.
            RoomPath::Destroy(world, touched);
        } else if (mine) {
            // A row with isHasParent removes the whole pick-up when the touched collider is only a
            // child of it. If there is no parent, nothing is removed.
            SceneObject* gone = item.isHasParent ? touched.Parent() : &touched;
            if (gone) world.Destroy(*gone);
        }
        if (mine) {
            if (gso) gso->SpawnTulisanInfo(item.NamaItem);
            item.OnCollect.Invoke();
        }
    }
}

void PlayerControl::DamagePass(SceneObject& touched) {
    World& world = GetWorld();
    if (!IsLocal()) return;
    const bool offline = !RoomPath::InRoom(world);
    GameSystemOnline* gso = GSO.Get();
    for (const DataTekenaDamage& hit : ListTerkenaDamage) {
        if (!touched.CompareTag(hit.NamaTag)) continue;
        HP -= hit.Damage;
        if (gso) gso->SetDarah(HP, MaxHP);
        if (hit.IsAutoDestroy) {
            if (offline) {
                if (SceneObject* parent = touched.Parent()) world.Destroy(*parent);
            } else if (auto* enemy = touched.GetComponentInParent<En_Control_Online>()) {
                // The enemy that dealt the blow is used up by it, through its own message.
                enemy->TerkenaTembakCustom(10000);
            }
        }
        // Knock, sound, shake and flash come before the health check, so the killing blow shows
        // them too.
        KnockCustom(&touched, hit.Knock);
        Play(hit.CustomSuara);
        ShakeRig::ShakeAll(world, 0.5f);
        HitFlash::Flash(world, Color{1.0f, 0.0f, 0.0f, 1.0f}, 0.2f);
        if (HP > 0) continue;
        SceneObject* panel = gso ? gso->Ui_Selesai.Get() : nullptr;
        if (offline) {
            // The flag keeps the death sound and OnDead to one run, though later blows can still
            // come through here and show the panel again.
            if (!GameSystemOnline::IsGameOver) {
                GameSystemOnline::IsGameOver = true;
                Play(SuaraMati);
                OnDead.Invoke();
                Object().SetTag("Untagged");
            }
            if (panel) panel->SetActive(true);
            HP = 0;
            if (gso) gso->SetDarah(0, MaxHP);
            GameSystemOnline::IsGameOver = true;
        } else if (Object().CompareTag("Player")) {
            Play(SuaraMati);
            if (panel) panel->SetActive(true);
            Object().SetTag("Untagged");
        }
    }
}

void PlayerControl::TambahDarah(int darah) {
    if (!IsLocal()) return;
    HP = std::min(HP + darah, MaxHP);
    if (GSO) GSO->SetDarah(HP, MaxHP);
}

void PlayerControl::KnockCustom(SceneObject* dir, float Knock) {
    // A blow during a knock neither pushes again nor restarts the animation. The push follows the
    // striker's forward direction, not the line between the two, and the lock holds until
    // CheckKnock.
    if (IsKnock) return;
    IsKnock = true;
    if (rb && dir) rb->AddForce(dir->Forward() * Knock, physics::ForceMode::Impulse);
    if (anim) {
        anim->ResetTrigger("Knocked");
        anim->SetTrigger("Knocked");
    }
}

void PlayerControl::CheckKnock() {
    IsKnock = false;
}

void PlayerControl::RestartKarakter() {
    // In a room a dead character's health keeps falling under the bites that come after its
    // death; the new life starts from nothing, as in single-player play, not from below it.
    HP = std::max(HP, 0);
    // Adds 100 under the usual cap, so a MaxHP of 150 restarts at 100 if the character died.
    TambahDarah(100);
    Object().SetTag("Player");
    if (GameSystemOnline* gso = GSO.Get()) {
        gso->SetDataAwal();
        gso->SetDarah(HP, MaxHP);
    }
    if (WeaponManager* wm = WM.Get()) {
        if (wm->Tembakan.size() > 0) wm->Tembakan[0].Peluru = {10.0f, 50.0f};
        if (wm->Tembakan.size() > 1) wm->Tembakan[1].Peluru = {50.0f, 250.0f};
        wm->SetSemuaInfoPeluru();  // else the buttons show the last life's counts
    }
    if (RandomPosisiKarakter* r = RandomPosisiKarakter::instance->Get()) r->AcakPosisi(Object());
}

// --- actions --------------------------------------------------------------------------------

void PlayerControl::Btn_Tembak() {
    if (!IsLocal() || !anim) return;
    if (anim->GetBool("IsPakeSenjata")) {
        // No bullet leaves here. The flag stays up until ResetNembak, and PlayerMovement fires at
        // the gun's interval while it does.
        anim->SetBool("IsTembak", true);
        return;
    }
    anim->ResetTrigger("Attack");
    anim->SetTrigger("Attack");
    RotasiKeMusuh();
}

void PlayerControl::ResetNembak() {
    if (IsLocal() && anim) anim->SetBool("IsTembak", false);
}

void PlayerControl::SetPakeSenjata() {
    TombolGantiSenjata* tombol = GSO ? GSO->GetComponent<TombolGantiSenjata>() : nullptr;
    if (IsPakeSenjata) {
        SetPakeSenjataPaksa(false);
        if (tombol) tombol->GantiWarna(0);
    } else {
        SetPakeSenjataPaksa(true);
        // Button 0 of the bar is melee, so guns sit one place after their index: IDSenjata 1
        // lights button 2.
        if (tombol) tombol->GantiWarna(IDSenjata + 1);
    }
}

// Animator flag, field and speed must change together: Btn_Tembak reads the stance from the
// animator, while PlayerMovement reads the field. The weapon manager gets IDSenjata, so a caller
// that switches guns has to set it first.
void PlayerControl::SetPakeSenjataPaksa(bool iya) {
    if (anim) anim->SetBool("IsPakeSenjata", iya);
    IsPakeSenjata = iya;
    P_DataSpeed = iya ? kSpeedGun : kSpeedMelee;
    if (WeaponManager* wm = WM.Get()) {
        if (iya)
            wm->PakeSenjata(IDSenjata);
        else
            wm->LepasSenjata(IDSenjata);
    }
}

void PlayerControl::KeluarPeluru() {
    if (!IsLocal()) return;
    WeaponManager* wm = WM.Get();
    if (!wm) return;
    // The assist is for touch play: shots the mouse fires are aimed by the hand.
    auto* stores = GetWorld().GetSystem<store::StoreSystem>();
    // Set again for each shot, since the setting or the source of the fire press may have changed
    // since the last one.
    wm->BantuBidik = !TembakMouse && stores && settings::AimAssist(stores->Store());
    wm->PeluruNembak(TempatSpawn.Get(), SubCamera.Get());
}

// Has to be called every frame, because key presses and the button's release are reported only for
// the frame in which they happen.
void PlayerControl::PC_Cntrol() {
    const auto* in = GetWorld().GetSystem<InputSystem>();
    if (!in) return;
    WeaponManager* wm = WM.Get();
    TombolGantiSenjata* bar = GSO ? GSO->Senjata.Get() : nullptr;
    if (in->GetKeyDown(Key::Space)) Btn_Loncat();
    if (in->GetKeyDown(Key::R) && wm) wm->PaksaReload(IDSenjata);
    if (in->GetKeyDown(Key::Alpha1)) {
        if (wm) wm->LepasSenjata(wm->IdSenjataAktif);
        SetPakeSenjataPaksa(false);
        if (bar) bar->GantiWarna(0);
    }
    if (in->GetKeyDown(Key::Alpha2)) {
        IDSenjata = 0;
        SetPakeSenjataPaksa(true);
        if (bar) bar->GantiWarna(1);
    }
    if (in->GetKeyDown(Key::Alpha3)) {
        IDSenjata = 1;
        SetPakeSenjataPaksa(true);
        if (bar) bar->GantiWarna(2);
    }
    if (in->GetMouseButton(0)) {
        Btn_Tembak();
        return;
    }
    if (in->GetMouseButtonUp(0)) ResetNembak();
}

void PlayerControl::WriteFields(FieldWriter& out) const {
    out.Field("HP", HP);
    out.Field("MaxHP", MaxHP);
    out.Field("P_DataSpeed", P_DataSpeed);
    out.Field("IDSenjata", IDSenjata);
    out.Field("IsPakeSenjata", IsPakeSenjata);
    out.Field("BisaLoncat", BisaLoncat);
    out.Field("IsKnock", IsKnock);
    out.Field("CameraAngle", CameraAngle);
    out.Field("CameraAngleY", CameraAngleY);
    out.Field("time", time);
    // These two come from the animator, which PlayerMovement and the fire actions write to; the
    // member named Jalan is not what is reported.
    if (anim) {
        out.Field("IsTembak", anim->GetBool("IsTembak"));
        out.Field("Jalan", anim->GetBool("Jalan"));
    }
}

}  // namespace arena::game
