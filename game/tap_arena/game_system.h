#pragma once

#include <string>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/world_local.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace arena::game {

// The tap arena's rule keeper: score, level and kills; every touch is a shot along the camera's
// ray; the score label, level label and progress bar; the end of the game. One per scene.
class GameSystem : public Component {
public:
    static inline WorldLocal<Ref<GameSystem>> instance;
    // False while the game is paused or over; the enemies and the spawner obey it.
    static inline WorldLocal<bool> IsGameActive{true};

    bool IsKebal = false;
    Ref<SceneObject> UI_Kalah;
    int IDLevel = 0;
    float DataScore = 0.0f;
    float DataScoreSementara = 0.0f;
    float DataMusuh = 0.0f;
    Ref<Text> Teks_Score;
    Ref<Text> Teks_Level;
    Ref<RectTransform> Ui_Slider;
    // Effect templates: 0 where a touch hits, 1 where an enemy spawns and where one vanishes.
    std::vector<std::string> Partikel;
    // Kills that complete each level.
    std::vector<float> DataNaikLevel;

    void TambahScore(float Data);
    void SetSlider();
    void SetTeks();
    void GameSelesai();

    // The current level's kill threshold. Past the end of the list the last level's holds;
    // an empty list (refused at creation) never completes a level.
    float Ambang() const;
    // False (with the reasons in the log) when the scene data cannot run a game.
    bool ScenedataValid() const;

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Tembak(Vector2 screenPoint);
    void TulisScore();

    Ref<Camera> camera;
    tween::TweenId sliderTween_;
    tween::TweenId popTween_;
};

}  // namespace arena::game
