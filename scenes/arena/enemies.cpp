/*
 * Builds the two kinds of enemy, their effects and damage text, and the spawner that brings them
 * in by levels. An EnemyDef holds what is particular to a kind; RegisterEnemyTemplates makes a
 * controller from it and registers a template that runs BuildEnemy with both. BuildEnemy creates
 * the body, sensors and hit volume before the components that drive them, because those are handed
 * their addresses. A blow starts with the Serang trigger and runs as a timed state whose events
 * call back into En_Control_Online and PemicuSerangan. Templates are found by name, so names in
 * spawn lists must match registered ones.
 */
#include "scenes/arena/enemies.h"

#include <memory>
#include <string>

#include "game/enemies/en_control_online.h"
#include "game/enemies/en_darah_musuh.h"
#include "game/enemies/musuh_auto_skin.h"
#include "game/enemies/pemicu_serangan.h"
#include "game/enemies/spawner_musuh_online.h"
#include "game/ui/hadap_player.h"
#include "game/weapons/l_auto_destroy.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/fx/floating_text.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/engine/network_identity.h"
#include "platform/net/engine/network_transform.h"
#include "platform/physics/collider.h"
#include "platform/sensors/range_sensor.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/arena/animation_sync.h"
#include "scenes/arena/character.h"
#include "scenes/arena/pickups.h"
#include "scenes/arena/weapons.h"
#include "scenes/kit/parts.h"
#include "scenes/kit/widgets.h"

