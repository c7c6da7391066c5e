// Exact decimal numbers: reading, comparing, and the rounded-up product with a whole number.
#include "tools/exact_decimal.h"

#include <algorithm>

namespace {

// Exponents are kept within this, so that sums of them and of digit counts cannot overflow;
// any value that far from 1 is far beyond every bound it is compared with.
constexpr std::int64_t kExponentLimit = 1000000000;
// Whole parts of at most this many digits are multiplied directly (the products stay far
// inside 64 bits); larger values are at or above any cap, and values below 10^-15 times a
// factor (an int) stay below 1.
constexpr std::int64_t kMaxWholeDigits = 15;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Number of digits before the decimal point of digits × 10^exponent (may be 0 or negative).
std::int64_t whole_digits(const exact_decimal& x) { return std::int64_t(x.digits.size()) + x.exponent; }

}  // namespace

bool exact_decimal_read(std::string_view text, exact_decimal& out) {
  std::size_t at = 0;
  const bool minus = at < text.size() && text[at] == '-';
  if (minus) ++at;
  std::string digits;
  std::int64_t exponent = 0;
  const std::size_t whole_start = at;
  for (; at < text.size() && is_digit(text[at]); ++at) digits += text[at];
  if (at == whole_start) return false;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction_start = ++at;
    for (; at < text.size() && is_digit(text[at]); ++at) {
      digits += text[at];
      --exponent;
    }
    if (at == fraction_start) return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent_start = at;
    std::int64_t written = 0;
    for (; at < text.size() && is_digit(text[at]); ++at)
      written = std::min(kExponentLimit, written * 10 + (text[at] - '0'));
    if (at == exponent_start) return false;
    exponent += negative ? -written : written;
  }
  if (at != text.size()) return false;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    out = exact_decimal{};
    return true;
  }
  if (minus) return false;
  const std::size_t last = digits.find_last_not_of('0');
  exponent += std::int64_t(digits.size() - 1 - last);
  out.digits = digits.substr(first, last + 1 - first);
  out.exponent = std::clamp(exponent, -kExponentLimit, kExponentLimit);
  return true;
}

int exact_decimal_compare(const exact_decimal& a, const exact_decimal& b) {
  if (a.digits.empty() || b.digits.empty()) return int(!a.digits.empty()) - int(!b.digits.empty());
  if (whole_digits(a) != whole_digits(b)) return whole_digits(a) < whole_digits(b) ? -1 : 1;
  // The same magnitude: the digit strings compare as they are, a missing digit as 0.
  const int order = a.digits.compare(b.digits);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::int64_t exact_decimal_ceil_times(const exact_decimal& x, int factor, std::int64_t cap) {
  if (x.digits.empty()) return 0;
  const std::int64_t whole_count = whole_digits(x);
  if (whole_count > kMaxWholeDigits) return cap;
  if (whole_count < -kMaxWholeDigits) return std::min<std::int64_t>(cap, 1);  // 0 < x × factor < 1
  // x = whole + fraction, the fraction's digits after the point (with leading zeros).
  std::int64_t whole = 0;
  for (std::int64_t i = 0; i < whole_count; ++i)
    whole = whole * 10 + (i < std::int64_t(x.digits.size()) ? x.digits[std::size_t(i)] - '0' : 0);
  std::string fraction;
  if (whole_count < 0) fraction.assign(std::size_t(-whole_count), '0');
  if (whole_count < std::int64_t(x.digits.size()))
    fraction += x.digits.substr(std::size_t(std::max<std::int64_t>(whole_count, 0)));
  // fraction × factor, digit by digit from the last: what carries past the point is its whole
  // part, and any digit left behind the point makes the product round up.
  std::int64_t carry = 0;
  bool remainder = false;
  for (auto digit = fraction.rbegin(); digit != fraction.rend(); ++digit) {
    const std::int64_t v = std::int64_t(*digit - '0') * factor + carry;
    remainder |= v % 10 != 0;
    carry = v / 10;
  }
  return std::min(cap, whole * factor + carry + (remainder ? 1 : 0));
}
