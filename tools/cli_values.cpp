// Option values: sizes, whole numbers, decimal numbers.
#include "tools/cli_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool parse_int(const std::string& text, int lo, int hi, int& out) {
  // At most nine digits and no sign, so the value stays below 10^9 before the range check; "0512"
  // is read as 512.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < lo || value > hi) return false;
  out = int(value);
  return true;
}

bool parse_size(const std::string& text, int& width, int& height) {
  // Splits at the first 'x', so "64x36x2" fails because "36x2" is not all digits.
  const std::size_t x = text.find('x');
  return x != std::string::npos && parse_int(text.substr(0, x), 1, kMaxSide, width) &&
         parse_int(text.substr(x + 1), 1, kMaxSide, height);
}

bool parse_double(const std::string& text, double& out) {
  char* end = nullptr;
  // Cleared first, so ERANGE can only come from this call.
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  // The whole text must be consumed; "1e999" fails on ERANGE, while "nan" and "inf" fail isfinite.
  return !text.empty() && end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(out);
}
