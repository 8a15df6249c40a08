#include "platform/log/FloatText.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

// libc++ got floating-point from_chars only in version 20; GNU's library has it.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 200000
#define TU_STD_FLOAT_CHARS 0
#else
#define TU_STD_FLOAT_CHARS 1
#endif

namespace tu {
namespace portable {
namespace {

template <class T>
bool Parse(std::string_view text, T& out) {
    // strtod reads more than from_chars does (blanks, '+', hex): refuse those first.
    if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text)
        if (c == 'x' || c == 'X') return false;
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    T v;
    if constexpr (std::is_same_v<T, float>)
        v = std::strtof(s.c_str(), &end);
    else
        v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return false;
    // Out of range, as from_chars has it: past the largest value, or so small it became zero.
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return false;
    out = v;
    return true;
}

}  // namespace

double ShortestDecimal(float value) {
    if (!std::isfinite(value)) return value;
    char buf[48];
    // Nine significant digits always read back; the first shorter form that does is the shortest.
    int digits = 1;
    for (; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    // to_chars writes a whole number in plain digits when that is no longer than the exponent form, and
    // then, of the equally long digit strings that read back, the exact value (123456792, not 123456790).
    const double whole = std::fabs(double(value));
    if (whole >= 1 && std::trunc(whole) == whole) {
        const int plain = int(std::floor(std::log10(whole))) + 1;
        const int exponent = digits + (digits > 1 ? 1 : 0) + 4;  // "d.ddde+XX"
        if (plain <= exponent) return double(value);
    }
    return std::strtod(buf, nullptr);
}

bool ParseFloating(std::string_view text, double& out) {
    return Parse(text, out);
}
bool ParseFloating(std::string_view text, float& out) {
    return Parse(text, out);
}

}  // namespace portable

#if TU_STD_FLOAT_CHARS
namespace {
template <class T>
bool ParseStd(std::string_view text, T& out) {
    T v{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}
}  // namespace

double ShortestDecimal(float value) {
    char buf[48];
    auto written = std::to_chars(buf, buf + sizeof buf, value);
    double d = value;
    std::from_chars(buf, written.ptr, d);
    return d;
}
bool ParseFloating(std::string_view text, double& out) {
    return ParseStd(text, out);
}
bool ParseFloating(std::string_view text, float& out) {
    return ParseStd(text, out);
}
#else
double ShortestDecimal(float value) {
    return portable::ShortestDecimal(value);
}
bool ParseFloating(std::string_view text, double& out) {
    return portable::ParseFloating(text, out);
}
bool ParseFloating(std::string_view text, float& out) {
    return portable::ParseFloating(text, out);
}
#endif

}  // namespace tu
