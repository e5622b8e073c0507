#pragma once

#include <string>
#include <string_view>

#include "platform/fx/fx_system.h"
#include "platform/math/vector.h"

namespace arena {

class SceneObject;

// A short text that rises and fades on its own in game time, then destroys its object at the
// end of its lifetime. The window draws `text` at the object's position in CurrentColor().
class FloatingText : public FxComponent {
public:
    std::string text;
    Color color = Color::White();
    float lifetime = 1.0f;   // seconds
    float riseSpeed = 1.0f;  // units a second, up in the parent's space
    bool fade = true;        // alpha from color.a down to 0 over the lifetime
    float size = 1.0f;       // for the window

    float Age() const { return age_; }
    Color CurrentColor() const;

protected:
    void OnEnable() override;

private:
    void Tick(float dt, float realDt) override;
    const char* KindName() const override { return "FloatingText"; }

    float age_ = 0.0f;
};

// Spawns floating text pop-ups from registered templates carrying a FloatingText. A missing
// template gives a plain pop-up with default values (logged once per name), so a caller always
// gets an object back to place.
class Popups {
public:
    // Keeps the template's own text.
    static SceneObject& Spawn(World& world, std::string_view templateName, Vector3 worldPosition);
    static SceneObject& Spawn(World& world, std::string_view templateName, Vector3 worldPosition,
                              std::string text);
    // The number as text, shortest form: 10 -> "10", 2.5 -> "2.5".
    static SceneObject& SpawnNumber(World& world, std::string_view templateName,
                                    Vector3 worldPosition, double value);
    static std::string FormatNumber(double value);
};

}  // namespace arena
