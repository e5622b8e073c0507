/*
 * Turns plain numbers into the tap arena's enemies and effects. Registration stores one builder
 * per template name; a builder receives an empty root object and adds parts, components and
 * settings to it. Both enemies go through BuildMusuh and differ only in their JenisMusuh row, and
 * both effects go through BuildEfek. The animations find the body by the child name "Badan", so
 * that name must stay the same in MakeWalk and BuildMusuh.
 */
#include "scenes/tap_arena/tap_arena_templates.h"

#include <memory>

#include "game/tap_arena/en_control.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"
#include "scenes/kit/parts.h"

namespace arena::scenes {
namespace {

using graphics::Primitive;

// One row describes one kind of enemy; tinggi and radius size the visible body, the collider and
// the agent alike, so the three stay in step.
struct JenisMusuh {
    const char* nama;
    Color warna;
    Color aksen;
    float tinggi;  // body height
    float radius;
    float mass;  // turns the knock-back and throw impulses into motion
    float speed;
    int hp;
    float score;
};

// At full speed the straight 32 units from the spawn line to the pad take about 9.4 seconds at
// 3.4, and about 16.8 at the 1.9 of kBesar.
constexpr JenisMusuh kKecil{
    "MusuhKecil", Color::Hex(0xE04848), Color::Hex(0xFFD166), 1.7f, 0.5f, 3.0f, 3.4f, 1, 100.0f};
constexpr JenisMusuh kBesar{
    "MusuhBesar", Color::Hex(0x7B3FC4), Color::Hex(0x4DE1C1), 2.3f, 0.75f, 5.0f, 1.9f, 3, 300.0f};

std::shared_ptr<const AnimatorController> MakeWalk() {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Diam", 1.0f, true);
    // The walk rocks the body 8 degrees to either side about its z axis.
    c->AddState("Jalan", 0.5f, true)
        .WithPose(Pose{}.Swing("Badan", PoseChannel::LocalEulerAngles, {0, 0, -8}, {0, 0, 8}));
    return c;
}

void BuildMusuh(SceneObject& root, const JenisMusuh& jenis,
                const std::shared_ptr<const AnimatorController>& walk) {
    World& w = root.GetWorld();
    root.SetTag("Enemy");

    auto& body = root.AddComponent<Rigidbody>();
    // An impulse of 15 changes the speed of the small enemy by 15 / 3 = 5, and that of the large
    // one by 15 / 5 = 3.
    body.mass = jenis.mass;
    body.drag = 0.9f;
    body.freezeRotation = {true, true, true};  // the agent turns it; the spin is its pose
    auto& capsule = root.AddComponent<CapsuleCollider>();
    capsule.radius = jenis.radius;
    capsule.height = jenis.tinggi;
    // Half the height puts the capsule's foot at the root's origin: a height of 1.7 gives a centre
    // at 0.85. The visible body is raised by the same amount below.
    capsule.center = {0.0f, jenis.tinggi * 0.5f, 0.0f};

    auto& nav = root.AddComponent<NavAgent>();
    nav.speed = jenis.speed;
    nav.acceleration = 10.0f;
    nav.radius = jenis.radius;
    nav.height = jenis.tinggi;
    nav.avoidance = NavAvoidance::kLow;

    // Body from primitives: a round body, eyes that show which way it faces, a crest.
    const float r = jenis.radius, h = jenis.tinggi;
    // The body is a child so that the walk and the spin can turn it without turning the root,
    // which carries the collider and the agent.
    SceneObject& badan = kit::Part(root, "Badan", Primitive::Capsule, jenis.warna,
                                   {r * 2.0f, h, r * 2.0f}, {}, jenis.nama);
    badan.SetLocalPosition({0.0f, h * 0.5f, 0.0f});
    // The eyes sit towards +z, the body's front: with radius 0.5 they are at x = -0.2 and 0.2, z =
    // 0.425.
    for (float side : {-1.0f, 1.0f})
        kit::Part(badan, "Mata", Primitive::Sphere, {Color::White(), 0.3f}, {0.18f, 0.18f, 0.1f})
            .SetLocalPosition({side * r * 0.4f, h * 0.22f, r * 0.85f});
    kit::Part(badan, "Jambul", Primitive::Sphere, {jenis.aksen, 0.4f}, {0.35f, 0.35f, 0.35f})
        .SetLocalPosition({0.0f, h * 0.5f, 0.0f});

    root.AddComponent<Animator>(walk);
    auto& clips = root.AddComponent<ClipPlayer>();
    // The end angles are whole turns, one about x and two about y, so the body finishes facing as
    // it started.
    clips.AddClip("putar", 0.6f, true)
        .WithPose(Pose{}.Swing("Badan", PoseChannel::LocalEulerAngles, {0, 0, 0}, {360, 720, 0}));

    auto& en = root.AddComponent<game::En_Control>();
    en.MusuhNav = Ref<NavAgent>(&nav);
    en.Anim = Ref<ClipPlayer>(&clips);
    en.HP = jenis.hp;
    en.Score = jenis.score;
    // Random picks never draw the last clip of a list: it is a spare.
    if (auto* audio = w.GetSystem<audio::AudioSystem>()) {
        // Without an audio system the enemy is still built, and these lists stay as the component
        // made them.
        en.S_OnHit = {audio->Clip("hit"), audio->Clip("melee"), audio->Clip("hit")};
        en.S_OnDead = {audio->Clip("death"), audio->Clip("death")};
        en.S_OnDestroy = {audio->Clip("explosion"), audio->Clip("kill_notice"),
                          audio->Clip("explosion")};
    }
}

// A short-lived effect: it grows from `from` to `to` over its life, then removes itself.
void BuildEfek(SceneObject& root, Primitive bentuk, Color warna, Vector3 from, Vector3 to,
               float lama) {
    World& w = root.GetWorld();
    root.SetLocalScale(from);
    // The shape has unit size, so the root's scale alone decides how large the effect looks.
    kit::Shape(root, bentuk, {warna, 1.0f, true}, Vector3::One());
    if (auto* tweens = w.GetSystem<tween::TweenSystem>())
        tweens->ScaleTo(root, to, lama).SetEase(static_cast<int>(tween::Easing::OutCubic));
    // The removal does not depend on the tween, so the effect still goes after the same time when
    // there is no tween system.
    w.Destroy(root, lama);
}

}  // namespace

void RegisterTapArenaTemplates(World& world) {
    // One walk controller serves both enemy kinds; each builder holds a shared pointer to it,
    // which keeps it alive after this function returns.
    auto walk = MakeWalk();
    world.RegisterTemplate(kMusuhKecil, [walk](SceneObject& r) { BuildMusuh(r, kKecil, walk); });
    world.RegisterTemplate(kMusuhBesar, [walk](SceneObject& r) { BuildMusuh(r, kBesar, walk); });
    world.RegisterTemplate(kEfekHit, [](SceneObject& r) {
        BuildEfek(r, Primitive::Sphere, Color::Hex(0xFFF3B0), {0.4f, 0.4f, 0.4f},
                  {1.6f, 1.6f, 1.6f}, 0.25f);
    });
    // The puff keeps its height of 0.05 and only spreads, from 0.6 to 2.8, so it stays a flat
    // disc.
    world.RegisterTemplate(kEfekAsap, [](SceneObject& r) {
        BuildEfek(r, Primitive::Cylinder, Color::Hex(0xB8C4D6, 0.8f), {0.6f, 0.05f, 0.6f},
                  {2.8f, 0.05f, 2.8f}, 0.45f);
    });
}

}  // namespace arena::scenes
