// The replay reader: a file a player sends or plays back. Whatever it holds, it is read or refused
// with a reason; a replay it accepts writes back to a text it accepts again, unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    replay::ParseResult r = replay::Parse(text, "");
    if (!r.replay) {
        if (r.error.empty()) std::abort();
        return 0;
    }
    const std::string again = r.replay->ToJson();
    replay::ParseResult back = replay::Parse(again, "");
    if (!back.replay || back.replay->ToJson() != again) std::abort();
    return 0;
}
