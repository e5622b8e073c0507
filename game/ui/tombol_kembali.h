#pragma once

#include <vector>

#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena::game {

// The back key (Escape, a phone's back button): closes the topmost open panel it knows, or,
// with none open, does the scene's own back action (the menu quits, the arena pauses).
class TombolKembali : public Component {
public:
    struct DataPanel {
        Ref<SceneObject> Panel;
        // What closing it means; empty: hide it. A panel that must not close on the back key
        // (the reward screen) gets an action that does nothing.
        ActionList OnTutup;
    };
    // Later entries lie on top of earlier ones.
    std::vector<DataPanel> Panels;
    ActionList OnKembali;

    void Kembali();

protected:
    void OnFrame() override;
};

}  // namespace arena::game
