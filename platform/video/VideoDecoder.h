#pragma once
// Decodes one clip's pictures in order, as RGBA at the clip's own size, with FFmpeg (libavformat reads
// the container, libavcodec decodes, libswscale converts). Synchronous and single-threaded:
// VideoPlayer runs it on its worker, tests and benchmarks call it directly.
//
// A clip is refused at Open, with the reason, when it is not a regular file of at most kMaxBytes, holds
// no decodable video, is larger than kMaxSide, or is cut short. That last check matters: a truncated
// MP4 whose index sits in front opens fine, and FFmpeg would play its missing tail as a frozen or grey
// picture, so every sample the index lists must lie inside the file. Decoding that later finds fewer
// pictures than the index promised, or a damaged one, is an error too.
//
// Built without FFmpeg (the browser build), Available() is false and Open always fails.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tu::video {

// One decoded picture: tightly packed RGBA rows, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    double time = 0;  // seconds from the start of the clip
};

class VideoDecoder {
public:
    static constexpr uint64_t kMaxBytes = 8u << 20;
    static constexpr int kMaxSide = 2048;

    // False in a build without video decoding.
    static bool Available();

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool Open(const std::filesystem::path& file, std::string* error);
    void Close();
    bool isOpen() const;

    int width() const;
    int height() const;
    double duration() const;  // seconds
    double frameDuration() const;
    int64_t frameCount() const;  // as the clip's index lists them; 0 when it has none

    enum class Result { Picture, End, Error };
    // The next picture into `out`, whose buffer is reused when its size already fits. End after the
    // last one (then Rewind to loop).
    Result Next(Picture& out, std::string* error);
    // Back before the first picture.
    bool Rewind(std::string* error);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace tu::video
