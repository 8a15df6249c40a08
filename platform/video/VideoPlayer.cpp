#include "platform/video/VideoPlayer.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/log/Log.h"
#include "platform/time/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePixels.h"
#include "platform/video/VideoDecoder.h"

namespace tu {

namespace {
// How far playback may run ahead of the last picture before it waits for the decoder.
constexpr double kMaxLead = 0.25;
}  // namespace

// The decoding side. Slots [head, head + count) hold decoded pictures for the main thread; the worker
// fills the slot after them outside the lock, which the main thread never touches.
struct VideoPlayer::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    video::Picture slots[kQueueLength];
    int head = 0, count = 0;
    bool stop = false;
    bool failed = false;
    std::string error;
    std::thread thread;

    void Run(std::filesystem::path path, bool looping) {
        video::VideoDecoder decoder;
        std::string why;
        if (!decoder.Open(path, &why)) return Fail(why);
        double offset = 0;
        int64_t inPass = 0;
        for (;;) {
            video::Picture* slot = nullptr;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stop || count < kQueueLength; });
                if (stop) return;
                slot = &slots[(head + count) % kQueueLength];
            }
            const video::VideoDecoder::Result r = decoder.Next(*slot, &why);
            if (r == video::VideoDecoder::Result::Error) return Fail(why);
            if (r == video::VideoDecoder::Result::End) {
                if (inPass == 0) return Fail("holds no pictures");
                if (!looping) return;
                if (!decoder.Rewind(&why)) return Fail(why);
                offset += decoder.duration();
                inPass = 0;
                continue;
            }
            ++inPass;
            slot->time += offset;
            std::lock_guard lock(mutex);
            ++count;
        }
    }

    void Fail(const std::string& why) {
        std::lock_guard lock(mutex);
        failed = true;
        error = why;
    }
};

VideoPlayer::VideoPlayer() = default;

VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : Component(o), clip(o.clip), isLooping(o.isLooping), targetImage(o.targetImage) {}

VideoPlayer::~VideoPlayer() {
    Stop();
}

void VideoPlayer::Play() {
    Stop();
    mClock = mShownTime = 0;
    if (!video::VideoDecoder::Available()) {
        // Said once a run: every later clip would say the same.
        static bool told = false;
        if (!told) Log::Warning("Video: this build has no video decoding; clips are not played");
        told = true;
        if (errorReceived) errorReceived("cannot be played: this build has no video decoding");
        return;
    }
    if (!mPixels) mPixels = std::make_shared<ImagePixels>();
    mWorker = std::make_unique<Worker>();
    mWorker->thread = std::thread(&Worker::Run, mWorker.get(), clip.path, isLooping);
}

void VideoPlayer::Stop() {
    if (mWorker) {
        {
            std::lock_guard lock(mWorker->mutex);
            mWorker->stop = true;
        }
        mWorker->wake.notify_one();
        mWorker->thread.join();
        mWorker.reset();
    }
    // The last picture stays in the buffer for reuse but leaves the image: a stopped player shows nothing.
    if (mPrepared && targetImage && targetImage->pixels == mPixels) targetImage->pixels.reset();
    mPrepared = false;
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::Fail(const std::string& why) {
    Log::Warning("Video: clip \"", clip.name, "\" (", clip.path.string(), ") ", why);
    Stop();
    if (errorReceived) errorReceived(why);
}

void VideoPlayer::Update() {
    if (!mWorker) return;
    Worker& w = *mWorker;
    mClock += Clock::Main().unscaledDeltaTime();
    bool took = false, first = false;
    {
        std::unique_lock lock(w.mutex);
        if (w.failed && w.count == 0) {
            std::string why = w.error;
            lock.unlock();
            Fail(why);
            return;
        }
        // The latest due picture; the first one at once, whenever it comes.
        while (w.count > 0 && (!mPrepared || w.slots[w.head].time <= mClock + 1e-6)) {
            video::Picture& p = w.slots[w.head];
            std::swap(mPixels->rgba, p.rgba);  // the shown buffer goes back to the queue
            mPixels->width = p.width;
            mPixels->height = p.height;
            mShownTime = p.time;
            w.head = (w.head + 1) % kQueueLength;
            --w.count;
            took = true;
            if (!mPrepared) {
                mPrepared = first = true;
                mClock = mShownTime;
            }
        }
        if (w.count == 0 && mClock > mShownTime + kMaxLead) mClock = mShownTime + kMaxLead;
    }
    if (!took) return;
    w.wake.notify_one();
    ++mPixels->version;
    ++mPicturesShown;
    if (targetImage) targetImage->pixels = mPixels;
    if (first && prepareCompleted) prepareCompleted();
}

}  // namespace tu