namespace arena::scenes {
namespace {

using graphics::Material;
using graphics::Primitive;

// These name animator parameters. The states "Jalan" and "Serang" have the same text but are
// separate things, so renaming a parameter does not rename its state.
constexpr const char* kJalan = "Jalan";
constexpr const char* kSerang = "Serang";

constexpr Color kMata = Color::Hex(0xFFF59D);
constexpr Color kTanduk = Color::Hex(0x2B2D42);
constexpr Color kLatarBar = Color::Hex(0x1B1F27, 0.85f);
constexpr Color kIsiBar = Color::Hex(0xE53935);

// What sets the two kinds apart; everything else they share.
struct EnemyDef {
    // Doubles as the name the template is registered under and as the start of the skin material's
    // name.
    const char* name;
    // Goes on the hit volume, so what is struck can tell a light blow from a heavy one.
    const char* blowTag;
    Color skin;
    float scale;  // of the body, about 1.8 units tall at 1
    int hp;
    int score;
    float speed;
    float acceleration;
    float searchRange;
    // Used at 0.6 of its value, both for where the agent stops and for the attack sensor's radius.
    float attackRange;
    float attackInterval;
    // Length of the Serang state. The hit window is set in fractions of it, so a longer swing also
    // stays open longer.
    float attackTime;  // the swing, seconds
    float mass;
    std::vector<std::string> names;
    std::vector<std::string> drops;
};

// The values follow the field order of EnemyDef, so a field added in the middle shifts those after
// it. The static is built on the first call and lives until the program ends, which lets the
// templates keep a pointer to it.
const EnemyDef& Cepat() {
    // Quick and frail: it runs at the player and bursts on its first bite.
    static const EnemyDef d{kMusuhCepat,
                            kTagSeranganMusuh,
                            Color::Hex(0xE2463A),
                            0.8f,
                            30,
                            100,
                            5.2f,
                            14.0f,
                            60.0f,
                            1.7f,
                            1.0f,
                            0.5f,
                            6.0f,
                            {"Gigit", "Lincah", "Kilat", "Cepat"},
                            {kKoin, kKoin, kAmunisiPistol}};
    return d;
}

const EnemyDef& Kuat() {
    // Slow and heavy: it takes many shots and hits hard, again and again.
    static const EnemyDef d{kMusuhKuat,
                            kTagSeranganMusuhKuat,
                            Color::Hex(0x7B4FC9),
                            1.3f,
                            180,
                            300,
                            2.3f,
                            6.0f,
                            16.0f,
                            2.6f,
                            1.6f,
                            0.8f,
                            14.0f,
                            {"Raksasa", "Batu", "Gada", "Kuat"},
                            {kGem, kAmunisiSenapan, kBintang, kKoin}};
    return d;
}

// Goes from a to b at half time and back to a. The last key equals the first, so a looping state
// repeats without a jump.
PoseTrack Bob(std::string target, PoseChannel channel, Vector3 a, Vector3 b) {
    return {std::move(target), channel, {{0.0f, a}, {0.5f, b}, {1.0f, a}}};
}

// Every enemy of a kind shares the one controller made here, so it holds just what is fixed for
// the kind: the walk's pace and the length of the swing.
std::shared_ptr<const AnimatorController> MakeController(const EnemyDef& d) {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool(kJalan);
    c->AddTrigger(kSerang);
    Pose idle;
    idle.tracks.push_back(Bob("Model", PoseChannel::LocalScale, {1, 1, 1}, {1.04f, 0.96f, 1.04f}));
    c->AddState("Idle", 1.4f, true).WithPose(idle);
    Pose walk;
    walk.tracks.push_back(Bob("Model", PoseChannel::LocalEulerAngles, {0, 0, -7}, {0, 0, 7}));
    walk.tracks.push_back(Bob("Model", PoseChannel::LocalPosition, {0, 0, 0}, {0, 0.12f, 0}));
    // The step follows the speed: 5.2 gives a 0.35 second cycle, 2.3 gives 0.8.
    c->AddState("Jalan", d.speed > 4.0f ? 0.35f : 0.8f, true).WithPose(walk);
    // The blow: the chase pauses, the hit volume opens for the middle of the lunge.
    Pose lunge;
    // The furthest reach, 0.6 forward at 45% of the swing, falls inside the 35% to 60% in which
    // the hit volume is open.
    lunge.tracks.push_back({"Model",
                            PoseChannel::LocalPosition,
                            {{0.0f, {0, 0, 0}}, {0.45f, {0, 0, 0.6f}}, {1.0f, {0, 0, 0}}}});
    lunge.tracks.push_back({"Model",
                            PoseChannel::LocalEulerAngles,
                            {{0.0f, {-10, 0, 0}}, {0.45f, {25, 0, 0}}, {1.0f, {0, 0, 0}}}});
    // With a swing of 0.5 seconds the volume opens at 0.175 and closes at 0.3; with 0.8 it opens
    // at 0.28 and closes at 0.48. The closing events matter as much as the opening ones: without
    // them the volume would stay open and the chase paused after the swing.
    c->AddState("Serang", d.attackTime)
        .Event(0.0f, "GantiAnimasi", 1)
        .EventAtFraction(0.35f, "Pukul", 1)
        .EventAtFraction(0.6f, "Pukul", 0)
        .EventAtFraction(1.0f, "GantiAnimasi", 0)
        .WithPose(lunge);
    // A blow can start from standing or walking. It ends in Idle, and an enemy whose walk bool is
    // still set moves on to Jalan from there.
    c->AddAnyStateTransition("Serang").WhenTrigger(kSerang);
    c->AddTransition("Serang", "Idle").ExitTime(1.0f);
    c->AddTransition("Idle", "Jalan").WhenBool(kJalan, true);
    c->AddTransition("Jalan", "Idle").WhenBool(kJalan, false);
    return c;
}

// The bar over the enemy: a world-space canvas that faces the camera, the enemy's name above
// a red fill 1000 units wide at full health.
game::En_DarahMusuh& BuildHealthBar(SceneObject& root, float height, const EnemyDef& d) {
    World& w = root.GetWorld();
    SceneObject& bar = w.CreateObject("UI_Darah", &root);
    bar.SetLocalPosition({0.0f, height, 0.0f});
    bar.AddComponent<game::HadapPlayer>();
    // The bar faces the camera with its back turned to the looker's side of the canvas, so
    // the canvas under it turns half about: it is read from the front, the fill from the left.
    SceneObject& face = w.CreateObject("Kanvas", &bar);
    face.SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    // Brings canvas units down to world size: 1040 units come to 1.56 across and 110 to about 0.17
    // high.
    face.SetLocalScale({0.0015f, 0.0015f, 0.0015f});
    auto& canvas = face.AddComponent<Canvas>();
    canvas.space = CanvasSpace::World;
    face.AddComponent<RectTransform>().sizeDelta = {1040.0f, 110.0f};

    kit::Cover(face, "Latar").AddComponent<Image>().color = kLatarBar;
    // The fill starts 20 units in and is 1000 wide, which leaves 20 at the other end of the 1040.
    // Its pivot is on the left edge, so a smaller width drains it towards the left.
    Image& fill =
        kit::Panel(*face.FindChild("Latar"), "Darah",
                   {{0.0f, 0.5f}, {20.0f, 0.0f}, {1000.0f, 71.6f}, {0.0f, 0.5f}}, kIsiBar);
    auto& fillRect = *fill.Object().GetComponent<RectTransform>();
    Text& name = kit::Label(face, "TeksNamaMusuh", "",
                            {{0.5f, 1.0f}, {0.0f, 110.0f}, {1200.0f, 200.0f}}, 170);
    name.color = Color::White();

    auto& ui = bar.AddComponent<game::En_DarahMusuh>();
    ui.Darah = &fillRect;
    ui.TeksNamaMusuh = &name;
    ui.KumpulanNamaMusuh = d.names;
    return ui;
}

// The definition and the controller are shared by all enemies of the kind, so anything that
// changes during a fight has to live in this object's own components.
void BuildEnemy(SceneObject& root, const EnemyDef& d,
                const std::shared_ptr<const AnimatorController>& controller) {
    World& w = root.GetWorld();
    // Multiplies the body's sizes and offsets so that collider, agent and looks stay in step. The
    // pose offsets in MakeController and the bar's width are not scaled.
    const float s = d.scale;
    root.SetTag("Enemy");
    root.AddComponent<net::NetworkIdentity>();
    auto& body = root.AddComponent<Rigidbody>();
    body.mass = d.mass;
    body.isKinematic = true;  // walked by its agent; a push or a death hands it to physics
    body.freezeRotation = {true, true, true};
    body.drag = 0.9f;
    auto& capsule = root.AddComponent<CapsuleCollider>();
    // The centre is half the height, so the capsule stands on the root's origin: at scale 0.8 it
    // is 1.44 high with its centre at 0.72.
    capsule.radius = 0.42f * s;
    capsule.height = 1.8f * s;
    capsule.center = {0.0f, 0.9f * s, 0.0f};
    kit::BlobShadow(root, 1.2f * s);

    auto& nav = root.AddComponent<NavAgent>();
    nav.speed = d.speed;
    nav.acceleration = d.acceleration;
    nav.radius = 0.42f * s;
    nav.height = 1.8f * s;
    // Stops at 1.02 for an attack range of 1.7 and at 1.56 for 2.6. The attack sensor below has
    // the same radius, so change the two together, or the enemy may halt where no blow starts.
    nav.stoppingDistance = d.attackRange * 0.6f;
    nav.angularSpeed = 540.0f;

    // The body turns and bobs under "Model"; the skin covers the body, not the eyes and horns.
    SceneObject& model = w.CreateObject("Model", &root);
    // The pose tracks look for "Model" by name, and this body hangs under it, so head and arms
    // move with it. The parts are white because their colour comes from the skin material.
    SceneObject& badan = kit::Part(model, "Badan", Primitive::Capsule, Color::White(),
                                   {0.85f * s, 1.25f * s, 0.75f * s});
    badan.SetLocalPosition({0.0f, 0.85f * s, 0.0f});
    kit::Part(badan, "Kepala", Primitive::Sphere, Color::White(), {0.62f * s, 0.55f * s, 0.6f * s})
        .SetLocalPosition({0.0f, 0.72f * s, 0.08f * s});
    // The side mirrors both the offset and the roll, giving a left and a right arm from the same
    // numbers.
    for (float side : {-1.0f, 1.0f}) {
        SceneObject& lengan = kit::Part(badan, "Lengan", Primitive::Capsule, Color::White(),
                                        {0.2f * s, 0.7f * s, 0.2f * s});
        lengan.SetLocalPosition({side * 0.5f * s, 0.05f * s, 0.15f * s});
        lengan.SetLocalEulerAngles({70.0f, 0.0f, side * 10.0f});
    }
    auto& skin = badan.AddComponent<game::MusuhAutoSkin>();
    skin.Mat = Material{std::string(d.name) + "Kulit", d.skin, 0.15f};
    for (float side : {-1.0f, 1.0f}) {
        kit::Part(model, "Mata", Primitive::Sphere, {kMata, 0.9f}, {0.12f * s, 0.1f * s, 0.06f * s},
                  {}, "MataMusuh")
            .SetLocalPosition({side * 0.13f * s, 1.62f * s, 0.36f * s});
        SceneObject& tanduk = kit::Part(model, "Tanduk", Primitive::Cylinder, kTanduk,
                                        {0.07f * s, 0.3f * s, 0.07f * s});
        tanduk.SetLocalPosition({side * 0.2f * s, 1.9f * s, 0.05f * s});
        tanduk.SetLocalEulerAngles({0.0f, 0.0f, -side * 25.0f});
    }

    // The death spin.
    auto& clips = root.AddComponent<ClipPlayer>();
    // A turn of 720 degrees ends facing the same way as 0, so the loop shows no seam. Nothing
    // starts the clip here; the control component gets the player through Anim.
    clips.AddClip("putar", 0.6f, true)
        .WithPose(Pose{}.Swing("Model", PoseChannel::LocalEulerAngles, {0, 0, 0}, {0, 720, 0}));

    // Sensors: the search finds players to chase; the attack one, close by, starts the blow.
    SceneObject& cari = w.CreateObject("SensorCari", &root);
    auto& search = cari.AddComponent<RangeSensor>();
    search.range = d.searchRange;
    search.detectTags = {"Player"};
    SceneObject& atk = w.CreateObject("SensorATK", &root);
    atk.SetLocalPosition({0.0f, 0.9f * s, 0.4f * s});
    auto& attack = atk.AddComponent<RangeSensor>();
    // The sensor sits 0.4 of the scale ahead of the root, so at scale 0.8 it reaches 0.32 + 1.02 =
    // 1.34 forward at its own height.
    attack.range = d.attackRange * 0.6f;
    attack.detectTags = {"Player"};

    // The blow: a trigger in front of the enemy, open only in the middle of the swing.
    SceneObject& area = w.CreateObject("AreaSerangan", &root);
    area.SetTag(d.blowTag);
    area.SetLocalPosition({0.0f, 0.9f * s, 0.75f * s});
    kit::Sphere(area, 0.55f * s, {}, true);
    // Starts closed, or a newly built enemy would hurt players by touch before its first swing.
    area.SetActive(false);

    auto& animator = root.AddComponent<Animator>(controller);
    auto& bar = BuildHealthBar(root, 2.25f * s, d);

    auto* audio = w.GetSystem<audio::AudioSystem>();
    // Without an audio system this gives null clips, and the enemy is built the same way but for
    // its sounds.
    auto clip = [audio](const char* n) { return audio ? audio->Clip(n) : nullptr; };
    auto& e = root.AddComponent<game::En_Control_Online>();
    e.MusuhNav = &nav;
    e.TipeMusuh = game::En_Control_Online::Data::Penyerang;
    e.Karakter = &model;
    e.Anim3D = &animator;
    e.Anim = &clips;
    e.HP = d.hp;
    e.Ui_Darah = &bar;
    e.Score = d.score;
    e.SensorCari = &search;
    e.SensorATK = &attack;
    e.BarangDrop = d.drops;
    e.PartikelMati = kEfekMatiMusuh;
    e.S_OnBunyiMati = clip("death");
    e.S_OnHit = {clip("hit"), clip("hit")};
    e.S_OnDead = {clip("defeat"), clip("defeat")};
    e.S_OnDestroy = {clip("explosion"), clip("explosion")};
    e.TeksDamage = kTeksDamageMusuh;
    // Bullets are solid and fast, so they hit by collision; the blade's swing is a trigger.
    game::DataDMG pistol;
    pistol.NamaTag = kPeluruPistol;
    pistol.IsPeluru = true;
    pistol.IsCollide = true;
    pistol.Damage = 20;
    pistol.CustomKnock = 1.5f;
    // Copied after the bullet flags are set, so the rifle's entry keeps them and changes just the
    // tag, the damage and the knock. The blade's entry below starts from the defaults instead,
    // since it must not be taken for a solid bullet.
    game::DataDMG senapan = pistol;
    senapan.NamaTag = kPeluruSenapan;
    senapan.Damage = 12;
    senapan.CustomKnock = 1.0f;
    game::DataDMG pedang;
    // The same tag that the melee effect is given in its own template; the entry is matched to the
    // blow by it.
    pedang.NamaTag = kTagSerangan;
    pedang.Damage = 35;
    pedang.CustomKnock = 5.0f;
    e.DamageList = {pistol, senapan, pedang};

    auto& pemicu = root.AddComponent<game::PemicuSerangan>();
    pemicu.Musuh = &e;
    pemicu.AreaSerangan = &area;
    pemicu.JedaSerang = d.attackInterval;
    // These names must match the events of the Serang state letter for letter, and each event
    // passes its 1 or 0 to the method bound here.
    animator.BindEvent("GantiAnimasi", &e, &game::En_Control_Online::GantiAnimasi);
    animator.BindEvent("Pukul", &pemicu, &game::PemicuSerangan::Pukul);

    auto& nt = root.AddComponent<net::NetworkTransform>();
    nt.sendRate = 20.0f;
    nt.snapDistance = 4.0f;  // a re-seat or a spawn, never a walk between two poses
    // One bool and no floats make a payload of six bytes. The trigger is not sent: a copy starts
    // the swing from the state's index, so both ends need the same states in the same order.
    SyncAnimation(nt, animator, {}, {kJalan});
}

void BuildSpawnEffect(SceneObject& root) {
    // A ring of light where the enemy rises.
    root.AddComponent<net::NetworkIdentity>();
    kit::Part(root, "Cincin", Primitive::Cylinder, {Color::Hex(0xB388FF, 0.7f), 1.0f, true},
              {1.8f, 0.05f, 1.8f}, {}, "CincinSpawn")
        .SetLocalPosition({0.0f, 0.05f, 0.0f});
    kit::Part(root, "Tiang", Primitive::Cylinder, {Color::Hex(0xE1BEE7, 0.35f), 1.0f, true},
              {1.0f, 2.4f, 1.0f}, {}, "TiangSpawn")
        .SetLocalPosition({0.0f, 1.2f, 0.0f});
    auto& clips = root.AddComponent<ClipPlayer>();
    clips.AddClip("naik", 0.9f)
        .WithPose(Pose{}
                      .Swing("Tiang", PoseChannel::LocalScale, {1, 0.1f, 1}, {0.2f, 1.4f, 0.2f})
                      .Swing("Cincin", PoseChannel::LocalScale, {0.3f, 1, 0.3f}, {1.3f, 1, 1.3f}));
    clips.playOnStart = "naik";
    // Equal to the length of the clip, so the effect lasts as long as its animation. Change both
    // together.
    root.AddComponent<game::L_AutoDestroy>().CustomTime = 0.9f;
}

void BuildRemovalEffect(SceneObject& root) {
    // A puff where the body was.
    root.AddComponent<net::NetworkIdentity>();
    kit::Part(root, "Asap", Primitive::Sphere, {Color::Hex(0xCFD8DC, 0.6f), 0.5f, true},
              {1.2f, 1.2f, 1.2f}, {}, "AsapMati")
        .SetLocalPosition({0.0f, 0.6f, 0.0f});
    auto& clips = root.AddComponent<ClipPlayer>();
    clips.AddClip("mekar", 0.7f)
        .WithPose(
            Pose{}.Swing("Asap", PoseChannel::LocalScale, {0.4f, 0.4f, 0.4f}, {2.2f, 1.6f, 2.2f}));
    clips.playOnStart = "mekar";
    // Matches the 0.7 seconds of the clip, as in the spawn effect.
    root.AddComponent<game::L_AutoDestroy>().CustomTime = 0.7f;
}

}  // namespace

void RegisterEnemyTemplates(World& world) {
    // The loop variable points at the statics, so the pointer each template captures stays good
    // after this function returns. The controller is captured by shared pointer and lives as long
    // as the template does.
    for (const EnemyDef* d : {&Cepat(), &Kuat()}) {
        auto controller = MakeController(*d);
        world.RegisterTemplate(
            d->name, [d, controller](SceneObject& root) { BuildEnemy(root, *d, controller); });
    }
    world.RegisterTemplate(kEfekSpawnMusuh, BuildSpawnEffect);
    world.RegisterTemplate(kEfekMatiMusuh, BuildRemovalEffect);
    // Unlike the two effects above, the damage text has no network identity.
    world.RegisterTemplate(kTeksDamageMusuh, [](SceneObject& root) {
        auto& t = root.AddComponent<FloatingText>();
        t.color = Color::Hex(0xFFEB3B);
        t.size = 0.5f;
        t.lifetime = 0.8f;
        t.riseSpeed = 1.8f;
    });
}

// Each point has a coordinate 25 or 26 from the middle, so enemies come in from the arena's edges
// and not on top of the fight.
std::vector<Ref<SceneObject>> BuildEnemySpawnPoints(World& w) {
    const Vector3 points[] = {{-26, 0, -8}, {26, 0, 8},   {-8, 0, 26},
                              {8, 0, -26},  {26, 0, -26}, {0, 0, 25}};
    return kit::Markers(w, "PosSpawnMusuh", points);
}

// The callback borrows both the world and the points by reference, so it has to run before
// BuildObject returns. The lookup at the end relies on the same thing.
game::SpawnerMusuhOnline& BuildWaveSpawner(World& w, std::vector<Ref<SceneObject>> points) {
    SceneObject& o = w.BuildObject("SpawnerMusuhOnline", [&w, &points](SceneObject& root) {
        root.AddComponent<net::NetworkIdentity>().SetSceneId(kSceneIdSpawnerMusuh);
        auto& sp = root.AddComponent<game::SpawnerMusuhOnline>();
        // Five kills end the first level, then each level asks for a few more; the brutes
        // join at level 2 and take over from level 4. The last template of a level is never
        // drawn, so a level that mixes two kinds lists a third entry.
        sp.DataNaikLevel = {5, 7, 9, 12};
        // One list for each entry of DataNaikLevel. Leaving out the last entry, level 2 draws from
        // two biters and a brute, level 3 from one of each, and level 4 from two brutes and a
        // biter.
        sp.GameLevel = {{{kMusuhCepat}},
                        {{kMusuhCepat, kMusuhCepat, kMusuhKuat, kMusuhCepat}},
                        {{kMusuhCepat, kMusuhKuat, kMusuhCepat}},
                        {{kMusuhKuat, kMusuhCepat, kMusuhKuat, kMusuhKuat}}};
        sp.ObjMusuh = {kMusuhCepat, kMusuhKuat};
        sp.ObjMusuh_Partikel = {kEfekSpawnMusuh};
        // Empties the caller's list, so this callback can fill just one spawner.
        sp.PosSpawn = std::move(points);
        sp.WaktuSpawn = {3.5f};
        sp.BatasMusuh = 4;
        if (auto* audio = w.GetSystem<audio::AudioSystem>())
            sp.S_OnSpawnEnemy = {audio->Clip("spawn"), audio->Clip("spawn")};
    });
    return *o.GetComponent<game::SpawnerMusuhOnline>();
}

}  // namespace arena::scenes
