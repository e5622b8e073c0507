#pragma once

#include <string>
#include <string_view>

#include "platform/core/action_list.h"
#include "platform/core/ref.h"
#include "platform/ui/pointer_target.h"

namespace arena {

class Text;

// A one-line text entry. A press on it gives it the keyboard focus; typed and pasted text
// (the input system's text of the frame) is appended, Backspace removes the last character,
// Return or Escape or a press elsewhere ends the edit. Text is UTF-8, cleaned of malformed
// bytes and control characters, and the character limit counts code points, not bytes.
class InputField : public PointerTarget {
public:
    bool interactable = true;
    // Most code points the text may hold; 0 (or less) for no limit. Applies on each change.
    int characterLimit = 0;
    std::string placeholder;
    // Optional labels kept in step: `textLabel` shows the text, and the object of
    // `placeholderLabel` is active only while the text is empty.
    Ref<Text> textLabel;
    Ref<Text> placeholderLabel;
    ActionList onValueChanged;
    ActionList onEndEdit;

    const std::string& GetText() const { return text_; }
    // Cut at the limit; calls onValueChanged when the text changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    // Typed or pasted text: appended and cut at the limit.
    void Insert(std::string_view utf8);
    void Backspace();
    std::size_t Length() const;  // code points

    bool IsFocused() const;
    // Through the world's interface system: takes the focus from any other field.
    void Focus();
    // Ends the edit (onEndEdit) if this field has the focus.
    void EndEdit();

    bool AcceptsPointer() const override { return interactable; }

protected:
    bool OnPointerDown(const PointerEvent&) override;
    void OnDisable() override;

private:
    std::size_t Limit() const {
        return characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : 0;
    }
    bool Replace(std::string next);
    void SyncLabels();

    std::string text_;
};

}  // namespace arena
