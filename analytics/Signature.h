#pragma once
// The request signature: HMAC-SHA256 of the exact body bytes keyed with the game secret, as 64
// lower-case hexadecimal characters.
#include <string>
#include <string_view>

namespace pangolin {

std::string SignBody(std::string_view body, std::string_view secret);

}  // namespace pangolin
