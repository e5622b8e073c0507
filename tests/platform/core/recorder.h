#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace arena::test {

// Records every lifecycle call as "name:Hook" into a shared journal, so a test can check the
// exact order across components and objects.
class Recorder : public Component {
public:
    Recorder(std::vector<std::string>* journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}

    std::function<void(Recorder&)> onCreate, onEnable, onFirstFrame, onFrame, onAfterFrame,
        onDisable, onDestroy;
    int frames = 0;

protected:
    void OnCreate() override { Note("Create", onCreate); }
    void OnEnable() override { Note("Enable", onEnable); }
    void OnFirstFrame() override { Note("FirstFrame", onFirstFrame); }
    void OnFrame() override {
        ++frames;
        Note("Frame", onFrame);
    }
    void OnAfterFrame() override { Note("AfterFrame", onAfterFrame); }
    void OnDisable() override { Note("Disable", onDisable); }
    void OnDestroy() override { Note("Destroy", onDestroy); }

private:
    void Note(const char* hook, const std::function<void(Recorder&)>& f) {
        journal_->push_back(name_ + ":" + hook);
        if (f) f(*this);
    }
    std::vector<std::string>* journal_;
    std::string name_;
};

}  // namespace arena::test
