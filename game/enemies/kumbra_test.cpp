/*
 * Picks a random free seat among the tagged objects each time the component is enabled, then
 * steers the agent to it. The choice is kept in Target, which OnFrame follows once OnFirstFrame
 * has found the agent.
 */
#include "game/enemies/kumbra_test.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"

namespace arena::game {

void KumbraTest::CekAcak() {
    World& world = GetWorld();
    TempatDuduk.clear();
    DataAcak.clear();
    DataAmbilTempatDuduk.clear();
    scratch_.clear();
    world.FindAllWithTag("Enemy", scratch_);
    for (SceneObject* o : scratch_)
        if (auto* seat = o->GetComponent<KumbraTestDuduk>()) TempatDuduk.emplace_back(seat);
    for (const auto& seat : TempatDuduk)
        if (!seat->UdahKeIsiBosKuh) DataAmbilTempatDuduk.push_back(seat);
    // One slot means one seat per call. Its 0 lies below the lowest draw, 1, so it never counts as
    // a number already taken.
    DataAcak = {0};
    // No free seat: nothing is taken and the agent keeps its last target.
    if (DataAmbilTempatDuduk.empty()) return;
    const int free = static_cast<int>(DataAmbilTempatDuduk.size());
    for (std::size_t i = 0; i < DataAcak.size(); ++i) {
        int n = world.GetRandom().Range(1, free + 1);
        while (std::find(DataAcak.begin(), DataAcak.end(), n) != DataAcak.end())
            n = world.GetRandom().Range(1, free + 1);
        DataAcak[i] = n;
        // Draws count from 1 and the list from 0: with three free seats, a draw of 2 takes index
        // 1.
        KumbraTestDuduk& seat = *DataAmbilTempatDuduk[static_cast<std::size_t>(n - 1)];
        // Marked on the seat itself, so later searches by other components pass over it too.
        seat.UdahKeIsiBosKuh = true;
        Target = Ref<SceneObject>(&seat.Object());
    }
}

void KumbraTest::OnEnable() {
    CekAcak();
}

void KumbraTest::OnFirstFrame() {
    nav = Ref<NavAgent>(GetComponent<NavAgent>());
}

void KumbraTest::OnFrame() {
    NavAgent* agent = nav.Get();
    SceneObject* target = Target.Get();
    if (!agent || !target) return;
    // The destination is asked again only when the seat has moved, so the agent keeps its path.
    const Vector3 to = target->Position();
    // The limit is a squared distance, 0.01 units: a shift of 0.005 is ignored, one of 0.02 is
    // followed.
    if (!agent->HasDestination() || (agent->Destination() - to).SqrMagnitude() > 1e-4f)
        agent->SetDestination(to);
}

}  // namespace arena::game
