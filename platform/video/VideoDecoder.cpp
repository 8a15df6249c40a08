/*
 * Turns a clip file into a run of RGBA pictures through FFmpeg. Open checks the file, builds
 * demuxer and decoder in a local Impl and keeps it only when each step succeeded, so a non-null m
 * means a clip ready to decode. Next pulls pictures out of the decoder, feeding it packets when it
 * runs dry, and scales each into the caller's buffer. Rewind puts demuxer, decoder and picture
 * count back together for another pass. Nothing here locks, so one decoder belongs to one thread
 * at a time.
 */
#include "platform/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <mutex>
#include <system_error>

namespace tu::video {
namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Lets Open and Rewind refuse in a single return; Next discards the false and returns
// Result::Error. A null error drops the reason. Reasons lack a subject because the player's log
// line puts the clip's name in front.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

// Owns all FFmpeg state of one clip. The pointers start null and FFmpeg's free functions accept
// null, so an Impl abandoned halfway through Open still cleans up after itself.
struct VideoDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int width = 0, height = 0;
    double timeBase = 0, duration = 0, frameDuration = 1.0 / 30;
    int64_t startPts = 0;
    int64_t expected = 0;  // pictures the index lists
    int64_t decoded = 0;   // pictures given out since the last rewind
    // Set once the file has no more packets and the decoder has been told so; cleared by Rewind.
    bool draining = false;

    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

bool VideoDecoder::Available() {
    return true;
}

// Constructor and destructor are defined here because unique_ptr can delete Impl only where the
// type is complete.
VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::isOpen() const {
    return m != nullptr;
}

void VideoDecoder::Close() {
    m.reset();
}

bool VideoDecoder::Open(const std::filesystem::path& file, std::string* error) {
    // The old clip goes first, so a failed Open leaves the decoder closed rather than still on the
    // previous clip.
    Close();
    // FFmpeg would write its own complaints to standard error; ours name the file and the reason.
    static std::once_flag quiet;
    // FFmpeg's log level is global to the process, and several decoders may open at once on
    // different threads.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return Fail(error, "is missing");
    if (!std::filesystem::is_regular_file(status)) return Fail(error, "is not a regular file");
    const uintmax_t bytes = std::filesystem::file_size(file, ec);
    if (ec) return Fail(error, "cannot be read (" + ec.message() + ")");
    if (bytes > kMaxBytes) return Fail(error, "is larger than " + std::to_string(kMaxBytes) + " bytes");

    auto impl = std::make_unique<Impl>();
    Impl& d = *impl;
    // On failure avformat_open_input frees the context and nulls the pointer, so ~Impl does not
    // free it twice.
    if (int r = avformat_open_input(&d.format, file.c_str(), nullptr, nullptr); r < 0)
        return Fail(error, "is not a video (" + AvError(r) + ")");
    if (int r = avformat_find_stream_info(d.format, nullptr); r < 0)
        return Fail(error, "is not a video (" + AvError(r) + ")");
    const AVCodec* decoder = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.stream < 0 || !decoder) return Fail(error, "holds no video we can decode");
    AVStream* st = d.format->streams[d.stream];
    d.width = st->codecpar->width;
    d.height = st->codecpar->height;
    // Checked before the decoder is opened. At the limit one output picture takes 2048 * 2048 * 4
    // = 16777216 bytes.
    if (d.width <= 0 || d.height <= 0 || d.width > kMaxSide || d.height > kMaxSide)
        return Fail(error,
                    "has a picture size of " + std::to_string(d.width) + "x" + std::to_string(d.height));

    // Every sample the index lists must be inside the file, or the clip was cut short.
    const int64_t fileSize = avio_size(d.format->pb);
    // Zero when the container has no index; the loop below then checks nothing and Next cannot
    // compare its count.
    d.expected = avformat_index_get_entries_count(st);
    for (int i = 0; i < d.expected; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(st, i);
        // A sample at 1000 with 50 bytes ends at 1050, so a file of 1040 bytes is refused. When
        // the size is unknown, avio_size is negative and the test is passed over.
        if (e && fileSize > 0 && e->pos + e->size > fileSize)
            return Fail(error, "is cut short (picture " + std::to_string(i + 1) + " of " +
                                   std::to_string(d.expected) + " lies past its end)");
    }

    d.codec = avcodec_alloc_context3(decoder);
    // Copies the stream's parameters, including the codec setup data a container such as MP4
    // stores apart from the pictures; avcodec_open2 needs them in place.
    if (!d.codec || avcodec_parameters_to_context(d.codec, st->codecpar) < 0)
        return Fail(error, "cannot be decoded (no decoder context)");
    d.codec->err_recognition |= AV_EF_EXPLODE;  // a damaged picture is an error, not a smear
    d.codec->thread_count = 1;                  // already on a worker of its own
    if (int r = avcodec_open2(d.codec, decoder, nullptr); r < 0)
        return Fail(error, "cannot be decoded (" + AvError(r) + ")");
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame) return Fail(error, "cannot be decoded (out of memory)");

    d.timeBase = av_q2d(st->time_base);
    d.startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    // 24/1 pictures a second gives 1/24 s; without a usable rate the default of 1/30 s stays.
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
        d.frameDuration = 1.0 / av_q2d(st->avg_frame_rate);
    // The stream's own length is preferred, then the container's, then the index: 48 pictures of
    // 1/24 s make 2 s.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        d.duration = double(st->duration) * d.timeBase;
    else if (d.format->duration > 0)
        d.duration = double(d.format->duration) / AV_TIME_BASE;
    else
        d.duration = double(d.expected) * d.frameDuration;
    if (!(d.duration > 0)) return Fail(error, "has no length");
    m = std::move(impl);
    return true;
}

