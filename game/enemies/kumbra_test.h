#pragma once

#include <vector>

#include "game/enemies/kumbra_test_duduk.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena {
class NavAgent;
}

namespace arena::game {

// Sends the walking agent of its object to a free seat (KumbraTestDuduk on an object tagged
// "Enemy"), chosen at random each time it is enabled; the seat is marked taken and stays so.
class KumbraTest : public Component {
public:
    int DataTerambil = 0;
    std::vector<Ref<KumbraTestDuduk>> TempatDuduk;           // every seat at the last pick
    std::vector<Ref<KumbraTestDuduk>> DataAmbilTempatDuduk;  // the free ones among them
    std::vector<int> DataAcak;                               // drawn seat numbers, from 1
    Ref<SceneObject> Target;

    void CekAcak();

protected:
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    Ref<NavAgent> nav;
    int IndexData = 0;
    std::vector<SceneObject*> scratch_;
};

}  // namespace arena::game
