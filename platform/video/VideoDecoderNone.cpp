// The build without FFmpeg (the browser build): no clip ever opens, and the one who asked says so.
#include "platform/video/VideoDecoder.h"

namespace tu::video {

// Empty but complete, which unique_ptr needs to compile the destructor below. None is ever
// created, so m stays null.
struct VideoDecoder::Impl {};

bool VideoDecoder::Available() {
    return false;
}
VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;
bool VideoDecoder::isOpen() const {
    return false;
}
void VideoDecoder::Close() {}
bool VideoDecoder::Open(const std::filesystem::path&, std::string* error) {
    if (error) *error = "cannot be played: this build has no video decoding";
    return false;
}
// The getters give 0, the same answer the FFmpeg build gives for a decoder that is not open.
int VideoDecoder::width() const {
    return 0;
}
int VideoDecoder::height() const {
    return 0;
}
double VideoDecoder::duration() const {
    return 0;
}
double VideoDecoder::frameDuration() const {
    return 0;
}
int64_t VideoDecoder::frameCount() const {
    return 0;
}
// Leaves the picture untouched and reports the same reason as the FFmpeg build does without a
// clip.
VideoDecoder::Result VideoDecoder::Next(Picture&, std::string* error) {
    if (error) *error = "is not open";
    return Result::Error;
}
bool VideoDecoder::Rewind(std::string* error) {
    if (error) *error = "is not open";
    return false;
}

}  // namespace tu::video
