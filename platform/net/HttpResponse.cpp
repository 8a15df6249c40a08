/*
 * Interprets answers without any network code: sorts a status into what the caller should do next,
 * and looks up response headers.
 */
#include <algorithm>
#include <cctype>

#include "platform/net/HttpClient.h"

namespace tu::net {

HttpOutcome ClassifyStatus(int status) {
    if (status >= 200 && status < 300) return HttpOutcome::Ok;
    if (status >= 400 && status < 500 && status != 408 && status != 429) return HttpOutcome::Drop;
    // Also catches 0 and redirects: 404 has returned Drop above, while 429 and 302 arrive here.
    return HttpOutcome::Retry;
}

std::string HttpResponse::Header(std::string_view name) const {
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const auto& [k, v] : headers)
        if (same(k, name)) return v;
    return {};
}

}  // namespace tu::net
