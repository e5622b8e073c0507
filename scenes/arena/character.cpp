#include "scenes/arena/character.h"

#include <memory>
#include <string>

#include "game/player/langkah_kaki.h"
#include "game/player/player_animation_event.h"
#include "game/player/player_control.h"
#include "game/player/skin_manager.h"
#include "game/ui/hadap_player.h"
#include "game/weapons/sirak_auto_destroy.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/net/engine/network_identity.h"
#include "platform/net/engine/network_transform.h"
#include "platform/physics/collider.h"
#include "platform/sensors/range_sensor.h"
#include "platform/ui/text.h"
#include "scenes/arena/animation_sync.h"
#include "scenes/arena/pickups.h"
#include "scenes/arena/weapons.h"
#include "scenes/kit/parts.h"
#include "scenes/skins.h"

namespace arena::scenes {
namespace {

using graphics::Material;
using graphics::MeshRenderer;
using graphics::Primitive;

constexpr Color kKulit = Color::Hex(0xF1C27D);
constexpr Color kMata = Color::Hex(0x1B1B1B);
constexpr Color kEfek = Color::Hex(0xFFF3B0);

// Animation parameter names, shared with the character's components.
constexpr const char* kX = "X";
constexpr const char* kY = "Y";
constexpr const char* kJalan = "Jalan";
constexpr const char* kLoncat = "Loncat";
constexpr const char* kIsTembak = "IsTembak";
constexpr const char* kIsPakeSenjata = "IsPakeSenjata";
constexpr const char* kAttack = "Attack";
constexpr const char* kKnocked = "Knocked";

std::shared_ptr<const AnimatorController> MakeController() {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat(kX);
    c->AddFloat(kY);
    c->AddBool(kJalan);
    c->AddBool(kLoncat);
    c->AddBool(kIsTembak);
    c->AddBool(kIsPakeSenjata);
    c->AddTrigger(kAttack);
    c->AddTrigger(kKnocked);

    c->AddState("Idle", 1.2f, true)
        .WithPose(Pose{}.Swing("Badan", PoseChannel::LocalScale, {1, 1, 1}, {1.0f, 1.03f, 1.0f}));
    c->AddState("Jalan", 0.6f, true)
        .WithPose(Pose{}.Swing("Badan", PoseChannel::LocalEulerAngles, {0, -6, 0}, {0, 6, 0}));
    c->AddState("Loncat", 0.8f, true)
        .WithPose(Pose{}.Swing("Badan", PoseChannel::LocalScale, {1.0f, 0.92f, 1.0f}, {1, 1, 1}));
    c->AddState("Bidik", 1.0f, true);
    c->AddState("Tembak", 0.2f, true)
        .WithPose(Pose{}.Swing("Badan", PoseChannel::LocalEulerAngles, {-4, 0, 0}, {0, 0, 0}));
    // The blow lands halfway through the swing.
    // A swing that cuts a knock-back short ends the knock-back too, or the character would
    // stay knocked (and unable to walk) for good.
    c->AddState("Serang", 0.5f)
        .Event(0.0f, "CheckKnock")
        .Event(0.2f, "PlayAnim", 0)
        .WithPose(Pose{}.Swing("Badan", PoseChannel::LocalEulerAngles, {0, -50, 0}, {0, 70, 0}));
    // The knock-back ends with its animation.
    c->AddState("Terpental", 0.45f)
        .EventAtFraction(1.0f, "CheckKnock")
        .WithPose(Pose{}.Swing("Badan", PoseChannel::LocalEulerAngles, {-25, 0, 0}, {0, 0, 0}));

    c->AddAnyStateTransition("Terpental").WhenTrigger(kKnocked);
    c->AddAnyStateTransition("Serang").WhenTrigger(kAttack).WhenBool(kIsPakeSenjata, false);
    c->AddTransition("Serang", "Idle").ExitTime(1.0f);
    c->AddTransition("Terpental", "Idle").ExitTime(1.0f);
    for (const char* from : {"Idle", "Jalan", "Bidik", "Tembak"})
        c->AddTransition(from, "Loncat").WhenBool(kLoncat, true);
    c->AddTransition("Loncat", "Idle").WhenBool(kLoncat, false);
    c->AddTransition("Idle", "Jalan").WhenBool(kJalan, true).WhenBool(kIsPakeSenjata, false);
    c->AddTransition("Jalan", "Idle").WhenBool(kJalan, false);
    c->AddTransition("Jalan", "Bidik").WhenBool(kIsPakeSenjata, true);
    c->AddTransition("Idle", "Bidik").WhenBool(kIsPakeSenjata, true);
    c->AddTransition("Bidik", "Idle").WhenBool(kIsPakeSenjata, false);
    c->AddTransition("Bidik", "Tembak").WhenBool(kIsTembak, true);
    c->AddTransition("Tembak", "Bidik").WhenBool(kIsTembak, false);
    return c;
}

void BuildCharacter(SceneObject& root,
                    const std::shared_ptr<const AnimatorController>& controller) {
    World& w = root.GetWorld();
    root.SetTag("Player");
    auto& identity = root.AddComponent<net::NetworkIdentity>();
    (void)identity;

    auto& body = root.AddComponent<Rigidbody>();
    body.mass = 1.0f;
    body.freezeRotation = {true, true, true};  // the character's facing is set by its logic
    body.neverSleep = true;
    auto& capsule = root.AddComponent<CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    kit::BlobShadow(root, 1.1f);
    capsule.center = {0.0f, 0.9f, 0.0f};
    auto& source = root.AddComponent<audio::AudioSource>();
    source.volume = 0.9f;

    // Body from primitives: the torso carries the skin.
    const auto skins = Skins();
    SceneObject& badan = kit::Part(root, "Badan", Primitive::Capsule, skins[0].body,
                                   {0.75f, 1.2f, 0.6f}, {}, "Skin0");
    badan.SetLocalPosition({0.0f, 0.95f, 0.0f});
    auto& torso = *badan.GetComponent<MeshRenderer>();
    SceneObject& kepala =
        kit::Part(badan, "Kepala", Primitive::Sphere, kKulit, {0.5f, 0.5f, 0.5f}, {}, "Kulit");
    kepala.SetLocalPosition({0.0f, 0.85f, 0.0f});
    for (float side : {-0.1f, 0.1f})
        kit::Part(kepala, "Mata", Primitive::Sphere, kMata, {0.08f, 0.08f, 0.05f})
            .SetLocalPosition({side, 0.05f, 0.22f});
    kit::Part(badan, "Sabuk", Primitive::Cylinder, skins[0].accent, {0.78f, 0.1f, 0.63f})
        .SetLocalPosition({0.0f, -0.2f, 0.0f});
    for (float side : {-0.18f, 0.18f})
        kit::Part(root, "Kaki", Primitive::Capsule, Color::Hex(0x2D3142), {0.22f, 0.5f, 0.22f})
            .SetLocalPosition({side, 0.25f, 0.0f});

    auto& skin = root.AddComponent<game::SkinManager>();
    skin.renderer = Ref<graphics::MeshRenderer>(&torso);
    for (std::size_t i = 0; i < skins.size(); ++i)
        skin.KumpulanSkin.push_back(Material{"Skin" + std::to_string(i), skins[i].body});

    // Muzzle, name label, the blow's anchor.
    WeaponAnchors anchors;
    SceneObject& muzzle = w.CreateObject("TempatSpawn", &root);
    muzzle.SetLocalPosition(anchors.hand + Vector3{0.0f, 0.05f, 0.9f});
    // The name over the head turns to the camera; the text under it turns half about, as the
    // enemies' bars do, so it is read from the front and not mirrored.
    SceneObject& label = w.CreateObject("TempatNama", &root);
    label.SetLocalPosition({0.0f, 2.35f, 0.0f});
    label.AddComponent<game::HadapPlayer>();
    SceneObject& teks = w.CreateObject("TeksNama", &label);
    teks.SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    auto& nama = teks.AddComponent<Text3D>("");
    nama.size = 0.35f;
    nama.color = Color::White();
    SceneObject& tempatSerangan = w.CreateObject("TempatSerangan", &root);
    tempatSerangan.SetLocalPosition({0.0f, 1.0f, 1.1f});

    auto& sensor = root.AddComponent<RangeSensor>();
    sensor.range = 2.5f;
    sensor.detectTags = {"Enemy"};

    auto& pc = root.AddComponent<game::PlayerControl>();
    pc.P_DataSpeed = 7.0f;
    pc.P_Jump = 420.0f;  // a continuous force over one physics step: about 7 m/s upward
    pc.HP = 100;
    pc.IDSenjata = 1;
    pc.BisaLoncat = true;
    pc.IsPakeSenjata = false;
    pc.SensorAtk = Ref<RangeSensor>(&sensor);
    pc.TempatSpawn = Ref<SceneObject>(&muzzle);
    pc.TeksNama = Ref<Text3D>(&nama);
    // The camera looks at the chest from 6.5 m behind, so its height sets its pitch. With a
    // gun it comes down to 1.1 (under a degree down) and the aiming camera steps forward to
    // 3.3 m behind, over the right shoulder and 0.35 up: its centre ray crosses the arena
    // between 1.3 m high at 5 m and 0.9 m at 30 m, where the enemies' bodies are, so aiming
    // straight ahead hits them. Dragging down only looks up from there. The melee camera
    // keeps above the gun's, so putting the gun away lifts it clear of the character's head.
    pc.Akhir = {0.0f, 0.0f, 6.5f};
    pc.CustomCameraPos = {0.9f, 0.35f, 3.2f};
    pc.ClampMaxY = {7.0f, 1.1f};
    pc.ClampMinY = {2.0f, 0.6f};
    pc.CameraAngle = 0.0f;
    pc.CameraAngleY = 3.5f;
    pc.CameraSpeed = {0.25f, 0.012f};
    for (const SkinDef& s : skins) pc.ListGambarKarakter.push_back({"portrait", s.body});
    pc.ListBisaLoncat = {kTagLantai, kTagRintangan};
    AddPickUpTable(pc);
    AddDamageTable(pc);

    AddWeapons(root, anchors);

    auto& events = root.AddComponent<game::PlayerAnimationEvent>();
    events.SpawnObject = {kEfekSerangan};
    events.SpawnPos = {Ref<SceneObject>(&tempatSerangan)};
    auto* audio = w.GetSystem<audio::AudioSystem>();
    game::SuaraSerangan swing;
    if (audio) swing.Clip = {audio->Clip("melee"), audio->Clip("hit"), audio->Clip("melee")};
    if (audio) pc.SuaraMati = audio->Clip("death");
    auto& langkah = root.AddComponent<game::LangkahKaki>();
    if (audio) langkah.Clip = audio->Clip("footstep");
    events.SpawnClip = {swing};

    auto& animator = root.AddComponent<Animator>(controller);
    animator.BindEvent("PlayAnim", &events, &game::PlayerAnimationEvent::PlayAnim);
    animator.BindEvent("CheckKnock", &pc, &game::PlayerControl::CheckKnock);

    auto& nt = root.AddComponent<net::NetworkTransform>();
    nt.sendRate = 20.0f;
    nt.snapDistance = 3.0f;  // a walk covers 0.35 between poses; more is a respawn
    SyncAnimation(nt, animator, {kX, kY}, {kJalan, kLoncat, kIsTembak, kIsPakeSenjata});
}

void BuildAttackEffect(SceneObject& root) {
    root.SetTag(kTagSerangan);
    root.AddComponent<net::NetworkIdentity>();
    kit::Shape(root, Primitive::Sphere, {kEfek, 0.8f, true}, {1.6f, 0.25f, 1.0f}, {}, "Efek");
    kit::Sphere(root, 0.9f, {}, true);
    root.AddComponent<game::SirakAutoDestroy>().Timer = 0.35f;
}

}  // namespace

void RegisterCharacterTemplates(World& world) {
    auto controller = MakeController();
    world.RegisterTemplate(kKarakter,
                           [controller](SceneObject& root) { BuildCharacter(root, controller); });
    world.RegisterTemplate(kEfekSerangan, BuildAttackEffect);
}

}  // namespace arena::scenes
