/*
 * Edits the text of an input field and keeps its labels in step. Each edit builds a new string and
 * passes it to Replace, which stores it and updates the labels before the caller raises
 * onValueChanged. Focus belongs to the world's UiSystem, so the focus methods ask it or change it
 * there.
 */
#include "platform/ui/input_field.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/utf8.h"

namespace arena {

bool InputField::Replace(std::string next) {
    // Equal text returns false, which keeps callers from raising onValueChanged for nothing.
    if (next == text_) return false;
    text_ = std::move(next);
    SyncLabels();
    return true;
}

void InputField::SyncLabels() {
    if (Text* t = textLabel.Get()) t->text = text_;
    if (Text* p = placeholderLabel.Get()) p->Object().SetActive(text_.empty());
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    std::string next;
    utf8::AppendClean(next, text, Limit());
    Replace(std::move(next));
}

void InputField::SetText(std::string_view text) {
    std::string next;
    // Built apart from text_, so the argument may be a view into the current text. A Limit() of 0
    // stands for no limit.
    utf8::AppendClean(next, text, Limit());
    if (Replace(std::move(next))) onValueChanged.Invoke();
}

void InputField::Insert(std::string_view utf8) {
    // Edits a copy, because Replace detects a change by comparing with text_.
    std::string next = text_;
    if (utf8::AppendClean(next, utf8, Limit()) == 0) return;
    if (Replace(std::move(next))) onValueChanged.Invoke();
}

void InputField::Backspace() {
    if (text_.empty()) return;
    std::string next = text_;
    utf8::PopBack(next);
    if (Replace(std::move(next))) onValueChanged.Invoke();
}

std::size_t InputField::Length() const {
    return utf8::CountCodePoints(text_);
}

bool InputField::IsFocused() const {
    const auto* ui = GetWorld().GetSystem<UiSystem>();
    return ui && ui->FocusedInputField() == this;
}

void InputField::Focus() {
    if (auto* ui = GetWorld().GetSystem<UiSystem>(); ui && IsActiveAndEnabled()) ui->SetFocus(this);
}

void InputField::EndEdit() {
    // Without this check, ending the edit here would take the focus from another field.
    if (auto* ui = GetWorld().GetSystem<UiSystem>(); ui && ui->FocusedInputField() == this)
        ui->SetFocus(nullptr);
}

bool InputField::OnPointerDown(const PointerEvent&) {
    Focus();
    return true;
}

void InputField::OnDisable() {
    // Dropped quietly: no edit ends while the object is being switched off.
    if (auto* ui = GetWorld().GetSystem<UiSystem>(); ui && ui->FocusedInputField() == this)
        ui->DropFocus();
}

}  // namespace arena
