#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/world_local.h"

namespace arena::game {

// Sound bank indices used across the game.
namespace suara {
inline constexpr int kKlik = 0;
inline constexpr int kKalah = 1;
inline constexpr int kSukses = 2;
inline constexpr int kGagal = 3;
inline constexpr int kLoncat = 4;
}  // namespace suara

// The one player of interface and feedback sounds for the whole run. The first bank created
// serves every later scene; a later scene's own bank removes itself.
class KumpulanSuara : public Component {
public:
    static inline WorldLocal<Ref<KumpulanSuara>> instance;

    Ref<audio::AudioSource> source;
    std::vector<audio::ClipPtr> clips;

    // Plays clips[id] as a one-shot. An index outside the list plays nothing.
    void PanggilSuara(int id);
    void PlaySuara(const audio::ClipPtr& clip);

    // The callers' way in: does nothing when the run has no sound bank.
    static void Panggil(int id);
    static void Play(const audio::ClipPtr& clip);

protected:
    void OnCreate() override;
};

}  // namespace arena::game
