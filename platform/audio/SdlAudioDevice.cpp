#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>

#include "platform/audio/NullAudioDevice.h"
#include "platform/log/Log.h"

namespace tu {

namespace {
void Fail(std::string* whyNot, const std::string& why) {
    if (whyNot)
        *whyNot = why;
    else
        Log::Warning("audio: ", why);
}
}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string* whyNot) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Fail(whyNot, std::string("SDL audio unavailable: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = ClipBank::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts our format, rate and channel count to the hardware's itself, so
    // the callback always sees exactly what it asked for.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        Fail(whyNot, std::string("no output device could be opened: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->mDevice = id;
    device->mChannels = have.channels;
    Log::Info("audio: ", SDL_GetCurrentAudioDriver(), " output, ", have.freq, " Hz, ", int(have.channels),
              " channels, ", have.samples, " frames a buffer");
    SDL_PauseAudioDevice(id, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (mDevice == 0) return;
    // Closing waits for a running callback, so the bank and the bus (destroyed after this body) are
    // never read by SDL's thread afterwards.
    SDL_CloseAudioDevice(mDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const int frameBytes = int(sizeof(float)) * device->mChannels;
    device->Render(reinterpret_cast<float*>(stream), bytes / frameBytes, device->mChannels);
}

std::unique_ptr<AudioMixer> OpenSdlAudioOrNull() {
    std::string why;
    if (std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::Open(&why)) return device;
    Log::Warning("audio: ", why, "; sounds play silently through the null device");
    return std::make_unique<NullAudioDevice>();
}

}  // namespace tu
