// The strict decimal parser and the values built on it.
#include "cli/cli_values.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace {

// Skips a run of decimal digits; false if there is none.
bool digits(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at > start;
}

// -?D+ for whole numbers, -?D+(.D+)?([eE][+-]?D+)? otherwise.
bool well_formed(std::string_view text, bool whole) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  if (!digits(text, at)) return false;
  // A '.' must be followed by digits, and the ++at moves past the dot before they are counted, so
  // "1." fails. For whole numbers the dot is left in place and fails at the final check.
  if (!whole && at < text.size() && text[at] == '.' && !digits(text, ++at)) return false;
  // An exponent needs digits after its optional sign, so "1e" and "1e+" are refused.
  if (!whole && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits(text, at)) return false;
  }
  // Any leftover text fails here, such as "12abc", or "1.5" read as a whole number.
  return at == text.size();
}

// Rounds the text once, straight to T. The program runs in the "C" locale, so '.' is the
// decimal point.
template <class T>
bool parse_as(std::string_view text, const cli_number_rule& rule, T& out) {
  if (!well_formed(text, rule.whole)) return false;
  // strtof and strtod need a null-terminated string, which a string_view need not be.
  const std::string copy(text);
  T value;
  if constexpr (std::is_same_v<T, float>)
    value = std::strtof(copy.c_str(), nullptr);
  else
    value = std::strtod(copy.c_str(), nullptr);
  // A decimal too large for T comes back as infinity and is refused. Otherwise the value must lie
  // inside [lo, hi].
  if (std::isinf(value) || !(value >= rule.lo && value <= rule.hi)) return false;
  out = value;
  return true;
}

}  // namespace

bool cli_parse_number(std::string_view text, const cli_number_rule& rule, double& out) { return parse_as(text, rule, out); }

bool cli_parse_number(std::string_view text, const cli_number_rule& rule, float& out) { return parse_as(text, rule, out); }

bool cli_parse_int(std::string_view text, int lo, int hi, int& out) {
  double value = 0;
  if (!cli_parse_number(text, {double(lo), double(hi), true}, value)) return false;
  // Exact, since the value is whole and within int's bounds; "-0" gives -0.0 and then 0.
  out = int(value);
  return true;
}

bool cli_parse_size(std::string_view text, int& width, int& height) {
  // Splits at the first 'x': "640x480" gives 640 and 480, while "640x480x2" fails on "480x2".
  const std::size_t x = text.find('x');
  return x != std::string_view::npos && cli_parse_int(text.substr(0, x), 1, kMaxSide, width) &&
         cli_parse_int(text.substr(x + 1), 1, kMaxSide, height);
}

bool cli_parse_number_list(std::string_view text, const cli_number_rule& rule, int count, float* out) {
  for (int i = 0; i < count; ++i) {
    const std::size_t comma = text.find(',');
    const bool last = i + 1 == count;
    // Every number but the last must end at a comma and the last must have none. With count 3,
    // both "1,2" and "1,2,3,4" fail.
    if ((comma == std::string_view::npos) != last) return false;
    // On the last number, comma is npos, so substr takes the whole rest.
    if (!cli_parse_number(text.substr(0, comma), rule, out[i])) return false;
    if (!last) text.remove_prefix(comma + 1);
  }
  return true;
}
