#pragma once
// Plays a clip into an image, looping: a worker thread decodes a few pictures ahead into a small queue
// of reused buffers, and each frame the main thread swaps in the latest one that is due (no copy, no
// allocation) and bumps the pixels' version, so the renderer uploads each new picture once and never
// waits for the decoder. The target image gets its pixels only once the first picture is there, so an
// empty frame is never shown; a clip that cannot be played is logged once and reported through
// errorReceived. Pictures are timed on the unscaled frame time (real time in a window, virtual time
// headless); when decoding falls behind, playback waits for it instead of skipping ahead.
//
//   player.clip = {"tm_1", "assets/promo/tm_1.mp4"};  player.targetImage = &image;  player.Play();
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace tu {

class Image;
struct ImagePixels;

struct VideoClip {
    std::string name;  // what the game calls it (a promotion's creative id)
    std::filesystem::path path;
};

class VideoPlayer : public Component {
    TU_COMPONENT(VideoPlayer)
public:
    static constexpr int kQueueLength = 3;

    VideoClip clip;
    bool isLooping = true;
    Ref<Image> targetImage;
    // On the main thread, from Update: the first picture of this Play is shown; the clip cannot be
    // played (the reason, once per Play).
    std::function<void()> prepareCompleted;
    std::function<void(const std::string&)> errorReceived;

    VideoPlayer();
    VideoPlayer(const VideoPlayer& o);  // the settings; a copy is not playing
    ~VideoPlayer() override;

    // Starts `clip` from its beginning (stopping whatever played). Without video decoding in the build
    // the error is reported at once.
    void Play();
    void Stop();
    bool isPlaying() const { return mWorker != nullptr; }
    // A picture of the current clip is in the target image.
    bool isPrepared() const { return mPrepared; }
    // Clip time of the picture shown, counting on across loops.
    double time() const { return mShownTime; }
    uint64_t picturesShown() const { return mPicturesShown; }
    const std::shared_ptr<ImagePixels>& pixels() const { return mPixels; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    struct Worker;
    void Fail(const std::string& why);

    std::unique_ptr<Worker> mWorker;
    std::shared_ptr<ImagePixels> mPixels;
    bool mPrepared = false;
    double mClock = 0, mShownTime = 0;
    uint64_t mPicturesShown = 0;
};

}  // namespace tu
