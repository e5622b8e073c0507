/*
 * Opens an SDL output device whose callback, on SDL's audio thread, fills each buffer from the
 * attached mixer or with silence. Both threads use the mixer pointer, so it is swapped under the
 * device lock while a device is open.
 */
#include "render/audio_device.h"

#include <SDL.h>

#include <cstring>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"

namespace arena::render {

struct AudioDevice::Impl {
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    audio::Mixer* mixer = nullptr;  // read on the audio thread under SDL's device lock

    static void Pull(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<Impl*>(user);
        // A frame is two floats, 8 bytes: a buffer of 4096 bytes asks for 512 frames.
        int frames = bytes / static_cast<int>(2 * sizeof(float));
        if (self->mixer)
            self->mixer->Mix(reinterpret_cast<float*>(stream), frames);
        else
            std::memset(stream, 0, static_cast<std::size_t>(bytes));
    }
};

AudioDevice::AudioDevice() : impl_(std::make_unique<Impl>()) {}
AudioDevice::~AudioDevice() {
    // The callback holds a raw pointer to Impl, so the device has to be closed before Impl is
    // freed.
    Close();
}

bool AudioDevice::Open(std::string& error) {
    if (impl_->device) return true;
    if (!impl_->subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("audio: ") + SDL_GetError();
            return false;
        }
        impl_->subsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = audio::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &Impl::Pull;
    want.userdata = impl_.get();
    SDL_AudioSpec have{};
    // SDL converts if the card wants another rate or format.
    impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!impl_->device) {
        error = std::string("audio device: ") + SDL_GetError();
        // The subsystem is given back too, so a failed Open holds nothing and can be tried again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl_->subsystem = false;
        return false;
    }
    // SDL opens a device paused; without this call the callback would not run.
    SDL_PauseAudioDevice(impl_->device, 0);
    return true;
}

bool AudioDevice::IsOpen() const {
    return impl_->device != 0;
}

void AudioDevice::Attach(audio::Mixer* mixer) {
    // With no device there is no callback to race with and no lock to take.
    if (!impl_->device) {
        impl_->mixer = mixer;
        return;
    }
    SDL_LockAudioDevice(impl_->device);
    impl_->mixer = mixer;
    SDL_UnlockAudioDevice(impl_->device);
}

void AudioDevice::Pause(bool paused) {
    if (impl_->device) SDL_PauseAudioDevice(impl_->device, paused ? 1 : 0);
}

bool AudioDevice::Paused() const {
    return impl_->device && SDL_GetAudioDeviceStatus(impl_->device) == SDL_AUDIO_PAUSED;
}

void AudioDevice::Close() {
    if (impl_->device) {
        // Closing ends the callback, which is why the mixer pointer can be cleared below without
        // the lock.
        SDL_CloseAudioDevice(impl_->device);
        impl_->device = 0;
    }
    impl_->mixer = nullptr;
    if (impl_->subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl_->subsystem = false;
    }
}

std::string AudioDevice::DriverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace arena::render
