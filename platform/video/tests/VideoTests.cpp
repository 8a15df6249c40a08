// The decoder against the shipped promotion clips and against broken files, and the player that
// feeds an image from its worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePixels.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"

namespace {

namespace fs = std::filesystem;
using tu::video::Picture;
using tu::video::VideoDecoder;

// Sorted because directory order is unspecified; tests that take the front clip then all use the
// same file.
std::vector<fs::path> ShippedClips() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(TWISTUP_PROMO_DIR))
        if (e.path().extension() == ".mp4") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the bytes are on file before
// anything opens it. An empty string still creates the file.
void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Averages over all bytes, alpha included: red, green and blue each off by 8 with equal alpha
// gives 24 / 4 = 6. Empty or unequal sizes give 0, which fails the caller's movement check instead
// of passing it.
double MeanDifference(const Picture& a, const Picture& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VideoDecoder::Available()) GTEST_SKIP() << "built without video decoding";
        // Process id and test name keep tests running side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("tu_video_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // TearDown runs after a skipped SetUp too, and dir is still empty then. The error code
        // keeps a failed cleanup from throwing.
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// Every shipped clip is small, decodes to its last picture in order, and plays the same pictures again
// after a rewind; its pictures move (a still would be a broken render).
TEST_F(VideoTest, ShippedClipsDecodeToTheirEndAndLoop) {
    const auto clips = ShippedClips();
    ASSERT_GE(clips.size(), 2u);
    for (const fs::path& file : clips) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_LT(fs::file_size(file), 256u * 1024u);
        VideoDecoder d;
        std::string error;
        ASSERT_TRUE(d.Open(file, &error)) << error;
        EXPECT_EQ(d.width(), 240);
        EXPECT_EQ(d.height(), 240);
        EXPECT_GT(d.frameCount(), 24);
        // The second pass shows that Rewind clears the drained state and the picture count left by
        // the first.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            Picture p, first, middle;
            int64_t count = 0;
            // Below zero, so that a first picture at time 0 counts as later.
            double last = -1;
            const void* buffer = nullptr;
            VideoDecoder::Result r;
            while ((r = d.Next(p, &error)) == VideoDecoder::Result::Picture) {
                ASSERT_EQ(p.rgba.size(), 240u * 240u * 4u);
                EXPECT_GT(p.time, last) << "picture " << count;
                // The first Next allocates the buffer; from the third picture on, the address must
                // match the one seen at the second.
                if (count == 1) buffer = p.rgba.data();
                if (count > 1) EXPECT_EQ(p.rgba.data(), buffer) << "the buffer is reused";
                last = p.time;
                if (count == 0) first = p;
                if (count == d.frameCount() / 2) middle = p;
                ++count;
            }
            ASSERT_EQ(r, VideoDecoder::Result::End) << error;
            EXPECT_EQ(count, d.frameCount());
            // The last picture's time is its start, so one picture length is added: 47/24 + 1/24 =
            // 2 s for 48 pictures at 24 a second. Two picture lengths of slack allow for rounding
            // in the container.
            EXPECT_NEAR(last + d.frameDuration(), d.duration(), 2 * d.frameDuration());
            EXPECT_GT(MeanDifference(first, middle), 2.0) << "the clip is a still";
            ASSERT_TRUE(d.Rewind(&error)) << error;
            Picture again;
            ASSERT_EQ(d.Next(again, &error), VideoDecoder::Result::Picture) << error;
            EXPECT_EQ(again.time, first.time);
            EXPECT_EQ(again.rgba, first.rgba) << "a loop starts on the first picture";
            // The picture just read into again has moved the decoder on, so the next pass needs
            // another rewind to see the full count.
            ASSERT_TRUE(d.Rewind(&error));
        }
    }
}

// Missing, foreign, empty and cut-short files are refused at Open, with a reason: a clip cut anywhere
// is never played, not even its first pictures.
TEST_F(VideoTest, RefusesBrokenAndTruncatedFilesCleanly) {
    const auto clips = ShippedClips();
    ASSERT_FALSE(clips.empty());
    const std::string whole = ReadAll(clips.front());
    // Makes sure that the 2048-byte case really cuts the clip, and by more than half.
    ASSERT_GT(whole.size(), 4096u);
    fs::create_directories(dir / "folder.mp4");
    Write(dir / "empty.mp4", "");
    Write(dir / "text.mp4", std::string(3000, 'x'));
    struct Case {
        const char* name;
        size_t keep;  // bytes of the real clip; 0: the file as made above
    };
    // For a clip of 100000 bytes the cuts keep 2048, 25000, 50000, 90000 and 99999 bytes, from
    // little more than a header to a single byte lost. Nothing is written for missing.mp4, and
    // folder.mp4 is a directory.
    const Case cases[] = {
        {"missing.mp4", 0},
        {"folder.mp4", 0},
        {"empty.mp4", 0},
        {"text.mp4", 0},
        {"head.mp4", 2048},
        {"quarter.mp4", whole.size() / 4},
        {"half.mp4", whole.size() / 2},
        {"most.mp4", whole.size() * 9 / 10},
        {"one-short.mp4", whole.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keep) Write(dir / c.name, whole.substr(0, c.keep));
        VideoDecoder d;
        std::string error;
        // Opening is already the failure; playing on only tells how far the broken file got and
        // whether its end passed for a real one.
        if (d.Open(dir / c.name, &error)) {
            Picture p;
            VideoDecoder::Result r;
            int n = 0;
            while ((r = d.Next(p, &error)) == VideoDecoder::Result::Picture) ++n;
            ADD_FAILURE() << "opened; played " << n << " pictures, then "
                          << (r == VideoDecoder::Result::End ? "ended as if whole" : error);
        }
        EXPECT_FALSE(error.empty());
    }
    // The control: the uncut source still opens, so the refusals above come from the damage and
    // not from the decoder or the clip.
    VideoDecoder d;
    std::string error;
    EXPECT_TRUE(d.Open(clips.front(), &error)) << "the real clip still opens: " << error;
}

