/*
 * Builds one object that carries an audio source and a sound bank playing through it, then fills
 * the bank in a fixed order.
 */
#include "scenes/sound_bank.h"

#include "game/ui/kumpulan_suara.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"

namespace arena::scenes {

void BuildSoundBank(World& w) {
    SceneObject& o = w.CreateObject("KumpulanSuara");
    auto& source = o.AddComponent<audio::AudioSource>();
    source.volume = 0.8f;
    auto& bank = o.AddComponent<game::KumpulanSuara>();
    bank.source = Ref<audio::AudioSource>(&source);
    // The order sets each clip's index: click is 0, jump is 4.
    if (auto* audio = w.GetSystem<audio::AudioSystem>())
        for (const char* name : {"click", "defeat", "success", "failure", "jump"})
            bank.clips.push_back(audio->Clip(name));
}

}  // namespace arena::scenes
