#pragma once

#include <string>
#include <vector>

#include "platform/core/action_list.h"
#include "platform/core/ref.h"
#include "platform/ui/pointer_target.h"
#include "platform/ui/rect.h"

namespace arena {

class Image;
class Text;

struct DropdownOption {
    std::string text;
    std::string sprite;
};

// A choice among options. A click opens the list of options below it (above it when there
// is no room); while open it takes every pointer: a click on an option chooses it, a press
// anywhere else closes the list. The value is always a valid index (0 with no options).
class Dropdown : public PointerTarget {
public:
    bool interactable = true;
    // Height of one option of the open list in canvas units; 0: the dropdown's own height.
    float itemHeight = 0.0f;
    // Optional widgets that show the chosen option.
    Ref<Text> captionText;
    Ref<Image> captionImage;
    ActionList onValueChanged;

    int Value() const { return value_; }
    // Clamped into range; calls onValueChanged when the value changes.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);

    const std::vector<DropdownOption>& Options() const { return options_; }
    int OptionCount() const { return static_cast<int>(options_.size()); }
    void SetOptions(std::vector<DropdownOption> options);
    void AddOption(std::string text, std::string sprite = {});
    void ClearOptions();
    // The chosen option, or null when there are none.
    const DropdownOption* Selected() const;
    void RefreshShownValue();

    bool IsExpanded() const;
    void Show();
    void Hide();
    // Where option `i` of the open list is, in pixels.
    Rect OptionScreenRect(int i) const;
    // The option of the open list under a point, or -1.
    int OptionAt(Vector2 screenPoint) const;

    bool AcceptsPointer() const override { return interactable; }

protected:
    bool OnPointerDown(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnDisable() override;

private:
    int Clamp(int v) const;

    std::vector<DropdownOption> options_;
    int value_ = 0;
    int pressedOption_ = -1;
};

}  // namespace arena
