/*
 * Tests PhysicsWorld directly through body ids, without scene objects. A test describes bodies
 * with BodyDef, creates them, and advances time with Run, which steps the world and gathers the
 * contact events of each step. For then picks out one body's view of those events, so assertions
 * can count begins and ends over the whole test. The fixture also collects the world's log
 * messages, which the tests of ids and bad input check. Parameterized suites repeat one scenario
 * over shapes, rotation locks, sweep settings or ways of removing a support.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace arena::physics {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Takes half extents, so {50, 0.5, 50} is a slab 1 m thick.
BodyDef StaticBox(Vector3 position, Vector3 half) {
    BodyDef d;
    d.kind = BodyKind::Static;
    d.position = position;
    d.shape = ShapeDef::Box(half);
    return d;
}

// Leaves the kind unset and so relies on BodyDef being dynamic by default.
BodyDef DynamicShape(Vector3 position, ShapeDef shape, float mass = 1.0f) {
    BodyDef d;
    d.position = position;
    d.shape = shape;
    d.mass = mass;
    return d;
}

// Every event of a run, copied out of the world after each step, with the points of each.
struct Recorded {
    ContactEvent event;
    std::vector<ContactPoint> points;
    int step;
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : world(Settings()) {}

    WorldSettings Settings() {
        WorldSettings s;
        // The view is copied into a string, since the text behind it need not outlive the call.
        s.log = [this](std::string_view m) { messages.emplace_back(m); };
        return s;
    }

    // The top face lies at y = -0.5 + 0.5 = 0, so a resting body's height equals the distance from
    // its centre to its lowest point.
    BodyId Floor(int layer = 0) {
        BodyDef d = StaticBox({0, -0.5f, 0}, {50, 0.5f, 50});
        d.layer = layer;
        return world.CreateBody(d);
    }

    // Events must be read after each step, so tests that count contacts use this instead of
    // calling Step themselves. Records pile up across calls: a later count includes the contacts
    // of earlier runs.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            world.Step(kDt);
            ++stepCount;
            for (const ContactEvent& e : world.Events()) {
                auto pts = world.Points(e);
                recorded.push_back({e, {pts.begin(), pts.end()}, stepCount});
            }
        }
    }

    // A contact is reported once to each side, with self and other swapped, so filtering on self
    // gives one body's view. The results keep the order in which the events arrived.
    std::vector<Recorded> For(BodyId self, ContactType type) const {
        std::vector<Recorded> out;
        for (const Recorded& r : recorded) {
            if (r.event.self == self && r.event.type == type) out.push_back(r);
        }
        return out;
    }

    PhysicsWorld world;
    std::vector<std::string> messages;
    std::vector<Recorded> recorded;
    int stepCount = 0;
};

// --- collision contacts ---------------------------------------------------------------------

struct FallCase {
    const char* name;
    ShapeDef shape;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure
// instead of the raw bytes of the struct.
void PrintTo(const FallCase& c, std::ostream* os) {
    *os << c.name;
}

class FallingBody : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallingBody, ReportsOneBeginWithNormalsFacingEachBody) {
    BodyId floor = Floor();
    // The start is off centre in x and z, so the contact does not lie at the origin of the floor.
    BodyDef d = DynamicShape({0.3f, 2.0f, -0.2f}, GetParam().shape, 2.0f);
    d.userData = 77;
    BodyId body = world.CreateBody(d);

    Run(240);  // long enough to land, settle and fall asleep

    auto begins = For(body, ContactType::CollisionBegin);
    // The contact lasts through settling and sleep, yet must give a single begin and, as checked
    // next, no end when the body falls asleep.
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_TRUE(For(body, ContactType::CollisionEnd).empty());
    EXPECT_TRUE(world.IsSleeping(body));
    const Recorded& hit = begins[0];
    EXPECT_EQ(hit.event.other, floor);
    EXPECT_EQ(hit.event.selfUserData, 77u);
    ASSERT_FALSE(hit.points.empty());
    for (const ContactPoint& p : hit.points) {
        EXPECT_GT(p.normal.y, 0.99f);
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
    }
    // The floor sees the same contact from below.
    auto floorBegins = For(floor, ContactType::CollisionBegin);
    ASSERT_EQ(floorBegins.size(), 1u);
    EXPECT_EQ(floorBegins[0].event.other, body);
    ASSERT_EQ(floorBegins[0].points.size(), hit.points.size());
    EXPECT_LT(floorBegins[0].points[0].normal.y, -0.99f);
    // Falling about 1.5 m gives an impact speed near 5.4 m/s, closing along the normal.
    EXPECT_GT(Dot(hit.event.relativeVelocity, hit.points[0].normal), 4.5f);
    // The sign is positive from both sides because velocity and normal flip together: for the
    // body, 0 - (-5.4) along an upward normal, and for the floor, -5.4 along a downward one. The
    // limit of 4.5 leaves room for the capsule, whose centre stops at 0.9, so that it falls only
    // 1.1 m and lands near 4.6 m/s.
    EXPECT_GT(Dot(floorBegins[0].event.relativeVelocity, floorBegins[0].points[0].normal), 4.5f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FallingBody,
                         ::testing::Values(FallCase{"box", ShapeDef::Box({0.5f, 0.5f, 0.5f})},
                                           FallCase{"sphere", ShapeDef::Sphere(0.5f)},
                                           FallCase{"capsule", ShapeDef::Capsule(0.4f, 1.8f)}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PhysicsTest, RestingBodyLiftedAwayEndsItsContactOnce) {
    Floor();
    BodyId box = world.CreateBody(DynamicShape({0, 0.5f, 0}, ShapeDef::Box({0.5f, 0.5f, 0.5f})));
    Run(30);
    ASSERT_EQ(For(box, ContactType::CollisionBegin).size(), 1u);
    // The box starts exactly on the floor, and this lifts its underside to 4.5 m, so a single step
    // is enough to end the contact.
    world.SetPosition(box, {0, 5, 0});
    Run(1);
    EXPECT_EQ(For(box, ContactType::CollisionEnd).size(), 1u);
    Run(120);  // lands again
    // Counts cover the whole test: one begin from the first rest and one from the second landing.
    EXPECT_EQ(For(box, ContactType::CollisionBegin).size(), 2u);
    EXPECT_EQ(For(box, ContactType::CollisionEnd).size(), 1u);
}

TEST_F(PhysicsTest, SlidingAcrossTilesBeginsOncePerTile) {
    std::vector<BodyId> tiles;
    // The tiles are 1 m wide with centres from -10 to 9, so neighbours share an edge and form one
    // flat strip with seams.
    for (int k = 0; k < 20; ++k) {
        tiles.push_back(world.CreateBody(StaticBox({-10.0f + k, -0.5f, 0}, {0.5f, 0.5f, 5})));
    }
    BodyDef d = DynamicShape({-9, 1, 0}, ShapeDef::Sphere(0.3f));
    // With rotation locked the ball slides instead of rolling.
    d.lockRotation = {true, true, true};
    BodyId ball = world.CreateBody(d);
    for (int i = 0; i < 300; ++i) {
        // The first steps let the ball drop 0.7 m onto the tiles. After that only the sideways
        // speed is imposed; y is passed back unchanged so that gravity and the contacts still
        // decide the vertical motion.
        if (i > 30) world.SetLinearVelocity(ball, {4, world.LinearVelocity(ball).y, 0});
        Run(1);
    }
    ASSERT_GT(world.Position(ball).x, 8.0f);
    // Seams jolt the ball by less than a contact's slack, so no tile sees it twice.
    auto begins = For(ball, ContactType::CollisionBegin);
    // The drive lasts 269 steps at 4 / 60 m each, about 17.9 m, taking the ball from x = -9 to
    // nearly 9. That path crosses 19 tiles, and the bound allows for one fewer.
    EXPECT_GE(begins.size(), 18u);
    for (BodyId tile : tiles) {
        auto n = std::count_if(begins.begin(), begins.end(),
                               [&](const Recorded& r) { return r.event.other == tile; });
        EXPECT_LE(n, 1) << "tile " << tile.index;
    }
}

TEST_F(PhysicsTest, ShapeOffsetPlacesTheShapeAwayFromTheBodyOrigin) {
    Floor();
    // The box hangs 1 m above the body's origin, so resting on the floor puts the origin
    // half a metre below the floor's top.
    BodyId body =
        world.CreateBody(DynamicShape({0, 3, 0}, ShapeDef::Box({0.5f, 0.5f, 0.5f}, {0, 1, 0})));
    Run(180);
    EXPECT_NEAR(world.Position(body).y, -0.5f, 0.03f);
}

// --- triggers -------------------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerReportsEachEnteringColliderOnce) {
    Floor();
    // The zone fills y from 0 to 2 and x from -2 to 2, so bodies falling at x = -1 and x = 1 must
    // pass into it before reaching the floor.
    BodyDef zone = StaticBox({0, 1, 0}, {2, 1, 2});
    zone.isTrigger = true;
    BodyId trigger = world.CreateBody(zone);
    BodyId first = world.CreateBody(DynamicShape({-1, 4, 0}, ShapeDef::Box({0.4f, 0.4f, 0.4f})));
    // The half second head start fixes the order of the two begins, which the checks below depend
    // on.
    Run(30);
    BodyId second = world.CreateBody(DynamicShape({1, 4, 0}, ShapeDef::Sphere(0.4f)));
    Run(300);  // both come to rest inside the zone and fall asleep

    auto begins = For(trigger, ContactType::TriggerBegin);
    ASSERT_EQ(begins.size(), 2u);
    EXPECT_EQ(begins[0].event.other, first);
    EXPECT_EQ(begins[1].event.other, second);
    EXPECT_TRUE(For(trigger, ContactType::TriggerEnd).empty());
    // The collider hears of the trigger too, and the trigger never collides.
    EXPECT_EQ(For(first, ContactType::TriggerBegin).size(), 1u);
    EXPECT_EQ(For(first, ContactType::TriggerBegin)[0].event.other, trigger);
    EXPECT_TRUE(For(trigger, ContactType::CollisionBegin).empty());
    EXPECT_NEAR(world.Position(first).y, 0.4f, 0.03f);  // on the floor, not on the zone

    // The new place is outside the zone but at resting height, so only the overlap with the
    // trigger changes.
    world.SetPosition(first, {10, 0.4f, 0});
    Run(1);
    auto ends = For(trigger, ContactType::TriggerEnd);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].event.other, first);

    world.DestroyBody(second);
    // The end of a destroyed body's overlap is delivered by the next step.
    Run(1);
    ends = For(trigger, ContactType::TriggerEnd);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].event.other, second);
    // An end event can carry the id of a body that no longer exists, so a handler must check the
    // id before using it to look the body up.
    EXPECT_FALSE(world.IsValid(ends[1].event.other));
}

TEST_F(PhysicsTest, TriggerNeedsTrueOverlapNotJustOverlappingBoxes) {
    BodyDef zone = StaticBox({0, 0, 0}, {1, 1, 1});
    zone.isTrigger = true;
    BodyId trigger = world.CreateBody(zone);
    BodyDef probe;
    probe.kind = BodyKind::Kinematic;
    probe.shape = ShapeDef::Sphere(0.5f);
    // The offset from the corner at (1, 1, 1) is 0.4 on each axis, a distance of about 0.69
    // against a radius of 0.5. The sphere's bounds start at 0.9, so a test on bounds alone would
    // report an overlap.
    probe.position = {1.4f, 1.4f, 1.4f};  // bounds overlap the box, the sphere misses its corner
    BodyId sphere = world.CreateBody(probe);
    Run(5);
    EXPECT_TRUE(For(trigger, ContactType::TriggerBegin).empty());
    world.SetPosition(sphere, {1.2f, 1.2f, 1.2f});  // 0.35 from the corner: inside
    Run(2);
    EXPECT_EQ(For(trigger, ContactType::TriggerBegin).size(), 1u);
}

TEST_F(PhysicsTest, TwoTriggersReportEachOtherButStaticOnesNever) {
    BodyDef a = StaticBox({0, 0, 0}, {1, 1, 1});
    a.isTrigger = true;
    BodyId fixedA = world.CreateBody(a);
    BodyId fixedB = world.CreateBody(a);  // static with static: nothing can happen
    BodyDef k = a;
    k.kind = BodyKind::Kinematic;
    BodyId moving = world.CreateBody(k);
    Run(2);
    // All three boxes share one place. The moving trigger hears both static ones, while each
    // static one hears only the moving one.
    EXPECT_EQ(For(moving, ContactType::TriggerBegin).size(), 2u);
    EXPECT_EQ(For(fixedA, ContactType::TriggerBegin).size(), 1u);
    EXPECT_EQ(For(fixedB, ContactType::TriggerBegin).size(), 1u);
}

// --- layers ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, LayerMatrixDecidesCollisionsAndTriggers) {
    world.SetLayersCollide(3, 4, false);
    // The pair was set as (3, 4) and is read as (4, 3): the matrix must be symmetric.
    EXPECT_FALSE(world.LayersCollide(4, 3));
    EXPECT_TRUE(world.LayersCollide(3, 3));
    Floor(4);
    BodyDef zone = StaticBox({5, 1, 0}, {1, 1, 1});
    zone.isTrigger = true;
    zone.layer = 4;
    BodyId trigger = world.CreateBody(zone);
    BodyDef ghost = DynamicShape({0, 1, 0}, ShapeDef::Sphere(0.5f));
    ghost.layer = 3;
    BodyId passes = world.CreateBody(ghost);
    ghost.position = {5, 3, 0};
    // This ghost drops straight through the zone. Its id is not kept because the trigger's own
    // events show whether it was noticed.
    world.CreateBody(ghost);
    // Keeps the default layer, which still collides with layer 4, to show that the floor itself is
    // solid.
    BodyId lands = world.CreateBody(DynamicShape({-3, 1, 0}, ShapeDef::Sphere(0.5f)));
    Run(60);
    // One second of free fall covers about 4.9 m, which takes the ghost from y = 1 well below the
    // floor.
    EXPECT_LT(world.Position(passes).y, -2.0f);
    EXPECT_NEAR(world.Position(lands).y, 0.5f, 0.03f);
    EXPECT_TRUE(For(trigger, ContactType::TriggerBegin).empty());
    EXPECT_TRUE(For(passes, ContactType::CollisionBegin).empty());

    // Moving a resting body onto a layer that ignores the floor ends the contact.
    world.SetLayer(lands, 3);
    Run(30);
    // The body had come to rest on the floor, so the layer change must both end the contact and
    // let the body fall, even if it was asleep.
    EXPECT_EQ(For(lands, ContactType::CollisionEnd).size(), 1u);
    EXPECT_LT(world.Position(lands).y, 0.0f);
}

TEST_F(PhysicsTest, RebuildingPairsKeepsSleepingContacts) {
    Floor();
    BodyId box = world.CreateBody(DynamicShape({0, 0.5f, 0}, ShapeDef::Box({0.5f, 0.5f, 0.5f})));
    Run(180);
    ASSERT_TRUE(world.IsSleeping(box));
    world.SetLayersCollide(5, 6, false);  // re-inserts every body
    // Layer 7 still collides with the floor, so the contact should survive the change of layer.
    world.SetLayer(box, 7);
    Run(5);
    // The one begin is from the first landing. If rebuilding dropped the contact's state, a second
    // begin or a stray end would show up here.
    EXPECT_EQ(For(box, ContactType::CollisionBegin).size(), 1u);
    EXPECT_TRUE(For(box, ContactType::CollisionEnd).empty());
}

struct SupportCase {
    const char* name;
    // A plain function pointer is enough because the lambdas passed in capture nothing; they
    // receive the world and the support as arguments.
    void (*remove)(PhysicsWorld&, BodyId);
};
void PrintTo(const SupportCase& c, std::ostream* os) {
    *os << c.name;
}

class LostSupport : public PhysicsTest, public ::testing::WithParamInterface<SupportCase> {};

TEST_P(LostSupport, WakesTheSleepingBodyOnTop) {
    // Set before any body exists, so that the relayered case can remove the support through
    // SetLayer alone. The other cases leave both bodies on the default layer and are unaffected.
    world.SetLayersCollide(0, 9, false);
    BodyId shelf = world.CreateBody(StaticBox({0, -0.5f, 0}, {2, 0.5f, 2}));
    BodyId box = world.CreateBody(DynamicShape({0, 0.5f, 0}, ShapeDef::Box({0.5f, 0.5f, 0.5f})));
    Run(180);
    ASSERT_TRUE(world.IsSleeping(box));
    GetParam().remove(world, shelf);
    Run(60);
    // A sleeping body is not simulated, so it would stay at 0.5 unless losing the support woke it.
    // Once awake it falls about 4.9 m in the second allowed.
    EXPECT_LT(world.Position(box).y, -1.0f);
    EXPECT_EQ(For(box, ContactType::CollisionEnd).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LostSupport,
    ::testing::Values(
        SupportCase{"destroyed", [](PhysicsWorld& w, BodyId s) { w.DestroyBody(s); }},
        SupportCase{"disabled", [](PhysicsWorld& w, BodyId s) { w.SetEnabled(s, false); }},
        SupportCase{"moved",
                    [](PhysicsWorld& w, BodyId s) {
                        // The shelf is 4 m deep, so 20 m along z takes it fully out from under the
                        // box.
                        w.SetPosition(s, {0, -9, 20});
                    }},
        SupportCase{"relayered", [](PhysicsWorld& w, BodyId s) { w.SetLayer(s, 9); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(PhysicsTest, DisabledBodyTakesNoPartInContactsOrRays) {
    Floor();
    BodyId box = world.CreateBody(DynamicShape({0, 0.5f, 0}, ShapeDef::Box({0.5f, 0.5f, 0.5f})));
    Run(10);
    ASSERT_EQ(For(box, ContactType::CollisionBegin).size(), 1u);
    world.SetEnabled(box, false);
    Run(10);
    EXPECT_EQ(For(box, ContactType::CollisionEnd).size(), 1u);
    EXPECT_NEAR(world.Position(box).y, 0.5f, 0.02f);  // frozen where it was
    auto hit = world.Raycast({0, 5, 0}, Vector3::Down());
    ASSERT_TRUE(hit);
    // The ray still hits something: it passes through the disabled box and reaches the floor.
    EXPECT_NE(hit->body, box);
    world.SetEnabled(box, true);
    Run(10);
    // Disabling ended the old contact, so enabling the box in the same place counts as a new one.
    EXPECT_EQ(For(box, ContactType::CollisionBegin).size(), 2u);
    EXPECT_EQ(world.Raycast({0, 5, 0}, Vector3::Down())->body, box);
}

// --- queries --------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastHitsNearestAndSkipsLayerTwo) {
    // Near faces lie at z = 4.5 here, 9.5 for the far box, 1.5 for the box on the ignored layer
    // and 3 for the trigger. Each filter below therefore selects a different body.
    BodyId near = world.CreateBody(StaticBox({0, 0, 5}, {1, 1, 0.5f}));
    BodyId far = world.CreateBody(StaticBox({0, 0, 10}, {1, 1, 0.5f}));
    BodyDef skipped = StaticBox({0, 0, 2}, {1, 1, 0.5f});
    skipped.layer = kIgnoreQueriesLayer;
    BodyId layer2 = world.CreateBody(skipped);
    BodyDef zone = StaticBox({0, 0, 3.5f}, {1, 1, 0.5f});
    zone.isTrigger = true;
    zone.userData = 9;
    BodyId trigger = world.CreateBody(zone);

    // The direction has length 2, yet the expected distance is 3 and not 1.5: the ray normalizes
    // it and measures in metres. With no filter given, triggers count as hits.
    auto hit = world.Raycast({0, 0, 0}, {0, 0, 2}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, trigger);
    EXPECT_EQ(hit->userData, 9u);
    EXPECT_NEAR(hit->distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 3.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    // A filter holds the layer mask, whether triggers count, and one body to ignore. A null id as
    // the expected body means no hit: the too short ray stops at 4.4, before the near face at 4.5,
    // and masking out layer 0 leaves only layers without a body in the way.
    struct Case {
        const char* name;
        QueryFilter filter;
        float maxDistance;
        BodyId expected;
    } cases[] = {
        {"triggers off", {kDefaultQueryLayers, false, {}}, 100, near},
        {"layer 2 asked for", {kAllLayers, true, {}}, 100, layer2},
        {"ignoring the nearest", {kDefaultQueryLayers, false, near}, 100, far},
        {"too short", {kDefaultQueryLayers, false, {}}, 4.4f, BodyId{}},
        {"layer 0 masked out", {kDefaultQueryLayers & ~1u, true, {}}, 100, BodyId{}},
    };
    for (const Case& c : cases) {
        auto h = world.Raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance, c.filter);
        EXPECT_EQ(h ? h->body : BodyId{}, c.expected) << c.name;
    }
    // A zero direction cannot be normalized and has to give no hit.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}));
    // A ray leaving the inside of a body does not hit it.
    EXPECT_EQ(world.Raycast({0, 0, 5}, {0, 0, 1})->body, far);
}

TEST_F(PhysicsTest, SphereOverlapIsExactPerShape) {
    BodyId box = world.CreateBody(StaticBox({0, 0, 0}, {1, 1, 1}));
    BodyDef round = StaticBox({10, 0, 0}, {1, 1, 1});
    round.shape = ShapeDef::Sphere(1);
    BodyId sphere = world.CreateBody(round);
    round.position = {20, 0, 0};
    round.shape = ShapeDef::Capsule(0.5f, 3);  // ends at y = +-1.5
    BodyId capsule = world.CreateBody(round);
    BodyDef hidden = StaticBox({0, 10, 0}, {1, 1, 1});
    hidden.layer = kIgnoreQueriesLayer;
    BodyId layer2 = world.CreateBody(hidden);

    // Near misses show that real shapes are tested, not bounds. The sphere diagonal is 1.5 off on
    // two axes, about 2.12 away against radii summing to 2. The capsule's upper cap is centred at
    // y = 1, so (20, 2.4) is 1.4 away and inside the sum of 1.5, while shifting x by 0.6 makes it
    // about 1.52 and outside.
    struct Case {
        const char* name;
        Vector3 center;
        float radius;
        std::vector<BodyId> expected;
    } cases[] = {
        {"box face", {1.4f, 0, 0}, 0.5f, {box}},
        {"past box corner", {1.4f, 1.4f, 1.4f}, 0.5f, {}},
        {"inside box corner", {1.2f, 1.2f, 1.2f}, 0.5f, {box}},
        {"sphere near", {11.9f, 0, 0}, 1, {sphere}},
        {"sphere diagonal miss", {11.5f, 1.5f, 0}, 1, {}},
        {"capsule cap", {20, 2.4f, 0}, 1, {capsule}},
        {"capsule cap miss", {20.6f, 2.4f, 0}, 1, {}},
        {"capsule side", {21.4f, 0.3f, 0}, 1, {capsule}},
        {"layer 2 skipped", {0, 10, 0}, 1, {}},
        {"nothing", {50, 50, 50}, 3, {}},
    };
    std::vector<BodyId> found;
    for (const Case& c : cases) {
        // The same vector serves all cases, so a query must replace its contents; leftovers would
        // break the cases that expect nothing.
        world.SphereOverlap(c.center, c.radius, found);
        EXPECT_EQ(found, c.expected) << c.name;
    }
    world.SphereOverlap({0, 10, 0}, 1, found, {kAllLayers, true, {}});
    EXPECT_EQ(found, std::vector<BodyId>{layer2});
    world.SphereOverlap({0, 0, 0}, 1, found, {kAllLayers, true, box});
    EXPECT_TRUE(found.empty());
}

// --- forces and motion ----------------------------------------------------------------------

TEST_F(PhysicsTest, ImpulseAndForceChangeMomentumAsExpected) {
    // Without gravity, the velocities below come from the applied impulse and force alone.
    world.SetGravity({0, 0, 0});
    const float mass = 2.5f;
    BodyId a = world.CreateBody(DynamicShape({0, 0, 0}, ShapeDef::Sphere(0.5f), mass));
    BodyId b = world.CreateBody(DynamicShape({10, 0, 0}, ShapeDef::Sphere(0.5f), mass));
    EXPECT_FLOAT_EQ(world.Mass(a), mass);

    world.AddForce(a, {5, 0, -10}, ForceMode::Impulse);
    EXPECT_NEAR(world.LinearVelocity(a).x, 2.0f, 1e-5f);  // instant
    world.AddForce(b, {300, 0, 0}, ForceMode::Force);
    EXPECT_EQ(world.LinearVelocity(b).x, 0.0f);  // waits for the step
    Run(1);
    EXPECT_NEAR(world.LinearVelocity(a).x, 5 / mass, 1e-4f);
    EXPECT_NEAR(world.LinearVelocity(a).z, -10 / mass, 1e-4f);
    // The force acts for one step: 300 / 60 / 2.5 gives 2 m/s.
    EXPECT_NEAR(world.LinearVelocity(b).x, 300 * kDt / mass, 1e-4f);
    Run(1);  // a force lasts one step
    EXPECT_NEAR(world.LinearVelocity(b).x, 300 * kDt / mass, 1e-4f);
    // Both steps move at the new 2 m/s, so a step updates velocity before position: 10 + 2 * 2 /
    // 60 is about 10.067.
    EXPECT_NEAR(world.Position(b).x, 10 + 2 * kDt * 300 * kDt / mass, 1e-4f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsPoseAndPushesDynamicOnes) {
    Floor();
    BodyDef pusher = StaticBox({-2, 0.5f, 0}, {0.5f, 0.5f, 1});
    pusher.kind = BodyKind::Kinematic;
    BodyId wall = world.CreateBody(pusher);
    BodyId crate = world.CreateBody(DynamicShape({0, 0.5f, 0}, ShapeDef::Box({0.5f, 0.5f, 0.5f})));
    Run(30);
    ASSERT_TRUE(world.IsSleeping(crate) || world.LinearVelocity(crate).Magnitude() < 0.01f);
    const float speed = 2.0f;
    for (int i = 1; i <= 90; ++i) {
        // Each call sets the pose for the coming step, and the body's velocity follows from the
        // distance moved: 2 / 60 m in 1 / 60 s is 2 m/s. Moving it in one jump would imply a far
        // higher speed.
        world.SetPosition(wall, {-2 + speed * kDt * i, 0.5f, 0});
        Run(1);
    }
    EXPECT_NEAR(world.Position(wall).x, 1.0f, 1e-4f);  // not held back by the crate
    EXPECT_NEAR(world.LinearVelocity(wall).x, speed, 1e-3f);
    // The crate's half width of 0.5 puts its centre near 2 when it touches the wall's face; the
    // bound allows a little overlap.
    EXPECT_GT(world.Position(crate).x, 1.9f);  // pushed ahead of the wall's face at 1.5
    EXPECT_EQ(For(crate, ContactType::CollisionBegin).size(), 2u);  // floor, then the wall

    // Teleporting carries no motion: nothing gets flung.
    world.Teleport(wall, {-10, 0.5f, 0}, Quaternion::Identity());
    Run(1);
    // SetPosition gave the wall a velocity from its move. After Teleport the same kind of change
    // of pose must leave it at zero.
    EXPECT_EQ(world.LinearVelocity(wall), Vector3::Zero());
}

TEST_F(PhysicsTest, SwitchingKinematicStopsAndRestoresSimulation) {
    BodyId body = world.CreateBody(DynamicShape({0, 10, 0}, ShapeDef::Sphere(0.5f), 3));
    Run(10);
    world.SetKinematic(body, true);
    EXPECT_EQ(world.Kind(body), BodyKind::Kinematic);
    // A kinematic body reads as massless, but its defined mass of 3 has to be remembered for the
    // switch back.
    EXPECT_EQ(world.Mass(body), 0.0f);
    float held = world.Position(body).y;
    Run(30);
    EXPECT_FLOAT_EQ(world.Position(body).y, held);
    world.SetKinematic(body, false);
    EXPECT_FLOAT_EQ(world.Mass(body), 3.0f);
    Run(30);
    // Half a second of free fall covers about 1.2 m even when the body starts again from rest.
    EXPECT_LT(world.Position(body).y, held - 1.0f);
}

struct TipCase {
    const char* name;
    RotationLock lock;
    bool staysUpright;
};
void PrintTo(const TipCase& c, std::ostream* os) {
    *os << c.name;
}

class CapsuleLock : public PhysicsTest, public ::testing::WithParamInterface<TipCase> {};

// A capsule dragged along a high-friction floor turns over unless its rotation is locked.
TEST_P(CapsuleLock, DecidesWhetherCapsuleTipsOver) {
    BodyDef floor = StaticBox({0, -0.5f, 0}, {50, 0.5f, 50});
    floor.friction = 1.0f;
    world.CreateBody(floor);
    // Half the height of 2 equals the starting y, so the capsule begins upright with its lower end
    // touching the floor.
    BodyDef d = DynamicShape({0, 1.0f, 0}, ShapeDef::Capsule(0.4f, 2.0f), 70);
    d.friction = 1.0f;
    d.lockRotation = GetParam().lock;
    BodyId capsule = world.CreateBody(d);
    world.AddForce(capsule, {0, 0, 3}, ForceMode::Impulse);  // a nudge off balance
    Run(240);
    // Measures in degrees how far the capsule's own up axis leans. Turning about the vertical
    // axis, which locked_x_z leaves free, does not change it.
    float tilt = Angle(world.Rotation(capsule) * Vector3::Up(), Vector3::Up());
    if (GetParam().staysUpright) {
        EXPECT_LT(tilt, 0.5f);
    } else {
        EXPECT_GT(tilt, 60.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, CapsuleLock,
                         ::testing::Values(TipCase{"free", {}, false},
                                           TipCase{"locked_x_z", {true, false, true}, true},
                                           TipCase{"locked_all", {true, true, true}, true}),
                         [](const auto& info) { return info.param.name; });

struct SweepCase {
    const char* name;
    bool continuous;
    bool stopped;
};
void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.name;
}

class FastBody : public PhysicsTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(FastBody, ContinuousSweepKeepsItFromPassingThinWalls) {
    world.SetGravity({0, 0, 0});
    // The wall is 0.1 m thick, from z = 4.95 to 5.05. A discrete body goes from about 3.3 to 6.7
    // in one step and is not in touch with it at either end.
    world.CreateBody(StaticBox({0, 0, 5}, {2, 2, 0.05f}));
    BodyDef d = DynamicShape({0, 0, 0}, ShapeDef::Sphere(0.1f), 0.1f);
    d.continuous = GetParam().continuous;
    BodyId bullet = world.CreateBody(d);
    world.SetLinearVelocity(bullet, {0, 0, 200});  // 3.3 m a step
    Run(10);
    EXPECT_EQ(world.Position(bullet).z < 5, GetParam().stopped);
    // The sweep must also produce a real contact, while the discrete body passes without any
    // event.
    EXPECT_EQ(For(bullet, ContactType::CollisionBegin).size(), GetParam().stopped ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, FastBody,
                         ::testing::Values(SweepCase{"discrete", false, false},
                                           SweepCase{"continuous", true, true}),
                         [](const auto& info) { return info.param.name; });

// --- ids and bad input ----------------------------------------------------------------------

TEST_F(PhysicsTest, StaleIdsReadAsInvalidAndTouchNothing) {
    BodyId old = world.CreateBody(DynamicShape({0, 0, 0}, ShapeDef::Sphere(0.5f)));
    world.DestroyBody(old);
    world.DestroyBody(old);  // harmless
    world.DestroyBody(BodyId{});
    EXPECT_FALSE(world.IsValid(old));
    EXPECT_FALSE(world.IsValid(BodyId{}));
    BodyId reused = world.CreateBody(DynamicShape({3, 0, 0}, ShapeDef::Sphere(0.5f)));
    // The freed slot is used again, so the two ids share an index and must differ in something
    // else. This is what makes the stale calls below a real test: each one points at the slot of a
    // live body.
    EXPECT_EQ(reused.index, old.index);
    EXPECT_NE(reused, old);
    EXPECT_EQ(world.BodyCount(), 1u);

    world.SetPosition(old, {100, 100, 100});
    world.AddForce(old, {0, 1000, 0}, ForceMode::Impulse);
    world.SetKinematic(old, true);
    world.SetEnabled(old, false);
    world.DestroyBody(old);
    EXPECT_TRUE(world.IsValid(reused));
    EXPECT_EQ(world.Position(reused), Vector3(3, 0, 0));
    EXPECT_EQ(world.LinearVelocity(reused), Vector3::Zero());
    EXPECT_EQ(world.Kind(reused), BodyKind::Dynamic);
    EXPECT_TRUE(world.IsEnabled(reused));
    // Reading through a stale id gives zero, not the position of the slot's new owner.
    EXPECT_EQ(world.Position(old), Vector3::Zero());
    // Stale ids are ignored silently, unlike unusable definitions, which are logged.
    EXPECT_TRUE(messages.empty());
}

TEST_F(PhysicsTest, UnusableDefinitionsAreRejectedWithAMessage) {
    struct Case {
        const char* name;
        BodyDef def;
    };
    std::vector<Case> cases;
    // Starts from a valid definition and lets the caller spoil one thing, so a rejection has a
    // single cause.
    auto add = [&](const char* name, auto change) {
        BodyDef d = DynamicShape({0, 0, 0}, ShapeDef::Sphere(0.5f));
        change(d);
        cases.push_back({name, d});
    };
    add("dynamic without mass", [](BodyDef& d) { d.mass = 0; });
    add("layer 32", [](BodyDef& d) { d.layer = 32; });
    add("negative layer", [](BodyDef& d) { d.layer = -1; });
    add("zero radius", [](BodyDef& d) { d.shape.radius = 0; });
    add("flat box", [](BodyDef& d) { d.shape = ShapeDef::Box({1, 0, 1}); });
    // The height of 0.9 is less than two radii, so the end caps would not fit.
    add("short capsule", [](BodyDef& d) { d.shape = ShapeDef::Capsule(0.5f, 0.9f); });
    add("nan position", [](BodyDef& d) { d.position.x = std::numeric_limits<float>::quiet_NaN(); });
    add("damping past 1", [](BodyDef& d) { d.linearDamping = 2; });
    add("negative friction", [](BodyDef& d) { d.friction = -1; });
    for (const Case& c : cases) {
        // Cleared for each case so that the count shows exactly one message per rejected
        // definition.
        messages.clear();
        EXPECT_TRUE(world.CreateBody(c.def).IsNull()) << c.name;
        EXPECT_EQ(messages.size(), 1u) << c.name;
    }
    EXPECT_EQ(world.BodyCount(), 0u);

    messages.clear();
    // A step of zero or negative length must be refused with one message each.
    world.Step(0);
    world.Step(-kDt);
    EXPECT_EQ(messages.size(), 2u);
}

// A swept body keeps predictive contacts between steps; removing it then, and removing another
// body afterwards, must not reach the first one's freed memory (caught by the sanitizer build).
TEST_F(PhysicsTest, RemovingSweptBodiesBetweenStepsLeavesNothingDangling) {
    Floor();
    BodyId wall = world.CreateBody(StaticBox({0, 1, 3}, {5, 1, 0.2f}));
    std::vector<BodyId> shots;
    // The shots start at x from -3.5 to 3.5 and y = 1, all in front of the wall, which reaches 5 m
    // to each side. At 240 m/s a step covers 4 m, past the wall's near face at z = 2.8.
    for (int i = 0; i < 8; ++i) {
        BodyDef d = DynamicShape({-3.5f + float(i), 1, 0}, ShapeDef::Sphere(0.1f), 0.05f);
        d.continuous = true;
        BodyId b = world.CreateBody(d);
        world.SetLinearVelocity(b, {0, 0, 240});  // would pass the wall within one step
        shots.push_back(b);
    }
    BodyId resting =
        world.CreateBody(DynamicShape({0, 0.5f, -3}, ShapeDef::Box({0.5f, 0.5f, 0.5f})));
    world.Step(kDt);
    // The order matters: the swept bodies go first, so that removing the resting box and the wall
    // afterwards would touch any contact still referring to them. The last step then runs on what
    // is left.
    for (BodyId b : shots) world.DestroyBody(b);
    world.DestroyBody(resting);
    world.DestroyBody(wall);
    world.Step(kDt);
    // Only the floor remains.
    EXPECT_EQ(world.BodyCount(), 1u);
}

}  // namespace
}  // namespace arena::physics
