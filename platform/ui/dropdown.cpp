/*
 * Holds the options and the chosen index of a dropdown and works out where its open list lies on
 * screen. Whether the list is open is not stored here: UiSystem remembers the one expanded
 * dropdown, and Show, Hide and IsExpanded go through it. A press notes the option under the
 * pointer, and the click that follows chooses it only if it ends on the same one.
 */
#include "platform/ui/dropdown.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace arena {

int Dropdown::Clamp(int v) const {
    if (options_.empty() || v < 0) return 0;
    return v >= OptionCount() ? OptionCount() - 1 : v;
}

void Dropdown::SetValueWithoutNotify(int value) {
    value_ = Clamp(value);
    RefreshShownValue();
}

void Dropdown::SetValue(int value) {
    int before = value_;
    SetValueWithoutNotify(value);
    // Compares the clamped result: with three options and index 2 chosen, SetValue(99) stays at 2
    // and notifies nobody.
    if (value_ != before) onValueChanged.Invoke();
}

void Dropdown::SetOptions(std::vector<DropdownOption> options) {
    options_ = std::move(options);
    // Fits the old index to the new list without notifying: index 4 becomes 2 when three options
    // remain.
    SetValueWithoutNotify(value_);
}

void Dropdown::AddOption(std::string text, std::string sprite) {
    options_.push_back({std::move(text), std::move(sprite)});
    // The index needs no clamping here, since it is 0 while the list is empty and adding only
    // extends the range.
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    SetValueWithoutNotify(0);
}

const DropdownOption* Dropdown::Selected() const {
    return options_.empty() ? nullptr : &options_[static_cast<std::size_t>(value_)];
}

void Dropdown::RefreshShownValue() {
    const DropdownOption* o = Selected();
    if (Text* t = captionText.Get()) t->text = o ? o->text : std::string();
    if (Image* i = captionImage.Get()) i->sprite = o ? o->sprite : std::string();
}

bool Dropdown::IsExpanded() const {
    const auto* ui = GetWorld().GetSystem<UiSystem>();
    return ui && ui->ExpandedDropdown() == this;
}

void Dropdown::Show() {
    if (auto* ui = GetWorld().GetSystem<UiSystem>(); ui && IsActiveAndEnabled() && interactable)
        ui->SetExpanded(this);
}

void Dropdown::Hide() {
    if (auto* ui = GetWorld().GetSystem<UiSystem>(); ui && ui->ExpandedDropdown() == this)
        ui->SetExpanded(nullptr);
}

Rect Dropdown::OptionScreenRect(int i) const {
    const auto* rt = Object().GetComponent<RectTransform>();
    if (!rt || i < 0 || i >= OptionCount()) return {};
    Rect own = rt->ScreenRect();
    float h = itemHeight > 0.0f ? itemHeight * rt->ScreenScale().y : own.height;
    float listHeight = h * static_cast<float>(OptionCount());
    // Option 0 is the top one; the list hangs below unless it would leave the screen.
    float top = own.y - listHeight >= 0.0f ? own.y : own.y + own.height + listHeight;
    // With the dropdown at y 100, height 30 and three options, the list spans 90 and option 0 sits
    // at y 70, option 2 at y 10. At y 50 the list would not fit, so top becomes 170 and the
    // options run from y 140 down to y 80, the dropdown's upper edge.
    return {own.x, top - h * static_cast<float>(i + 1), own.width, h};
}

int Dropdown::OptionAt(Vector2 p) const {
    // On an edge shared by two options the lower index wins.
    for (int i = 0; i < OptionCount(); ++i)
        if (OptionScreenRect(i).Contains(p)) return i;
    return -1;
}

bool Dropdown::OnPointerDown(const PointerEvent& e) {
    if (!IsExpanded()) return true;
    pressedOption_ = OptionAt(e.position);
    const auto* rt = Object().GetComponent<RectTransform>();
    bool onSelf = rt && rt->ContainsScreenPoint(e.position);
    if (pressedOption_ < 0 && !onSelf) Hide();
    return true;
}

void Dropdown::OnPointerClick(const PointerEvent& e) {
    if (!IsExpanded()) {
        Show();
        return;
    }
    int option = OptionAt(e.position);
    if (option >= 0 && option == pressedOption_) {
        // Closed first, so that onValueChanged handlers find the list already shut and may open it
        // again.
        Hide();
        SetValue(option);
    } else if (option < 0) {
        Hide();  // a click on the closed part of the dropdown closes it again
    }
    pressedOption_ = -1;
}

void Dropdown::OnDisable() {
    pressedOption_ = -1;
    if (auto* ui = GetWorld().GetSystem<UiSystem>(); ui && ui->ExpandedDropdown() == this)
        ui->SetExpanded(nullptr);
}

}  // namespace arena