class PlayerTest : public VideoTest {
protected:
    // Frames of 1/60 s, waiting a little real time for the worker, until `done` or 20 s of real time.
    bool RunUntil(const std::function<bool()>& done) {
        // The limit is in real time because the worker decodes in real time, while the engine's
        // clock moves only by the steps given here.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            engine.Advance(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    tu::Engine engine;
};

// The image gets its first picture only when one is decoded, then new pictures as time goes, across the
// loop point, through a few reused buffers, with the version bumped once per new picture.
TEST_F(PlayerTest, PlaysAClipIntoAnImageAndLoops) {
    const auto clips = ShippedClips();
    ASSERT_FALSE(clips.empty());
    VideoDecoder probe;
    // Opened apart from the player just to learn the clip's length; a null error is allowed.
    ASSERT_TRUE(probe.Open(clips.front(), nullptr));
    const double duration = probe.duration();

    tu::GameObject& o = engine.scene().CreateObject("Video");
    tu::Image& image = o.AddComponent<tu::Image>();
    tu::VideoPlayer& player = o.AddComponent<tu::VideoPlayer>();
    player.clip = {"clip", clips.front()};
    player.targetImage = &image;
    int prepared = 0;
    player.prepareCompleted = [&] {
        // Update attaches the pixels before it calls prepareCompleted, so the callback can already
        // inspect the picture.
        ++prepared;
        EXPECT_TRUE(image.pixels && image.pixels->valid()) << "told before the picture is in";
    };
    player.errorReceived = [](const std::string& why) { ADD_FAILURE() << why; };
    player.Play();
    // Play only starts the worker. Pixels are attached in Update, so this holds however fast the
    // first picture is decoded.
    EXPECT_FALSE(image.pixels) << "no empty frame before the first picture";
    ASSERT_TRUE(RunUntil([&] { return player.isPrepared(); }));
    EXPECT_EQ(prepared, 1);
    std::set<const uint8_t*> buffers;
    uint64_t version = image.pixels->version;
    // A copy, since the player swaps new bytes into the same ImagePixels object.
    const std::vector<uint8_t> firstPicture = image.pixels->rgba;
    bool changed = false;
    ASSERT_TRUE(RunUntil([&] {
        if (image.pixels->version != version) {
            // One Update bumps the version once even when it passes over several due pictures, so
            // a step of two between polls is an error.
            EXPECT_EQ(image.pixels->version, version + 1);
            version = image.pixels->version;
            buffers.insert(image.pixels->rgba.data());
            changed = changed || image.pixels->rgba != firstPicture;
        }
        // Player time counts on across loops: a clip of 2 s must reach 2.5 s, which only pictures
        // of the second pass can show.
        return player.time() > duration + 0.5;
    })) << "never played past the loop point";
    EXPECT_TRUE(changed);
    // Three queue slots plus the buffer on show make four; Update swaps them around and allocates
    // none.
    EXPECT_LE(buffers.size(), size_t(tu::VideoPlayer::kQueueLength + 1)) << "buffers are reused";
    EXPECT_EQ(prepared, 1);
    // Stop joins the worker and takes the pixels off the image, though the player keeps the buffer
    // for its next Play.
    player.Stop();
    EXPECT_FALSE(image.pixels) << "a stopped player leaves the image";
}

// A clip that cannot be played is reported once, logged once, and the image never gets pixels.
TEST_F(PlayerTest, AClipThatCannotBePlayedIsReportedOnceAndShowsNothing) {
    Write(dir / "cut.mp4", ReadAll(ShippedClips().front()).substr(0, 20000));
    // The two files fail at different checks in Open, one for not being there and one for its
    // contents, yet must look the same to the player's user.
    for (const fs::path& file : {dir / "missing.mp4", dir / "cut.mp4"}) {
        SCOPED_TRACE(file.filename().string());
        // Made anew for each file, as both clips carry the name tm_9 and the count below expects
        // one line.
        tu::LogCapture log;
        tu::GameObject& o = engine.scene().CreateObject("Video");
        tu::Image& image = o.AddComponent<tu::Image>();
        tu::VideoPlayer& player = o.AddComponent<tu::VideoPlayer>();
        player.clip = {"tm_9", file};
        player.targetImage = &image;
        int errors = 0;
        player.errorReceived = [&](const std::string&) { ++errors; };
        player.Play();
        // The worker only records its failure; the callback comes from a later Update, so frames
        // have to run first.
        ASSERT_TRUE(RunUntil([&] { return errors > 0; }));
        // Half a second more of frames. The failure has stopped the player and dropped its worker,
        // so Update returns at once and must not report again.
        for (int i = 0; i < 30; ++i) engine.Advance(1.0 / 60);
        EXPECT_EQ(errors, 1);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_FALSE(image.pixels);
        EXPECT_EQ(log.Count("tm_9"), 1u);
    }
}

}  // namespace
