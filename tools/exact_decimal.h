// A non-negative decimal number exactly as its text gives it, for the frame bounds of a capture:
// `--fps 25 --from 2.2` must start at frame 55, which lies at exactly 2.2 s, while the double
// nearest to 2.2 times 25 lies above 55.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The value digits × 10^exponent; digits has no leading or trailing zeros, and is empty for 0.
struct exact_decimal {
  std::string digits;
  std::int64_t exponent = 0;
};

// Reads plain decimal text: digits, an optional fraction and an optional exponent ("2.2",
// "0.50", "22e-1"). A '-' is allowed before a zero only. False when the text is not that.
bool exact_decimal_read(std::string_view text, exact_decimal& out);
// Negative, zero or positive as a is below, equal to or above b.
int exact_decimal_compare(const exact_decimal& a, const exact_decimal& b);
// ⌈x × factor⌉, or `cap` when that is larger, for factor ≥ 1 and 0 ≤ cap < 10^15.
std::int64_t exact_decimal_ceil_times(const exact_decimal& x, int factor, std::int64_t cap);
