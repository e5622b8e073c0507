#pragma once

#include <memory>
#include <string>

namespace arena::audio {
class Mixer;
}

namespace arena::render {

// The sound card, pulling stereo float samples from a mixer on SDL's audio thread. Open it
// before the world's audio system is made (to know whether the mixer runs with a device),
// attach the mixer, and detach it before the mixer goes.
class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // False with the reason when there is no device; the game then runs silent.
    bool Open(std::string& error);
    bool IsOpen() const;
    // Starts pulling from `mixer` (null: silence). Safe while the device runs.
    void Attach(audio::Mixer* mixer);
    // Stops (true) or resumes pulling from the device: the app in the background is silent.
    void Pause(bool paused);
    bool Paused() const;
    void Close();
    std::string DriverName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::render
