// The open answer: the service's reply to the open request (also the cached copy on disk).
#include <cstdint>
#include <string>

#include "analytics/OpenResponse.h"
#include "platform/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tu::Log::SetLevel(tu::LogLevel::Error);
    std::string why;
    if (auto answer = pangolin::OpenResponse::FromJsonText(
            std::string_view(reinterpret_cast<const char*>(data), size), &why)) {
        std::string text = answer->ToJsonText();
        // What the client writes, it reads back.
        if (!pangolin::OpenResponse::FromJsonText(text)) __builtin_trap();
    }
    return 0;
}
