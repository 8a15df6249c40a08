// The time service's date header, in all three HTTP date forms.
#include <cstdint>
#include <string_view>

#include "platform/net/ServerTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)tu::net::ParseHttpDate(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
