#pragma once
// The desktop's speakers: the clip mixer pulled by SDL's audio callback.
//
// Why a callback rather than SDL_QueueAudio fed once a frame: the callback runs on SDL's own audio
// thread whenever the device wants the next 256 frames (5.3 ms at 48 kHz), so the latency is that
// buffer and does not depend on our frame rate; a queue fed per frame would have to hold more than a
// frame (16.7 ms, more when a level loads and a frame stalls) to avoid gaps. It costs us no thread of
// our own, and the mix bus is already safe to call from there (a lock-free command ring, no allocation).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/ClipMixer.h"

namespace tu {

class SdlAudioDevice final : public ClipMixer {
public:
    static constexpr int kBufferFrames = 256;

    // Initialises SDL's audio subsystem and opens the default output (float, 48 kHz, stereo; SDL
    // converts if the hardware wants otherwise). Null when that fails, with the reason in `whyNot` when
    // given, else logged.
    static std::unique_ptr<SdlAudioDevice> Open(std::string* whyNot = nullptr);
    // Closes the device (the callback has returned for good once this is done) and SDL's audio.
    ~SdlAudioDevice() override;

    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    int channels() const { return mChannels; }

private:
    SdlAudioDevice() = default;
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t mDevice = 0;
    int mChannels = 2;
};

// What the app installs with AudioMixer::SetMain when it has a window: the SDL device, or, when no device
// can be opened (no sound card, a CI machine), a null device after one log line. Never null.
std::unique_ptr<AudioMixer> OpenSdlAudioOrNull();

}  // namespace tu
