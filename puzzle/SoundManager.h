#pragma once
// The puzzle's sounds: chain up and down, finishing, refusal and confetti, all through PlaySingle so a
// switched-off sound plays nothing.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace tu {
class AudioSource;
}

class SoundManager : public tu::Component {
    TU_COMPONENT(SoundManager)
public:
    static constexpr float kChainFinishOverlap =
        1.2f;  // chainFinish2 starts this long before chainFinish ends

    bool soundOn = true;
    tu::Ref<tu::AudioSource> efxSource;    // one-shot effects; volume set per sound
    tu::Ref<tu::AudioSource> chainSource;  // the finishing sounds
    tu::AudioClip chainDown, chainUp, chainFinish, chainFinish2, failAction, confettiBomb;

    void PlayChainUp();
    void PlayChainDown();
    void PlayFailAction();
    void PlayConfettiBomb();
    void PlayChainFinish();
    void OpenCloseSound();
    void PlaySingle(const tu::AudioClip& clip, tu::AudioSource* source);

protected:
    void OnCreate() override;
};
