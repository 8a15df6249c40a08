#pragma once
// Floats as text without a locale: the shortest decimal that reads back as the same float, and a
// whole-text parse. std::to_chars and std::from_chars do this where the standard library has them for
// floating point; older ones (the browser build's libc++) lack them, and the portable forms below give
// the same results there.
#include <string_view>

namespace tu {

// The double nearest the float's shortest round-trip decimal: 0.1f gives 0.1, not 0.10000000149011612.
double ShortestDecimal(float value);

// The whole of `text` as a decimal number ("1.5", "-2e3", "inf", "nan"); no blanks, sign '+', or hex.
// False, and `out` untouched, when anything is left over or the value is out of range.
bool ParseFloating(std::string_view text, double& out);
bool ParseFloating(std::string_view text, float& out);

// The same through the C library only (what the functions above use without std::from_chars).
namespace portable {
double ShortestDecimal(float value);
bool ParseFloating(std::string_view text, double& out);
bool ParseFloating(std::string_view text, float& out);
}  // namespace portable

}  // namespace tu
