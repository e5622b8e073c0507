#include "scenes/arena/areas.h"

#include <string>
#include <vector>

#include "game/enemies/kumbra_test.h"
#include "game/enemies/kumbra_test_duduk.h"
#include "game/enemies/sistem_spawn_area.h"
#include "game/enemies/spawner_aktivator.h"
#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/engine/network_identity.h"
#include "platform/ui/text.h"
#include "scenes/arena/enemies.h"
#include "scenes/arena/pickups.h"
#include "scenes/kit/parts.h"

namespace arena::scenes {
namespace {

using graphics::Primitive;

constexpr Color kBangku = Color::Hex(0x6D4C41);
constexpr Color kBadan = Color::Hex(0xB39DDB);

struct AreaDef {
    const char* name;
    int limit;
    float interval;
    std::vector<std::string> templates;  // the last one is never drawn
    std::vector<Vector3> points;         // the last one is never drawn
};

game::SistemSpawnArea& BuildArea(World& w, const AreaDef& d) {
    SceneObject& area = w.CreateObject(d.name);
    SceneObject& lokasi = w.CreateObject(std::string(d.name) + "Lokasi", &area);
    auto& sa = area.AddComponent<game::SistemSpawnArea>();
    sa.BatasMusuh = d.limit;
    sa.WaktuMuncul = d.interval;
    sa.LokasiUtama = Ref<SceneObject>(&lokasi);
    sa.Musuh = d.templates;
    for (std::size_t i = 0; i < d.points.size(); ++i) {
        SceneObject& p = w.CreateObject("Titik" + std::to_string(i), &area);
        p.SetPosition(d.points[i]);
        sa.TempatSpawnMusuh.emplace_back(&p);
    }
    return sa;
}

}  // namespace

void BuildAreaSpawners(World& w) {
    // Gems sit on the crates and in the open corners, worth the climb; ammunition in the middle
    // lanes; health by the walls. The last point of each list stands in for the fallback.
    BuildArea(
        w,
        {kSpawnerGem,
         3,
         8.0f,
         {kGem, kGem},
         {{-12, 1.0f, -12}, {18, 1.5f, 16}, {-24, 0, 24}, {24, 0, -24}, {6, 1.5f, 6}, {0, 0, 0}}});
    BuildArea(w, {kSpawnerPeluru,
                  2,
                  6.0f,
                  {kAmunisiPistol, kAmunisiSenapan, kAmunisiSenapan},
                  {{-8, 0, -2}, {8, 0, 2}, {0, 0, -8}, {-2, 0, 8}, {0, 0, 0}}});
    BuildArea(
        w,
        {kSpawnerDarah, 2, 12.0f, {kDarah}, {{-26, 0, -8}, {26, 0, 10}, {-6, 0, -26}, {0, 0, 0}}});
    // A pair of enemies keeps the west end busy, a biter more often than a brute.
    BuildArea(w, {kSpawnerMusuhArea,
                  2,
                  10.0f,
                  {kMusuhCepat, kMusuhCepat, kMusuhKuat, kMusuhKuat},
                  {{-24, 0.05f, -4}, {-24, 0.05f, 6}, {-18, 0.05f, -8}, {0, 0.05f, 0}}});

    SceneObject& aktivator = w.CreateObject("SpawnerAktivator");
    aktivator.AddComponent<net::NetworkIdentity>().SetSceneId(kSceneIdSpawnerAktivator);
    aktivator.AddComponent<game::SpawnerAktivator>();
}

void BuildSeatCorner(World& w) {
    const float zs[] = {-4.0f, 0.0f, 4.0f};
    for (std::size_t i = 0; i < std::size(zs); ++i) {
        // No collider: the walker stands on the seat's spot, and no sensor takes it for an
        // enemy.
        SceneObject& seat = w.CreateObject("Kursi" + std::to_string(i));
        seat.SetTag("Enemy");
        seat.SetPosition({27.0f, 0.0f, zs[i]});
        kit::Shape(seat, Primitive::Cube, kBangku, {1.2f, 0.45f, 1.2f}, {0.0f, 0.22f, 0.0f});
        kit::Part(seat, "Sandaran", Primitive::Cube, kBangku, {1.2f, 1.0f, 0.15f},
                  {0.55f, 0.7f, 0.0f})
            .SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        SceneObject& label = w.CreateObject("Label", &seat);
        label.SetLocalPosition({0.0f, 2.4f, 0.0f});
        auto& text = label.AddComponent<Text3D>("Terisi");
        text.size = 0.35f;
        text.color = Color::Hex(0xFFD54A);
        label.SetActive(false);
        seat.AddComponent<game::KumbraTestDuduk>();
    }
    SceneObject& walker = w.CreateObject("KumbraTest");
    walker.SetPosition({22.0f, 0.05f, 8.0f});
    kit::Shape(walker, Primitive::Capsule, kBadan, {0.7f, 1.6f, 0.7f}, {0.0f, 0.8f, 0.0f});
    auto& nav = walker.AddComponent<NavAgent>();
    nav.speed = 2.5f;
    nav.radius = 0.35f;
    nav.height = 1.6f;
    nav.stoppingDistance = 0.1f;
    walker.AddComponent<game::KumbraTest>();
}

}  // namespace arena::scenes
