#include "game/enemies/en_control_online.h"

#include <cmath>
#include <functional>
#include <limits>

#include "game/arena/game_system_online.h"
#include "game/arena/tanda_kena.h"
#include "game/enemies/en_darah_musuh.h"
#include "game/enemies/spawner_musuh_online.h"
#include "game/tap_arena/designer_lists.h"
#include "game/ui/kumpulan_suara.h"
#include "game/weapons/sirak_auto_destroy.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/core/world.h"
#include "platform/fx/floating_text.h"
#include "platform/fx/shake_rig.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/net/engine/network_system.h"
#include "platform/physics/collider.h"

namespace arena::game {
namespace {

constexpr float kJangkauanBangun = 100.0f;  // search range once awake
constexpr int kBatasDamage = 1'000'000;     // the largest hit a room message may carry
constexpr float kBatasDorong = 200.0f;      // the largest push a room message may carry
constexpr float kJarakMaju = 0.5f;          // moving this far counts as progress
constexpr float kJarakDekat = 2.5f;         // this close to the target it stands and fights

// Health only falls; a run of hits past the integer range stays at its end.
int Kurangi(int hp, int darah) {
    int out = 0;
    if (!__builtin_sub_overflow(hp, darah, &out)) return out;
    return std::numeric_limits<int>::min();
}

float Datar(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

bool En_Control_Online::InRoom() const {
    return RoomPath::InRoom(GetWorld());
}

bool En_Control_Online::Acts() const {
    return RoomPath::Acts(GetWorld(), view.Get());
}

void En_Control_Online::OnCreate() {
    view = Ref<net::NetworkIdentity>(GetComponent<net::NetworkIdentity>());
    rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    maxHP_ = HP;
    // Declared before a late joiner's buffered hits are replayed. What a message carries is
    // checked before it touches health or the body.
    tertembak_.DeclareFrom(*this, [this](net::ActorNumber sender, std::int32_t darah) {
        if (darah >= 0 && darah <= kBatasDamage) ApplyHit(darah, sender);
    });
    tertembakCustom_.Declare(*this, [this](std::int32_t id) {
        if (id >= 0 && id <= kBatasDamage) ApplyCustomHit(id);
    });
    // The driving copy decides who made the kill, in the one order it applied the hits.
    terbunuh_.Declare(*this, [this](std::int32_t actor) {
        if (actor > 0) Killed(actor);
    });
    dorong_.Declare(*this, [this](float k) {
        if (std::isfinite(k) && std::fabs(k) <= kBatasDorong && Acts()) Push(k);
    });
}

void En_Control_Online::OnFirstFrame() {
    if (Animator* a = Anim3D.Get()) a->Play("Idle");
    // Full health is the template's, taken when created: a player who joins late has had the
    // room's buffered hits applied before this first frame.
    if (En_DarahMusuh* bar = Ui_Darah.Get()) bar->SetDarah(HP, maxHP_);
    SetDriving(Acts());
}

// --- chase -----------------------------------------------------------------------------------

void En_Control_Online::GantiAnimasi(bool dadad) {
    IsCustomAnimasi = dadad;
}

SceneObject* En_Control_Online::CheckMusuh() {
    if (Acts()) {
        RangeSensor* s = SensorCari.Get();
        GG = Ref<SceneObject>(s ? s->Nearest() : nullptr);
    }
    return GG.Get();
}

void En_Control_Online::OnFrame() {
    const bool acts = Acts();
    if (acts != driving_) SetDriving(acts);
    // Other players' copies show what the owner's copy does, animation included.
    if (!driving_) return;
    Animator* a = Anim3D.Get();
    NavAgent* nav = MusuhNav.Get();
    SceneObject* target = CheckMusuh();
    if (target && nav && !IsDead && !IsCustomAnimasi) {
        if (!pushed_) {
            nav->SetDestination(target->Position());
            WatchProgress(*target);
        }
        if (RangeSensor* s = SensorCari.Get()) s->SetRange(kJangkauanBangun);
        if (a) a->SetBool("Jalan", true);
    } else if (!target && !IsCustomAnimasi) {
        if (a) a->SetBool("Jalan", false);
        stuckFor_ = 0.0f;
    }
}

void En_Control_Online::WatchProgress(SceneObject& target) {
    const Vector3 here = Object().Position();
    if (Datar(here, target.Position()) <= kJarakDekat ||
        Datar(here, progressAnchor_) >= kJarakMaju) {
        progressAnchor_ = here;
        stuckFor_ = 0.0f;
        return;
    }
    stuckFor_ += GetWorld().DeltaTime();
    if (stuckFor_ < BatasMacet) return;
    Reseat(target.Position());
    progressAnchor_ = Object().Position();
    stuckFor_ = 0.0f;
}

void En_Control_Online::Reseat(Vector3 toward) {
    NavAgent* nav = MusuhNav.Get();
    auto* navs = GetWorld().GetSystem<NavSystem>();
    const NavMesh* mesh = navs ? navs->Mesh() : nullptr;
    if (!nav || !mesh) return;
    const std::optional<Vector3> on = mesh->NearestPoint(Object().Position());
    if (!on) return;
    // A step along the way it wants to go, on the mesh.
    Vector3 at = *on;
    if (mesh->FindPath(*on, toward, corners_) != NavPathStatus::kNone && corners_.size() >= 2) {
        const Vector3 d = corners_[1] - corners_[0];
        const float len = d.Magnitude();
        if (len > 1e-3f) at = corners_[0] + d * (std::min(1.0f, len) / len);
    }
    if (const std::optional<Vector3> p = mesh->NearestPoint(at)) at = *p;
    nav->Warp(at);
    ++reseats_;
}

void En_Control_Online::SetDriving(bool driving) {
    driving_ = driving;
    if (NavAgent* nav = MusuhNav.Get()) nav->SetEnabled(driving && !IsDead && !pushed_);
    // The driving copy walks its agent with a kinematic body; a push or a death hands the
    // body to physics. The other copies' bodies follow the owner's state.
    if (Rigidbody* body = rb.Get()) body->SetKinematic(!(driving && (pushed_ || IsDead)));
    progressAnchor_ = Object().Position();
    stuckFor_ = 0.0f;
    // A dying enemy handed to this copy is still removed.
    if (driving && IsDead && !deathStarted_) {
        deathStarted_ = true;
        StartRoutine(Mati());
    }
}

// --- contacts --------------------------------------------------------------------------------

bool En_Control_Online::Reports(SceneObject& other) const {
    // One contact, one hit: in a room only the game of the player whose object touched (the
    // bullet's owner, the attacker) reports it; objects of nobody's go to the driving copy.
    if (!InRoom()) return true;
    const net::NetworkIdentity* id = other.GetComponentInParent<net::NetworkIdentity>();
    if (id && id->IsNetworked()) return RoomPath::Acts(GetWorld(), id);
    return Acts();
}

void En_Control_Online::OnTriggerEnter(Collider& other) {
    SceneObject& o = other.Object();
    if (o.CompareTag("Aktivator"))
        if (RangeSensor* s = SensorCari.Get()) s->SetRange(kJangkauanBangun);
    bool reports = false, asked = false;
    for (const DataDMG& entry : DamageList) {
        if (entry.IsCollide || !o.CompareTag(entry.NamaTag)) continue;
        if (!asked) {
            reports = Reports(o);
            asked = true;
        }
        if (!reports) return;
        Hit(entry, o);
        OnHitted.Invoke();
        if (entry.IsPeluru) RemoveBullet(o);
    }
}

void En_Control_Online::OnCollisionEnter(const Collision& collision) {
    SceneObject* o = collision.gameObject;
    if (!o) return;
    bool reports = false, asked = false;
    for (const DataDMG& entry : DamageList) {
        if (!entry.IsCollide || !o->CompareTag(entry.NamaTag)) continue;
        if (!asked) {
            reports = Reports(*o);
            asked = true;
        }
        if (!reports) return;
        Hit(entry, *o);
        if (entry.IsPeluru) RemoveBullet(*o);
    }
}

void En_Control_Online::Hit(const DataDMG& entry, SceneObject& other) {
    // The local player's own round or blow shows the hit marker. Reported hits are all this
    // game's objects', but in a room an object of nobody's (reported by the driving copy) is
    // not the player's.
    const net::NetworkIdentity* by = other.GetComponentInParent<net::NetworkIdentity>();
    if (!InRoom() || (by && by->IsNetworked() && RoomPath::Acts(GetWorld(), by))) TandaKena::Kena();
    TerkenaTembak(entry.Damage);
    Popups::SpawnNumber(GetWorld(), TeksDamage, other.Position(), entry.Damage);
    if (Acts())
        Push(entry.CustomKnock);
    else if (entry.CustomKnock != 0.0f)
        dorong_.Send(entry.CustomKnock);
}

void En_Control_Online::RemoveBullet(SceneObject& bullet) {
    if (!InRoom()) {
        GetWorld().Destroy(bullet);
        return;
    }
    // A bullet without its removal component cannot be taken out of the room: left alone.
    if (SirakAutoDestroy* s = bullet.GetComponent<SirakAutoDestroy>()) s->PeluruHancur();
}

void En_Control_Online::Push(float knock) {
    Rigidbody* body = rb.Get();
    if (!body) return;
    if (!pushed_ && !IsDead) {
        // Off the agent while the push carries the body; the agent is put back where the
        // body ends up, so the two agree again.
        pushed_ = true;
        SetDriving(driving_);
    }
    body->SetVelocity(body->Velocity() - Object().Forward() * knock);
    if (IsDead) return;
    StopRoutine(pushRoutine_);
    pushRoutine_ = StartRoutine(Terpental());
}

Routine En_Control_Online::Terpental() {
    co_await Seconds(LamaTerpental);
    pushed_ = false;
    if (Rigidbody* body = rb.Get()) body->SetVelocity({});
    SetDriving(Acts());
    if (NavAgent* nav = MusuhNav.Get(); nav && nav->IsActiveAndEnabled()) {
        auto* navs = GetWorld().GetSystem<NavSystem>();
        if (std::optional<Vector3> p =
                navs ? navs->NearestPoint(Object().Position()) : std::nullopt)
            nav->Warp(*p);
    }
}

// --- hits and death --------------------------------------------------------------------------

void En_Control_Online::TerkenaTembak(int darah) {
    if (InRoom()) {
        // Every copy applies it, this one first; the driving copy names the killer.
        tertembak_.Send(darah);
        return;
    }
    const int before = HP;
    Tertembak(darah);
    if (RangeSensor* s = SensorCari.Get()) s->SetRange(kJangkauanBangun);
    if (before > 0 && HP <= 0) Killed(0);
}

void En_Control_Online::Tertembak(int darah) {
    auto* net = GetWorld().GetSystem<net::NetworkSystem>();
    ApplyHit(darah, net ? net->LocalActor() : 0);
}

void En_Control_Online::ApplyHit(int darah, net::ActorNumber sender) {
    const int before = HP;
    HP = Kurangi(HP, darah);
    if (En_DarahMusuh* bar = Ui_Darah.Get()) bar->SetDarah(HP, maxHP_);
    KumpulanSuara::Play(SuaraHit());
    if (before <= 0 || HP > 0 || IsDead) return;
    // The hit that took the last health: every copy shows the death; the driving copy plays
    // the rest of it and, in a room, tells everyone whose hit it was.
    IsDead = true;
    if (Animator* a = Anim3D.Get()) a->SetEnabled(false);
    if (ClipPlayer* clip = GetComponent<ClipPlayer>()) clip->Play("putar");
    Object().SetTag("Finish");
    Object().SetLayer(physics::kIgnoreQueriesLayer);
    KumpulanSuara::Play(S_OnBunyiMati);
    KumpulanSuara::Play(SuaraMati());
    if (Acts()) {
        _c_tertembak();
        if (InRoom()) terbunuh_.Send(static_cast<std::int32_t>(sender));
    }
    OnKalah.Invoke();
}

void En_Control_Online::Killed(net::ActorNumber killer) {
    if (killer != 0) {
        auto* net = GetWorld().GetSystem<net::NetworkSystem>();
        if (!net || net->LocalActor() != killer) return;
    }
    if (GameSystemOnline* gso = GameSystemOnline::instance->Get()) gso->TambahScore(Score);
    ShakeRig::ShakeAll(GetWorld(), 0.2f);
}

void En_Control_Online::_c_tertembak() {
    if (deathStarted_) return;
    deathStarted_ = true;
    World& world = GetWorld();
    Random& random = world.GetRandom();
    if (!BarangDrop.empty()) {
        const int pick = random.PickAny(static_cast<int>(BarangDrop.size()));
        const float chance = random.Range(0.0f, 100.0f);
        if (chance <= 50.0f) {
            const std::string& name = BarangDrop[static_cast<std::size_t>(pick)];
            SceneObject* drop =
                RoomPath::CreateForRoom(world, name, Object().Position(), Object().Rotation());
            if (drop)
                if (Rigidbody* body = drop->GetComponent<Rigidbody>())
                    body->AddForce(drop->Up() * 500.0f, physics::ForceMode::Force);
        }
    }
    if (NavAgent* nav = MusuhNav.Get()) world.Destroy(*nav);
    MusuhNav.Reset();
    StopRoutine(pushRoutine_);
    pushed_ = false;
    if (Rigidbody* body = rb.Get()) {
        body->SetKinematic(false);
        body->AddForce(Object().Forward() * -30.0f, physics::ForceMode::Impulse);
        body->AddForce(Object().Up() * 30.0f, physics::ForceMode::Impulse);
    }
    StartRoutine(Mati());
}

void En_Control_Online::PanggilMati() {
    if (deathStarted_) return;
    deathStarted_ = true;
    StartRoutine(Mati());
}

Routine En_Control_Online::Mati() {
    co_await Seconds(3.0f);
    World& world = GetWorld();
    if (!PartikelMati.empty())
        RoomPath::Create(world, PartikelMati, Object().Position(), Quaternion::Identity());
    // The area that made this enemy refills on the copy that removes it, in a room too.
    if (auto* area = dynamic_cast<SpawnCheckerTarget*>(SpawnChecker.Get())) area->CheckNull();
    RoomPath::Destroy(world, Object());
    if (SpawnerMusuhOnline* spawner = SpawnerMusuhOnline::instance->Get()) spawner->MusuhMati();
    KumpulanSuara::Play(SuaraHancur());
}

void En_Control_Online::TerkenaTembakCustom(int id) {
    tertembakCustom_.Send(id);
}

void En_Control_Online::TertembakCustom(int id) {
    ApplyCustomHit(id);
}

void En_Control_Online::ApplyCustomHit(int id) {
    HP = Kurangi(HP, id);
    KumpulanSuara::Play(SuaraHit());
    // Gone at once, for everyone: in a room the copy that acts removes it.
    if (HP <= 0) RoomPath::Destroy(GetWorld(), Object());
}

void En_Control_Online::SpawnItem(const std::string& Obj) {
    GetWorld().Instantiate(Obj, Object().Position(), Object().Rotation());
}

audio::ClipPtr En_Control_Online::SuaraHit() {
    return designer::PickClip(GetWorld(), S_OnHit);
}

audio::ClipPtr En_Control_Online::SuaraMati() {
    return designer::PickClip(GetWorld(), S_OnDead);
}

audio::ClipPtr En_Control_Online::SuaraHancur() {
    return designer::PickClip(GetWorld(), S_OnDestroy);
}

void En_Control_Online::WriteFields(FieldWriter& out) const {
    out.Field("HP", HP);
    out.Field("MaxHP", maxHP_);
    out.Field("IsDead", IsDead);
    out.Field("IsCustomAnimasi", IsCustomAnimasi);
    out.Field("Score", Score);
    out.Field("Reseats", reseats_);
    if (const RangeSensor* s = SensorCari.Get()) out.Field("SensorCari", s->range);
    if (const Animator* a = Anim3D.Get()) out.Field("Jalan", a->GetBool("Jalan"));
}

}  // namespace arena::game
