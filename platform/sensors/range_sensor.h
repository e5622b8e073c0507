#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/body.h"

namespace arena {

// Detects objects whose colliders lie within `range` of its object: by tag (any listed tag;
// an empty list takes every tag) and by layer. Its own hierarchy is never detected. The
// answer is worked out at most once a frame, when first asked.
class RangeSensor : public Component {
public:
    float range = 5.0f;
    std::vector<std::string> detectTags;
    std::uint32_t layerMask = physics::kDefaultQueryLayers;
    bool detectTriggers = true;

    void SetRange(float r) {
        range = r;
        Invalidate();
    }
    // Detected objects, in no particular order.
    const std::vector<SceneObject*>& Detected();
    // The same, nearest first.
    const std::vector<SceneObject*>& DetectedByDistance();
    SceneObject* Nearest();
    void Invalidate() { pulsedFrame_ = -1; }

private:
    void Pulse();
    bool TagWanted(int tagId) const {
        if (tagId < 64) return (tagMask_ >> tagId) & 1u;
        for (int id : tagIds_)
            if (id == tagId) return true;
        return false;
    }
    std::int64_t pulsedFrame_ = -1;
    std::vector<SceneObject*> detected_;
    std::vector<SceneObject*> byDistance_;
    // detectTags as the world numbers them, worked out again whenever the list changes.
    std::vector<std::string> resolvedTags_;
    std::vector<int> tagIds_;
    std::uint64_t tagMask_ = 0;  // the ids below 64
};

}  // namespace arena
