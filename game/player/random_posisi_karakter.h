#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/world_local.h"
#include "platform/math/vector.h"

namespace arena::game {

// The arena's spawn points: places (single-player) or creates (in a room) the character at a
// random one when the arena starts, and moves it to another on a restart.
class RandomPosisiKarakter : public Component {
public:
    static inline WorldLocal<Ref<RandomPosisiKarakter>> instance;

    // The character's name: in single-player play the scene's object of that name, in a room
    // the networked template to create.
    std::string Karakter;
    std::vector<Ref<SceneObject>> Posis;

    // A character standing closer than this (across the floor) to a point holds it.
    static constexpr float kJarakTerpakai = 2.0f;

    // One spawn point that no character but `except` holds, while one is free; the last one
    // of the list is never drawn (designer-list convention) unless all the others are held.
    SceneObject* Posisi(const SceneObject* except = nullptr);
    void AcakPosisi(SceneObject& Obj);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    bool InUse(const SceneObject& point, const SceneObject* except) const;
    void AcakPosisiTo(SceneObject& obj, const SceneObject& point);
    // Turns a character's camera, and with it the character, to look from `at` toward the
    // middle of the spawn points, into the arena rather than at the wall behind its corner.
    void HadapKeTengah(SceneObject& obj, Vector3 at) const;
};

}  // namespace arena::game
