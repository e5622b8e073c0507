#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/system.h"
#include "platform/input/input_feed.h"
#include "platform/ui/pointer_target.h"
#include "platform/ui/rect.h"

namespace arena {

class Canvas;
class Dropdown;
class InputField;
class SceneObject;
struct RectLayout;
struct UiParts;

// Routes touches and the mouse's left button to interface widgets, once a frame in the
// input phase (OnPollEvents), so game code in OnFirstFrame and OnFrame sees this frame's
// presses. A press goes to the topmost widget under it that takes pointers: canvases by
// sorting order, then hierarchy order, later siblings on top. Inactive objects, disabled
// components and widgets that do not accept pointers are passed through. The widget that
// takes a press owns that pointer until it ends. World-space canvases take no pointers.
//
// Needs the world's InputSystem (added before or after this system).
class UiSystem final : public System {
public:
    void OnPollEvents(World& world) override;

    // Whether this frame's touch (or kMousePointerId) is over a widget now or began on one,
    // so gameplay can leave such touches alone.
    bool IsPointerOverUi(TouchId id) const;
    // The topmost widget taking pointers at a screen point now, or null.
    PointerTarget* Raycast(World& world, Vector2 screenPoint);
    bool IsPointOverUi(World& world, Vector2 screenPoint) {
        return Raycast(world, screenPoint) != nullptr;
    }

    // Keyboard focus. Giving it to another field (or null) ends the edit of the one that had
    // it (its onEndEdit); DropFocus ends nothing.
    InputField* FocusedInputField() const { return focused_.Get(); }
    void SetFocus(InputField* field);
    void DropFocus() { focused_.Reset(); }
    // The open dropdown, which takes every press while open.
    Dropdown* ExpandedDropdown() const { return expanded_.Get(); }
    void SetExpanded(Dropdown* dropdown);

    // Every active object below the live canvases (screen and world), in drawing order, with
    // its canvas. A window layer draws each object's Image, then its Text, in this order,
    // then the open dropdown's list on top.
    void VisitDrawOrder(World& world,
                        const std::function<void(SceneObject&, Canvas&)>& visit) const;

private:
    struct Pointer {
        TouchId id = 0;
        Ref<PointerTarget> owner;
        Vector2 pressPosition;
        bool pressedOnUi = false;
        bool overUi = false;
        bool released = false;
        bool seen = false;
    };
    struct Target {
        PointerTarget* widget;
        Rect rect;
    };

    Pointer* Find(TouchId id);
    void Rebuild(World& world);
    void Collect(const SceneObject& object, const UiParts& parts, const RectLayout& layout,
                 Vector2 screen);
    PointerTarget* Hit(World& world, Vector2 p);
    void Press(World& world, TouchId id, Vector2 p);
    void Move(TouchId id, Vector2 p, Vector2 delta);
    void Release(World& world, TouchId id, Vector2 p, Vector2 delta, bool canceled);
    void UpdateOver(World& world, TouchId id, Vector2 p);
    void Type(World& world);

    std::vector<Pointer> pointers_;
    std::vector<Target> targets_;
    std::vector<Canvas*> canvases_;
    bool dirty_ = true;
    bool warned_ = false;
    bool mouseOverUi_ = false;
    Ref<InputField> focused_;
    Ref<Dropdown> expanded_;
};

}  // namespace arena
