// A strict reader for a JSON object of integer arrays (the output of introtool data).
#include "tests/tools/int_tables_json.h"

#include <cerrno>
#include <cstdlib>

namespace {

// A cursor over the text: each read skips leading whitespace, advances i past what it accepts, and
// on failure may leave i mid-token, which is harmless because every caller then gives up.
struct reader {
  std::string_view s;
  std::size_t i = 0;

  void skip_space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  }
  bool take(char c) {
    skip_space();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  // A string without escapes or control characters (table names are plain words).
  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    const std::size_t start = i;
    while (i < s.size() && s[i] != '"') {
      if (s[i] == '\\' || static_cast<unsigned char>(s[i]) < 0x20) return std::nullopt;
      ++i;
    }
    if (i == s.size()) return std::nullopt;
    // i++ steps past the closing quote after the length is taken: for "ab" with its quote at 0,
    // start is 1 and i is 3, giving substr(1, 2).
    return std::string(s.substr(start, i++ - start));
  }
  // -?(0|[1-9][0-9]*), within long long.
  std::optional<long long> integer() {
    skip_space();
    const std::size_t start = i;
    if (i < s.size() && s[i] == '-') ++i;
    if (i == s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
    // A leading 0 takes just one digit, so in [01] the 1 is left and array() then rejects it,
    // finding neither ',' nor ']'.
    if (s[i] == '0') {
      ++i;
    } else {
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    }
    if (i < s.size() && (s[i] == '.' || s[i] == 'e' || s[i] == 'E')) return std::nullopt;
    const std::string digits(s.substr(start, i - start));
    // Cleared first because strtoll only sets errno on overflow, as for 99999999999999999999.
    errno = 0;
    const long long v = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return v;
  }
  std::optional<std::vector<long long>> array() {
    if (!take('[')) return std::nullopt;
    std::vector<long long> values;
    // [] is accepted, but [1,] is not: after the comma integer() meets ']'.
    if (take(']')) return values;
    do {
      const auto v = integer();
      if (!v) return std::nullopt;
      values.push_back(*v);
    } while (take(','));
    if (!take(']')) return std::nullopt;
    return values;
  }
};

}  // namespace

std::optional<int_tables> parse_int_tables(std::string_view text) {
  reader r{text};
  if (!r.take('{')) return std::nullopt;
  int_tables tables;
  if (!r.take('}')) {
    do {
      auto name = r.string();
      if (!name || !r.take(':')) return std::nullopt;
      auto values = r.array();
      // emplace gives false for a name already present, so a repeated name rejects the whole text.
      if (!values || !tables.emplace(std::move(*name), std::move(*values)).second)
        return std::nullopt;
    } while (r.take(','));
    if (!r.take('}')) return std::nullopt;
  }
  r.skip_space();
  // Anything but whitespace after the closing brace is rejected.
  if (r.i != text.size()) return std::nullopt;
  return tables;
}
