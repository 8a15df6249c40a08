// The queue file and its journal: the unsent reports read back at start-up. The input is one file, or
// (split at its first NUL) a queue file and a journal.
#include <cstdint>
#include <set>
#include <string>

#include "analytics/PangolinRequest.h"
#include "analytics/QueueJournal.h"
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
    size_t cut = text.find('\0');
    auto both = cut == std::string_view::npos
                    ? pangolin::QueueJournal::Parse(text, text)
                    : pangolin::QueueJournal::Parse(text.substr(0, cut), text.substr(cut + 1));
    std::set<std::uint64_t> ids;
    for (const auto& r : both.requests)
        if (r.id == 0 || !ids.insert(r.id).second) __builtin_trap();  // every request has its own id
    (void)pangolin::PangolinRequest::FromJsonText(text, &why);
    (void)pangolin::PangolinData::FromJsonText(text);
    return 0;
}
