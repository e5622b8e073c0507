#include "scenes/arena/pickups.h"

#include "game/enemies/spawner_aktivator.h"
#include "game/player/player_control.h"
#include "game/ui/bayangan.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_identity.h"
#include "scenes/arena/enemies.h"
#include "scenes/kit/parts.h"

namespace arena::scenes {
namespace {

using graphics::Primitive;

constexpr Color kWarnaKoin = Color::Hex(0xF5C518);
constexpr Color kWarnaGem = Color::Hex(0x36D1DC);
constexpr Color kWarnaBintang = Color::Hex(0xFFF176);
constexpr Color kWarnaDarah = Color::Hex(0xE53935);
constexpr Color kWarnaPutih = Color::Hex(0xFAFAFA);
constexpr Color kWarnaAmunisi = Color::Hex(0x6D7B4B);
constexpr Color kWarnaDuri = Color::Hex(0x8D99AE);
constexpr Color kWarnaApi = Color::Hex(0xFF6D00);

// A slow spin so pick-ups read as pick-ups (the window shows it).
void Spin(SceneObject& o, float seconds) {
    auto& clips = o.AddComponent<ClipPlayer>();
    clips.AddClip("putar", seconds, true)
        .WithPose(Pose{}.Swing("Model", PoseChannel::LocalEulerAngles, {0, 0, 0}, {0, 360, 0}));
    clips.playOnStart = "putar";
}

// Pick-ups are drawn a little larger than their first sizes, so they read from afar.
constexpr float kBesarModel = 1.3f;

// The pick-up's look, lifted to where the trigger waits and bobbing there, with a shadow on
// the ground; its material is the pick-up's name.
SceneObject& Model(SceneObject& root, Primitive p, Color c, Vector3 size, float emission = 0.3f) {
    SceneObject& m =
        kit::Part(root, "Model", p, {c, emission}, size * kBesarModel, {}, root.Name());
    m.SetLocalPosition({0.0f, 0.6f, 0.0f});
    root.AddComponent<game::Melayang>().Model = m;
    kit::BlobShadow(root, 0.8f);
    return m;
}

constexpr Vector3 kPusatPemicu{0.0f, 0.6f, 0.0f};

// A pick-up whose trigger is on its root, with the root's tag.
void Simple(SceneObject& root, const char* tag, Primitive p, Color c, Vector3 size) {
    root.SetTag(tag);
    root.AddComponent<net::NetworkIdentity>();
    Model(root, p, c, size);
    kit::Sphere(root, 0.6f, kPusatPemicu, true);
    Spin(root, 2.0f);
}

void BuildDarah(SceneObject& root) {
    // A crate with a trigger child: the picker removes the parent with it.
    root.AddComponent<net::NetworkIdentity>();
    SceneObject& m = Model(root, Primitive::Cube, kWarnaPutih, {0.6f, 0.45f, 0.6f}, 0.1f);
    kit::Part(m, "Palang", Primitive::Cube, {kWarnaDarah, 0.4f}, {0.62f, 0.12f, 0.3f});
    SceneObject& area = root.GetWorld().CreateObject("Area", &root);
    area.SetTag(kDarah);
    kit::Sphere(area, 0.7f, kPusatPemicu, true);
}

void BuildAmunisi(SceneObject& root, const char* tag, Color stripe) {
    root.SetTag(tag);
    root.AddComponent<net::NetworkIdentity>();
    SceneObject& m = Model(root, Primitive::Cube, kWarnaAmunisi, {0.7f, 0.4f, 0.45f}, 0.05f);
    kit::Part(m, "Pita", Primitive::Cube, {stripe, 0.5f}, {0.72f, 0.1f, 0.47f});
    kit::Sphere(root, 0.65f, kPusatPemicu, true);
}

void BuildDuri(SceneObject& root) {
    // Spikes: a trigger plate that hurts every time it is entered.
    root.SetTag(kDuri);
    kit::Box(root, {2.0f, 0.6f, 2.0f}, {0.0f, 0.3f, 0.0f}, true);
    kit::Shape(root, Primitive::Cube, Color::Hex(0x4A4E69), {2.0f, 0.08f, 2.0f},
               {0.0f, 0.04f, 0.0f}, "Alas");
    for (int i = 0; i < 9; ++i)
        kit::Part(root, "Duri", Primitive::Cylinder, kWarnaDuri, {0.12f, 0.4f, 0.12f})
            .SetLocalPosition(
                {-0.65f + 0.65f * float(i % 3), 0.25f, -0.65f + 0.65f * float(i / 3)});
}

void BuildApi(SceneObject& root) {
    // A fire trap: its flame (the tagged trigger) is used up, with the trap, by the hit.
    kit::Part(root, "Tungku", Primitive::Cylinder, Color::Hex(0x3E2723), {0.9f, 0.3f, 0.9f},
              {0.0f, 0.15f, 0.0f});
    SceneObject& flame = kit::Part(root, "Nyala", Primitive::Sphere, {kWarnaApi, 1.0f, true},
                                   {0.7f, 0.9f, 0.7f}, {}, "Api");
    flame.SetTag(kApi);
    flame.SetLocalPosition({0.0f, 0.7f, 0.0f});
    kit::Sphere(flame, 0.55f, {}, true);
}

}  // namespace

void RegisterPickUpTemplates(World& world) {
    world.RegisterTemplate(kKoin, [](SceneObject& r) {
        Simple(r, kKoin, Primitive::Cylinder, kWarnaKoin, {0.5f, 0.08f, 0.5f});
    });
    world.RegisterTemplate(kGem, [](SceneObject& r) {
        Simple(r, kGem, Primitive::Sphere, kWarnaGem, {0.35f, 0.55f, 0.35f});
    });
    world.RegisterTemplate(kBintang, [](SceneObject& r) {
        Simple(r, kBintang, Primitive::Sphere, kWarnaBintang, {0.45f, 0.45f, 0.45f});
    });
    world.RegisterTemplate(kDarah, BuildDarah);
    world.RegisterTemplate(kAmunisiPistol, [](SceneObject& r) {
        BuildAmunisi(r, kAmunisiPistol, Color::Hex(0xE0A526));
    });
    world.RegisterTemplate(kAmunisiSenapan, [](SceneObject& r) {
        BuildAmunisi(r, kAmunisiSenapan, Color::Hex(0x4FA3D9));
    });
    world.RegisterTemplate(kDuri, BuildDuri);
    world.RegisterTemplate(kApi, BuildApi);
}

void AddPickUpTable(game::PlayerControl& pc) {
    auto* audio = pc.Object().GetWorld().GetSystem<audio::AudioSystem>();
    auto clip = [audio](const char* name) { return audio ? audio->Clip(name) : nullptr; };
    auto entry = [](const char* nama, const char* tag) {
        game::DataCollect d;
        d.NamaItem = nama;
        d.NamaTag = tag;
        return d;
    };
    game::DataCollect koin = entry("+5 Koin", kKoin);
    koin.isHilangSemua = true;
    koin.DataCoin = 5;
    koin.DataScore = 10;
    koin.CustomSuara = clip("coin");
    game::DataCollect gem = entry("+1 Gem", kGem);
    gem.isHilangSemua = true;
    gem.DataGem = 1;
    gem.DataScore = 25;
    gem.CustomSuara = clip("gem");
    game::DataCollect bintang = entry("+100 Score", kBintang);
    bintang.isHilangSemua = true;
    bintang.DataScore = 100;
    bintang.CustomSuara = clip("success");
    // Health is personal: each player's crate is their own.
    game::DataCollect darah = entry("+35 Darah", kDarah);
    darah.isHasParent = true;
    darah.DataDarah = 35;
    darah.CustomSuara = clip("health");
    game::DataCollect pistol = entry("+20 Peluru Pistol", kAmunisiPistol);
    pistol.isHilangSemua = true;
    pistol.DataSenjata = 0;
    pistol.DataPenambahanPeluru = 20;
    pistol.CustomSuara = clip("reload");
    game::DataCollect senapan = entry("+60 Peluru Senapan", kAmunisiSenapan);
    senapan.isHilangSemua = true;
    senapan.DataSenjata = 1;
    senapan.DataPenambahanPeluru = 60;
    senapan.CustomSuara = clip("reload");
    // A taken gem, round of ammunition or crate of health lets its area refill.
    World& world = pc.Object().GetWorld();
    auto prune = [&world](int id) {
        return [&world, id] {
            if (auto* a = world.FindObjectOfType<game::SpawnerAktivator>()) a->Spawn(id);
        };
    };
    gem.OnCollect.Add(prune(0));
    pistol.OnCollect.Add(prune(1));
    senapan.OnCollect.Add(prune(1));
    darah.OnCollect.Add(prune(2));
    pc.ListCollectable = {koin, gem, bintang, darah, pistol, senapan};
}

void AddDamageTable(game::PlayerControl& pc) {
    auto* audio = pc.Object().GetWorld().GetSystem<audio::AudioSystem>();
    game::DataTekenaDamage duri;
    duri.NamaTag = kDuri;
    duri.Damage = 15;
    duri.Knock = 6.0f;
    duri.CustomSuara = audio ? audio->Clip("hit") : nullptr;
    game::DataTekenaDamage api;
    api.NamaTag = kApi;
    api.Damage = 25;
    api.Knock = 8.0f;
    api.IsAutoDestroy = true;
    api.CustomSuara = audio ? audio->Clip("explosion") : nullptr;
    // The biter bursts on its bite; the brute's punch hurts more and leaves it standing.
    game::DataTekenaDamage gigit;
    gigit.NamaTag = kTagSeranganMusuh;
    gigit.Damage = 12;
    gigit.Knock = 5.0f;
    gigit.IsAutoDestroy = true;
    gigit.CustomSuara = audio ? audio->Clip("explosion") : nullptr;
    game::DataTekenaDamage pukul;
    pukul.NamaTag = kTagSeranganMusuhKuat;
    pukul.Damage = 20;
    pukul.Knock = 9.0f;
    pukul.CustomSuara = audio ? audio->Clip("hit") : nullptr;
    pc.ListTerkenaDamage = {duri, api, gigit, pukul};
}

}  // namespace arena::scenes
