#include "scenes/arena/weapons.h"

#include <string>

#include "game/weapons/bekas_peluru.h"
#include "game/weapons/jejak_peluru.h"
#include "game/weapons/l_auto_destroy.h"
#include "game/weapons/sirak_auto_destroy.h"
#include "game/weapons/weapon_manager.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/fx/floating_text.h"
#include "platform/net/engine/network_identity.h"
#include "platform/net/engine/network_transform.h"
#include "platform/physics/collider.h"
#include "scenes/kit/parts.h"

namespace arena::scenes {
namespace {

using graphics::Primitive;

// The palette of the weapons: dark steel bodies, a warm accent per gun, bright bullets.
constexpr Color kBaja = Color::Hex(0x3A3F47);
constexpr Color kGagang = Color::Hex(0x6B4A2B);
constexpr Color kAksenPistol = Color::Hex(0xE0A526);
constexpr Color kAksenSenapan = Color::Hex(0x4FA3D9);
constexpr Color kBilah = Color::Hex(0xD8DEE6);
constexpr float kDorongPeluru = 100.0f;  // the shot's impulse (the weapon manager's)

struct GunDef {
    const char* name;
    const char* bullet;
    Color bulletColor;
    float bulletRadius;
    Color accent;
    float length;  // barrel, local z
    int capacity;
    Vector2 ammo;  // loaded, reserve: the restart values
    float interval;
    float reload;
    Color tracerColor;
    float tracerWidth;
    float tracerLength;
};

// Gun 0 a pistol, gun 1 a rifle; their starting rounds match what a restart gives back.
constexpr GunDef kGuns[kJumlahSenjata] = {
    {"Pistol",
     kPeluruPistol,
     Color::Hex(0xFFD54A),
     0.08f,
     kAksenPistol,
     0.35f,
     10,
     {10, 50},
     0.3f,
     1.2f,
     Color::Hex(0xFFE27A),
     0.06f,
     2.5f},
    {"Senapan",
     kPeluruSenapan,
     Color::Hex(0xFF7A2F),
     0.06f,
     kAksenSenapan,
     0.8f,
     50,
     {50, 250},
     0.1f,
     2.0f,
     Color::Hex(0xFFB54A),
     0.05f,
     3.5f},
};

// A gun model along +z: body, barrel, grip and an accent stripe.
SceneObject& GunModel(SceneObject& parent, const std::string& name, const GunDef& g) {
    SceneObject& gun = kit::Part(parent, name, Primitive::Cube, kBaja,
                                 {0.1f, 0.14f, g.length * 0.6f}, {0.0f, 0.0f, g.length * 0.2f});
    kit::Part(gun, "Laras", Primitive::Cylinder, kBaja, {0.05f, g.length * 0.5f, 0.05f},
              {0.0f, 0.03f, g.length * 0.6f});
    gun.FindChild("Laras")->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    kit::Part(gun, "Gagang", Primitive::Cube, kGagang, {0.08f, 0.18f, 0.1f},
              {0.0f, -0.13f, -0.02f});
    kit::Part(gun, "Aksen", Primitive::Cube, g.accent, {0.11f, 0.04f, g.length * 0.4f},
              {0.0f, 0.06f, g.length * 0.2f});
    return gun;
}

SceneObject& SwordModel(SceneObject& parent, const char* name) {
    SceneObject& sword =
        kit::Part(parent, name, Primitive::Cube, kBilah, {0.06f, 0.9f, 0.12f}, {0.0f, 0.55f, 0.0f});
    kit::Part(sword, "Pelindung", Primitive::Cube, kAksenPistol, {0.08f, 0.05f, 0.3f});
    kit::Part(sword, "Gagang", Primitive::Cylinder, kGagang, {0.05f, 0.22f, 0.05f},
              {0.0f, -0.13f, 0.0f});
    return sword;
}

void RegisterBullet(World& world, const GunDef& g) {
    const GunDef def = g;
    world.RegisterTemplate(g.bullet, [def](SceneObject& root) {
        root.SetTag(def.bullet);
        root.SetLayer(kLapisanPeluru);
        const float d = def.bulletRadius * 2.0f;
        kit::Shape(root, Primitive::Sphere, {def.bulletColor, 0.8f}, {d, d, d}, {}, def.bullet);
        kit::Sphere(root, def.bulletRadius);
        auto& body = root.AddComponent<Rigidbody>();
        body.mass = 1.0f;  // the shot's impulse gives 100 units a second
        body.useGravity = false;
        body.continuous = true;
        root.AddComponent<game::SirakAutoDestroy>().Timer = 3.0f;
        // The streak along its line, the flash and the mark: drawn by every copy from its
        // creation, unlit so they read as light in shade and sun alike.
        SceneObject& garis = root.GetWorld().CreateObject("Garis", &root);
        kit::Shape(garis, Primitive::Cube, {def.tracerColor, 1.0f, true},
                   {def.tracerWidth, def.tracerWidth, 1.0f}, {}, "Garis");
        // A hot core and a short cone of light forward, out in a few frames.
        SceneObject& kilat = root.GetWorld().CreateObject(kKilatTembakan, &root);
        kit::Shape(kilat, Primitive::Sphere, {Color::Hex(0xFFF6D0, 0.95f), 1.0f, true},
                   {0.22f, 0.22f, 0.22f}, {}, kKilatTembakan);
        kit::Part(kilat, "Pancaran", Primitive::Sphere, {Color::Hex(0xFFC040, 0.8f), 1.0f, true},
                  {0.14f, 0.14f, 0.55f}, {0.0f, 0.0f, 0.22f}, kKilatTembakan);
        kit::Part(kilat, "Silang", Primitive::Cube, {Color::Hex(0xFFE080, 0.7f), 1.0f, true},
                  {0.42f, 0.03f, 0.03f}, {0.0f, 0.0f, 0.05f}, kKilatTembakan)
            .SetLocalEulerAngles({0.0f, 0.0f, 35.0f});
        auto& jejak = root.AddComponent<game::JejakPeluru>();
        jejak.Garis = &garis;
        jejak.Kilat = &kilat;
        jejak.Bekas = kBekasPeluru;
        jejak.Kecepatan = kDorongPeluru / body.mass;
        jejak.Panjang = def.tracerLength;
        // The firing player's copy flies under physics; the others follow its pose.
        root.AddComponent<net::NetworkIdentity>();
        root.AddComponent<net::NetworkTransform>();
    });
}

void RegisterPopup(World& world, const char* name, const char* text, Color color, float size,
                   float lifetime) {
    world.RegisterTemplate(name, [=](SceneObject& root) {
        auto& t = root.AddComponent<FloatingText>();
        t.text = text;
        t.color = color;
        t.size = size;
        t.lifetime = lifetime;
        t.riseSpeed = 40.0f;  // canvas units: the anchors sit on the heads-up display
    });
}

}  // namespace

void RegisterWeaponTemplates(World& world) {
    for (const GunDef& g : kGuns) RegisterBullet(world, g);
    RegisterPopup(world, kTeksReload, "Reload...", Color::Hex(0xFFE082), 30.0f, 1.0f);
    RegisterPopup(world, kTeksInfoKecil, "", Color::White(), 26.0f, 1.2f);
    world.RegisterTemplate(kBekasPeluru, [](SceneObject& root) {
        // A scorched disc lying on the surface (the object's up is the surface's normal).
        auto& disc =
            kit::Shape(root, Primitive::Cylinder, {Color{0.05f, 0.045f, 0.04f, 0.85f}, 0.0f, true},
                       {0.2f, 0.004f, 0.2f}, {}, kBekasPeluru);
        disc.castShadow = false;
        root.AddComponent<game::BekasPeluru>().Gambar = &disc;
    });
    world.RegisterTemplate(kSerpihan, [](SceneObject& root) {
        kit::Shape(root, Primitive::Cube, {kAksenPistol, 0.6f}, {0.12f, 0.12f, 0.12f}, {},
                   kSerpihan);
        kit::Box(root, {0.12f, 0.12f, 0.12f});
        root.AddComponent<Rigidbody>().mass = 0.1f;
        root.AddComponent<game::L_AutoDestroy>().CustomTime = 0.5f;
    });
}

game::WeaponManager& AddWeapons(SceneObject& character, const WeaponAnchors& anchors) {
    World& world = character.GetWorld();
    audio::ClipPtr reloadClip;
    audio::ClipPtr shotClip;
    if (auto* audio = world.GetSystem<audio::AudioSystem>()) {
        reloadClip = audio->Clip("reload");
        shotClip = audio->Clip("shoot");
    }

    SceneObject& holder = world.CreateObject("WeaponHolder", &character);
    holder.SetLocalPosition(anchors.hand);
    // A flip of the gun in hand while it reloads (drawn by the window only).
    holder.AddComponent<ClipPlayer>()
        .AddClip("putar1f", 0.5f)
        .WithPose(Pose{}.Swing("", PoseChannel::LocalEulerAngles, {0, 0, 0}, {-360, 0, 0}));

    SceneObject& back = world.CreateObject("Punggung", &character);
    back.SetLocalPosition(anchors.back);

    auto& wm = character.AddComponent<game::WeaponManager>();
    wm.TeksReload = kTeksReload;
    wm.IsReload.assign(kJumlahSenjata, false);
    for (int i = 0; i < kJumlahSenjata; ++i) {
        const GunDef& g = kGuns[i];
        SceneObject& inHand = GunModel(holder, g.name, g);
        SceneObject& onBack = GunModel(back, std::string(g.name) + "Punggung", g);
        // Slung across the back, muzzle up, side by side.
        onBack.SetLocalPosition({i == 0 ? -0.18f : 0.18f, 0.0f, 0.0f});
        onBack.SetLocalEulerAngles({-70.0f, 0.0f, i == 0 ? 15.0f : -15.0f});
        inHand.SetActive(false);
        onBack.SetActive(false);
        game::SenjataTembakan gun;
        gun.ObjSenjata = &inHand;
        gun.ObjSenjataPunggung = &onBack;
        gun.ObjPeluru = g.bullet;
        gun.ClipReload = reloadClip;
        gun.ClipTembak = shotClip;
        gun.Peluru = g.ammo;
        gun.MaxPeluru = g.capacity;
        gun.LamaTembakan = g.interval;
        gun.LamaReload = g.reload;
        wm.Tembakan.push_back(gun);
    }

    SceneObject& wielded = SwordModel(character, "PedangAktif");
    wielded.SetLocalPosition(anchors.hand);
    wielded.SetLocalEulerAngles({60.0f, 0.0f, 0.0f});
    SceneObject& carried = SwordModel(character, "PedangSarung");
    carried.SetLocalPosition(anchors.hip);
    carried.SetLocalEulerAngles({160.0f, 0.0f, 0.0f});
    carried.SetActive(false);
    wm.Melee.push_back({&wielded, &carried});
    wm.WeaponHolder = &holder;
    return wm;
}

}  // namespace arena::scenes