int VideoDecoder::width() const {
    return m ? m->width : 0;
}
int VideoDecoder::height() const {
    return m ? m->height : 0;
}
double VideoDecoder::duration() const {
    return m ? m->duration : 0;
}
double VideoDecoder::frameDuration() const {
    return m ? m->frameDuration : 0;
}
int64_t VideoDecoder::frameCount() const {
    return m ? m->expected : 0;
}

VideoDecoder::Result VideoDecoder::Next(Picture& out, std::string* error) {
    if (!m) {
        Fail(error, "is not open");
        return Result::Error;
    }
    Impl& d = *m;
    // Each round asks for a picture first and reads a packet only when the decoder answers EAGAIN,
    // since one packet need not yield exactly one picture.
    for (;;) {
        int r = avcodec_receive_frame(d.codec, d.frame);
        if (r == 0) {
            AVFrame& f = *d.frame;
            // Returns the same scaler while size and format stay equal and replaces it when they
            // change, so the result must be stored back. The output keeps the size found at Open
            // even if a picture differs.
            d.scaler =
                sws_getCachedContext(d.scaler, f.width, f.height, AVPixelFormat(f.format), d.width, d.height,
                                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!d.scaler) {
                av_frame_unref(d.frame);
                Fail(error, "has pictures we cannot convert");
                return Result::Error;
            }
            out.width = d.width;
            out.height = d.height;
            out.rgba.resize(size_t(d.width) * size_t(d.height) * 4);  // keeps its capacity
            uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
            int dstStride[4] = {d.width * 4, 0, 0, 0};
            sws_scale(d.scaler, f.data, f.linesize, 0, f.height, dst, dstStride);
            const int64_t pts =
                f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : d.startPts + d.decoded;
            // With a time base of 1/12000 and a start at 1000, a timestamp of 1500 becomes
            // 500/12000, about 0.042 s.
            out.time = double(pts - d.startPts) * d.timeBase;
            // Has to follow the timestamp read above, because unref resets the frame's fields as
            // well as releasing its pixels.
            av_frame_unref(d.frame);
            ++d.decoded;
            return Result::Picture;
        }
        if (r == AVERROR_EOF) {
            // An index of 48 with 47 pictures decoded is an error, not an ordinary end.
            if (d.expected > 0 && d.decoded < d.expected) {
                Fail(error, "ends after " + std::to_string(d.decoded) + " of its " +
                                std::to_string(d.expected) + " pictures");
                return Result::Error;
            }
            return Result::End;
        }
        if (r != AVERROR(EAGAIN)) {
            Fail(error, "holds a damaged picture (" + AvError(r) + ")");
            return Result::Error;
        }
        if (d.draining) {  // the decoder wants input it cannot get
            Fail(error, "stopped decoding");
            return Result::Error;
        }
        r = av_read_frame(d.format, d.packet);
        if (r == AVERROR_EOF) {
            d.draining = true;
            // A null packet makes the decoder hand out the pictures it still holds back; after the
            // last it answers EOF, which ends the loop above.
            avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        if (r < 0) {
            Fail(error, "cannot be read to its end (" + AvError(r) + ")");
            return Result::Error;
        }
        if (d.packet->stream_index != d.stream) {
            av_packet_unref(d.packet);
            continue;
        }
        const bool corrupt = d.packet->flags & AV_PKT_FLAG_CORRUPT;
        // A packet the demuxer flagged never reaches the decoder but takes the same error path as
        // one the decoder rejects.
        r = corrupt ? AVERROR_INVALIDDATA : avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
        if (r < 0 && r != AVERROR(EAGAIN)) {
            Fail(error, "holds a damaged picture (" + AvError(r) + ")");
            return Result::Error;
        }
    }
}

bool VideoDecoder::Rewind(std::string* error) {
    if (!m) return Fail(error, "is not open");
    Impl& d = *m;
    if (int r = av_seek_frame(d.format, d.stream, d.startPts, AVSEEK_FLAG_BACKWARD); r < 0)
        return Fail(error, "cannot go back to its start (" + AvError(r) + ")");
    // Drops pictures left from the old position and ends draining; without it a decoder that has
    // reached EOF would take no more packets.
    avcodec_flush_buffers(d.codec);
    d.draining = false;
    d.decoded = 0;
    return true;
}

}  // namespace tu::video
