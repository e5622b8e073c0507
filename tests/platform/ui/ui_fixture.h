#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.h"
#include "platform/input/input_script.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace arena::test {

// A world with input, the interface system, a scripted input timeline and one screen canvas
// at the reference resolution 1280x720.
struct UiFixture : ::testing::Test {
    World world;
    InputSystem& input = world.AddSystem<InputSystem>();
    UiSystem& ui = world.AddSystem<UiSystem>();
    InputScript script;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;

    UiFixture() {
        script.Attach(world);
        canvasObject = &world.CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
    }

    // A child of `parent` (the canvas when null) with a fixed-size rectangle.
    SceneObject& Box(std::string name, Vector2 anchor, Vector2 position, Vector2 size,
                     SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(std::move(name), parent ? parent : canvasObject);
        o.AddComponent<RectTransform>().Place(anchor, position, size);
        return o;
    }

    // A button that counts its clicks, presses and releases.
    struct Counts {
        int clicks = 0, downs = 0, ups = 0;
    };
    Button& CountingButton(SceneObject& o, Counts& counts) {
        Button& b = o.AddComponent<Button>();
        b.onClick.Add([&counts] { ++counts.clicks; });
        b.onPointerDown.Add([&counts] { ++counts.downs; });
        b.onPointerUp.Add([&counts] { ++counts.ups; });
        return b;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
    }
    std::int64_t Frame() const { return world.GetTime().frameCount; }
};

}  // namespace arena::test
