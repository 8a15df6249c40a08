/*
 * Reduces each version to a list of integers and compares the lists from the left, so 1.10 ranks
 * above 1.9.
 */
#include "analytics/Versions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pangolin {
namespace {

std::vector<std::int64_t> Pieces(std::string_view v) {
    std::string s(v);
    // Runs until no copy is left; 9 is the length of "_internal".
    for (size_t at; (at = s.find("_internal")) != std::string::npos;) s.erase(at, 9);
    std::vector<std::int64_t> out;
    size_t start = 0;
    for (;;) {
        size_t dot = s.find('.', start);
        std::string_view piece =
            std::string_view(s).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // A blank piece gives npos here, which skips the digit loop and leaves 0.
        size_t i = piece.find_first_not_of(" \t");
        std::int64_t n = 0;
        // Growth stops once n passes 100000000000, so a very long run of digits cannot overflow.
        for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i)
            n = n > 100000000000LL ? n : n * 10 + (piece[i] - '0');
        out.push_back(n);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return out;
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
    auto pa = Pieces(a), pb = Pieces(b);
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // Padding with 0 makes 1.2 equal to 1.2.0.
        std::int64_t x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool IsForceUpdateNeeded(std::string_view appVersion, std::string_view minAppVersion) {
    // A blank minimum means no limit is set, so it is tested before comparing.
    return minAppVersion.find_first_not_of(" \t") != std::string_view::npos &&
           CompareVersions(appVersion, minAppVersion) < 0;
}

}  // namespace pangolin
