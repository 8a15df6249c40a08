// The queue file: the unsent reports read back at start-up.
#include <cstdint>
#include <string>

#include "analytics/PangolinRequest.h"
#include "platform/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tu::Log::SetLevel(tu::LogLevel::Error);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    size_t skipped = 0;
    if (auto q = pangolin::QueueData::FromJsonText(text, &why, &skipped)) {
        std::string again = q->ToJsonText();
        auto back = pangolin::QueueData::FromJsonText(again);
        if (!back || back->queue.size() != q->queue.size()) __builtin_trap();
    }
    (void)pangolin::PangolinRequest::FromJsonText(text, &why);
    (void)pangolin::PangolinData::FromJsonText(text);
    return 0;
}
