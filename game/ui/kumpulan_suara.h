#pragma once

#include <cstdint>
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

    // A button was pressed: a click at the end of the frame, unless the press already made the
    // bank speak in this frame (a handler's own click, the jump, a success or a refusal), so
    // every press is heard once.
    static void KlikTombol();

protected:
    void OnCreate() override;
    void OnAfterFrame() override;

private:
    std::int64_t bunyiFrame_ = -1;  // the last frame an indexed sound was played
    std::int64_t klikFrame_ = -1;   // the last frame a button asked for its click
};

}  // namespace arena::game
