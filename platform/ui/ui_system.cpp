/*
 * Turns the frame's touches and mouse state into press, move, release and click calls on widgets,
 * then feeds typed text to the focused field. Hit testing searches a flat list of pixel
 * rectangles, gathered in drawing order and read backwards so that the topmost widget wins. The
 * list is rebuilt on demand when dirty_ is set, which the routing does around handlers that may
 * change the interface. A pointer's record outlives its release until the next poll, so questions
 * about a touch that ended this frame still get an answer.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"

namespace arena {

namespace {

bool Live(const PointerTarget* t) {
    return t && t->IsActiveAndEnabled();
}

}  // namespace

UiSystem::Pointer* UiSystem::Find(TouchId id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

bool UiSystem::IsPointerOverUi(TouchId id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return p.overUi;
    // The mouse has a record only from a press to the poll after its release; while it merely
    // hovers, the result of the last poll answers.
    return id == kMousePointerId && mouseOverUi_;
}

void UiSystem::SetFocus(InputField* field) {
    InputField* old = focused_.Get();
    if (old == field) return;
    // Focus moves before onEndEdit runs, so a handler sees the new state, and a focus change it
    // makes itself is not overwritten afterwards.
    focused_ = Ref<InputField>(field);
    if (old) old->onEndEdit.Invoke();
}

void UiSystem::SetExpanded(Dropdown* dropdown) {
    expanded_ = Ref<Dropdown>(dropdown);
}

// --- widgets under a point -------------------------------------------------------------

void UiSystem::Rebuild(World& world) {
    // The lists hold raw pointers, so dirty_ must be set before a Hit that follows any change to
    // the tree.
    dirty_ = false;
    targets_.clear();
    canvases_.clear();
    Canvas::Collect(world, canvases_);
    Vector2 screen = CurrentScreenSize(world);
    for (Canvas* c : canvases_) {
        if (c->space != CanvasSpace::Screen) continue;
        const SceneObject& root = c->Object();
        UiParts parts = FindUiParts(root);
        Collect(root, parts, LayoutChild(root, parts, {}, screen), screen);
    }
}

void UiSystem::Collect(const SceneObject& object, const UiParts& parts, const RectLayout& layout,
                       Vector2 screen) {
    // An object goes in before its children, so the backward search in Hit meets the children
    // first.
    if (PointerTarget* pick = parts.target) {
        Rect r = layout.InCanvas();
        // Stored in pixels to compare directly with pointer positions: at 2 pixels a unit, x 10
        // and width 100 become 20 and 200.
        targets_.push_back({pick,
                            {r.x * layout.pixels, r.y * layout.pixels, r.width * layout.pixels,
                             r.height * layout.pixels}});
    }
    for (const SceneObject* child : object.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        UiParts childParts = FindUiParts(*child);
        if (childParts.canvas) continue;  // a canvas of its own, visited as a root
        Collect(*child, childParts, LayoutChild(*child, childParts, layout, screen), screen);
    }
}

PointerTarget* UiSystem::Hit(World& world, Vector2 p) {
    if (dirty_) Rebuild(world);
    // An open dropdown takes every point, even outside its rectangle. One that is no longer live
    // is forgotten here and the normal search goes on.
    if (Dropdown* d = expanded_.Get()) {
        if (Live(d)) return d;
        expanded_.Reset();
    }
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (it->rect.Contains(p) && Live(it->widget) && it->widget->AcceptsPointer())
            return it->widget;
    return nullptr;
}

PointerTarget* UiSystem::Raycast(World& world, Vector2 screenPoint) {
    // Set before, because the caller may have changed the tree since the last build, and again
    // after, because it may change it before the next Hit.
    dirty_ = true;
    PointerTarget* t = Hit(world, screenPoint);
    dirty_ = true;
    return t;
}

// --- routing ---------------------------------------------------------------------------

void UiSystem::Press(World& world, TouchId id, Vector2 p) {
    PointerTarget* target = Hit(world, p);
    // A press anywhere but on the focused field ends that edit before the pressed widget hears of
    // it. The end-edit handler may move or hide widgets, so the target is looked up again.
    if (InputField* f = focused_.Get(); f && f != target) {
        SetFocus(nullptr);
        dirty_ = true;
        target = Hit(world, p);
    }
    Pointer np;
    np.id = id;
    np.pressPosition = p;
    np.pressedOnUi = np.overUi = target != nullptr;
    np.seen = true;
    if (target) {
        dirty_ = true;  // handlers run game code, which may change the interface
        // A widget that declines the press leaves the pointer without an owner, yet the pointer
        // still counts as over the interface until it ends.
        if (target->OnPointerDown({id, p, {}, p})) np.owner = Ref<PointerTarget>(target);
    }
    // Added after the handler has returned, so inside OnPointerDown IsPointerOverUi does not know
    // this press yet.
    pointers_.push_back(np);
}

void UiSystem::Move(TouchId id, Vector2 p, Vector2 delta) {
    Pointer* ptr = Find(id);
    if (!ptr || ptr->released) return;
    PointerTarget* owner = ptr->owner.Get();
    // An owner disabled during a drag misses these moves but keeps the pointer, and hears later
    // ones if it is enabled again.
    if (!Live(owner)) return;
    // Move handlers only track pointers; they run no game code that could change the tree.
    owner->OnPointerMove({id, p, delta, ptr->pressPosition});
}

void UiSystem::Release(World& world, TouchId id, Vector2 p, Vector2 delta, bool canceled) {
    Pointer* ptr = Find(id);
    if (!ptr || ptr->released) return;
    // Marked before any handler runs, so a second release of the same pointer does nothing.
    ptr->released = true;
    PointerTarget* owner = ptr->owner.Get();
    if (!Live(owner)) return;
    PointerEvent e{id, p, delta, ptr->pressPosition};
    dirty_ = true;
    owner->OnPointerUp(e);
    // A click needs the owner to be still the topmost widget under the pointer after OnPointerUp.
    // If that handler hid or covered it, or the pointer slid off, there is no click.
    if (!canceled && Hit(world, p) == owner) {
        dirty_ = true;
        owner->OnPointerClick(e);
    }
}

void UiSystem::UpdateOver(World& world, TouchId id, Vector2 p) {
    // A press that began on a widget stays over the interface wherever it goes; one that began
    // outside is tested anew each time.
    if (Pointer* ptr = Find(id)) ptr->overUi = ptr->pressedOnUi || Hit(world, p) != nullptr;
}

void UiSystem::OnPollEvents(World& world) {
    auto* input = world.GetSystem<InputSystem>();
    if (!input) {
        if (!warned_) world.GetLog().Warning("the interface system needs an InputSystem");
        warned_ = true;
        return;
    }
    // Updated from here so that the routing below reads this frame's input whichever of the two
    // systems was added first.
    input->Update(world);
    std::erase_if(pointers_, [](const Pointer& p) { return p.released; });
    for (Pointer& p : pointers_) p.seen = false;
    dirty_ = true;
    // A field disabled while focused loses the focus without its onEndEdit.
    if (focused_ && !focused_->IsActiveAndEnabled()) focused_.Reset();

    for (int i = 0, n = input->TouchCount(); i < n; ++i) {
        Touch t = input->GetTouch(i);
        if (t.fingerId < 0) break;  // a handler switched multi-touch off under this loop
        if (t.phase == TouchPhase::Began) {
            // A touch that begins under an id still on record ends the old one without a click.
            // The old record is then erased, so Find returns the new one.
            if (Find(t.fingerId)) Release(world, t.fingerId, t.position, {}, true);
            std::erase_if(pointers_, [&](const Pointer& p) { return p.id == t.fingerId; });
            Press(world, t.fingerId, t.position);
        } else if (t.phase == TouchPhase::Moved) {
            Move(t.fingerId, t.position, t.deltaPosition);
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            Release(world, t.fingerId, t.position, t.deltaPosition,
                    t.phase == TouchPhase::Canceled);
        }
        if (Pointer* p = Find(t.fingerId)) p->seen = true;
        UpdateOver(world, t.fingerId, t.position);
    }
    // Touches no longer reported (the multi-touch switch went off) end without a click.
    for (std::size_t i = 0; i < pointers_.size(); ++i) {
        // No later position is kept in the record, so the press position serves as the release
        // point.
        Pointer& p = pointers_[i];
        if (p.id != kMousePointerId && !p.seen && !p.released)
            Release(world, p.id, p.pressPosition, {}, true);
    }

    if (input->MousePresent()) {
        Vector2 m = input->MousePosition();
        if (input->GetMouseButtonDown(0)) {
            std::erase_if(pointers_, [](const Pointer& p) { return p.id == kMousePointerId; });
            Press(world, kMousePointerId, m);
        } else if (input->GetMouseButton(0) && input->MouseDelta() != Vector2{}) {
            Move(kMousePointerId, m, input->MouseDelta());
        } else if (input->GetMouseButtonUp(0)) {
            // When the window lost focus this frame the release counts as canceled: the owner gets
            // OnPointerUp but no click.
            Release(world, kMousePointerId, m, input->MouseDelta(), input->FocusLostThisFrame());
        }
        UpdateOver(world, kMousePointerId, m);
        const Pointer* mp = Find(kMousePointerId);
        // Without a record there is no press to follow, so hovering needs a hit test of its own.
        mouseOverUi_ = mp ? mp->overUi : Hit(world, m) != nullptr;
    }

    Type(world);
    dirty_ = true;  // the hierarchy may change before anyone asks again
}

void UiSystem::Type(World& world) {
    InputField* field = focused_.Get();
    if (!field || !field->IsActiveAndEnabled()) return;
    // Not checked for null: OnPollEvents, the only caller, has already returned when there is no
    // InputSystem.
    const auto* input = world.GetSystem<InputSystem>();
    // A field that is not interactable keeps the focus but ignores every key, including those that
    // would end the edit.
    if (!field->interactable) return;
    if (!input->TextThisFrame().empty()) field->Insert(input->TextThisFrame());
    if (input->GetKeyDown(Key::Backspace)) field->Backspace();
    if (input->GetKeyDown(Key::Return) || input->GetKeyDown(Key::KeypadEnter) ||
        input->GetKeyDown(Key::Escape))
        SetFocus(nullptr);
}

// --- drawing order ---------------------------------------------------------------------

namespace {

void VisitTree(SceneObject& object, Canvas& canvas, bool root,
               const std::function<void(SceneObject&, Canvas&)>& visit) {
    if (!object.ActiveInHierarchy()) return;
    // Another canvas below this one ends the branch, since VisitDrawOrder visits it in its own
    // turn; `root` exempts the canvas the walk started from.
    if (!root && object.GetComponent<Canvas>()) return;
    visit(object, canvas);
    for (SceneObject* child : object.Children()) VisitTree(*child, canvas, false, visit);
}

}  // namespace

void UiSystem::VisitDrawOrder(World& world,
                              const std::function<void(SceneObject&, Canvas&)>& visit) const {
    std::vector<Canvas*> canvases;
    Canvas::Collect(world, canvases);
    for (Canvas* c : canvases) VisitTree(c->Object(), *c, true, visit);
}

}  // namespace arena
