// Parses keys text line by line into per-track keys, packs them into a keyframe block, and
// writes values and bookmarks as the parser reads them.
#include "tracks/keys_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/read_text_file.h"
#include "tracks/slot_names.h"

namespace tracks {
namespace {

// Carriage returns count as blanks, so files with CRLF line ends split into the same words as
// files with LF ends.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Only unsigned digit words of at most four characters are tried, so the conversion below cannot
// overflow and never sees a sign; the value must then still be at most show::kRows.
bool parse_row(std::string_view word, int& row) {
  if (word.empty() || word.size() > 4) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  std::from_chars(word.data(), word.data() + word.size(), row);
  return row <= show::kRows;
}

std::string quoted(std::string_view word) {
  std::string text(1, '\'');  // built by appending: GCC 12 warns wrongly (-Wrestrict) on "'" + ...
  text.append(word);
  text += '\'';
  return text;
}

// Where each track stands while its keys are read: the last key's row and line.
struct track_progress {
  // -1 marks a track with no key read yet, which is how the parser knows the next key must be at
  // row 0.
  int last_row = -1;
  int last_line = 0;
};

}  // namespace

// The line's words, up to a comment: a '#' that starts a word.
std::vector<std::string_view> key_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  // A '#' only starts a comment at a word's start: in `cam#x # note` the first word keeps its '#',
  // and the second stops the scan.
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') break;
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool parse_decimal(std::string_view word, double& value) {
  std::size_t digits = 0, points = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] >= '0' && word[i] <= '9')
      ++digits;
    else if (word[i] == '.')
      ++points;
    else if (!(word[i] == '-' && i == 0))
      return false;
  }
  // Counting before converting rejects "-", "." and "1.2.3", which strtod would partly read.
  if (digits == 0 || points > 1) return false;
  const std::string text(word);  // strtod stops at the word's end
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

std::string key_value_steps(std::string_view word, int& steps) {
  double value = 0;
  if (!parse_decimal(word, value)) return quoted(word) + " is not a plain decimal";
  // The range check uses the value as written, before rounding: 127.998 is rejected even though it
  // would round to a step that can be stored.
  if (!(value >= double(kLowestValue) / kValueScale && value <= double(kHighestValue) / kValueScale))
    return std::string(word) + " is outside -128 to 127.99609375";
  // Rounding to the nearest 1/256: "0.5" gives 128 steps, and "0.001" gives 0.
  steps = int(std::round(value * kValueScale));
  return "";
}

int curve_of(std::string_view word) {
  for (int i = 0; i < int(kCurveNames.size()); ++i)
    if (kCurveNames[std::size_t(i)] == word) return i;
  return -1;
}

std::string key_value_text(int steps) {
  // The nearest decimal of d digits to a step reads back to it whenever any decimal of d digits
  // does, so the first d that reads back gives the shortest; 8 digits always do.
  char text[32] = "";
  // Steps 128 (0.5): zero digits prints "0", which reads back as 0 and is rejected; one digit
  // prints "0.5", which reads back as 128 and stops the loop.
  for (int digits = 0; digits <= 8; ++digits) {
    std::snprintf(text, sizeof text, "%.*f", digits, steps / kValueScale);
    int back = 0;
    if (key_value_steps(text, back).empty() && back == steps) break;
  }
  return text;
}

bool parse_bookmark(std::string_view line, int& row, std::string& text) {
  // rfind at position 0 only matches a prefix, so the `#@` must be the line's first two
  // characters.
  if (line.rfind("#@", 0) != 0) return false;
  std::size_t i = 2;
  while (i < line.size() && is_blank(line[i])) ++i;
  const std::size_t start = i;
  while (i < line.size() && !is_blank(line[i])) ++i;
  int read_row = 0;
  // A line whose first word after `#@` is not a valid row returns false and stays a plain comment.
  if (!parse_row(line.substr(start, i - start), read_row)) return false;
  while (i < line.size() && is_blank(line[i])) ++i;
  std::size_t end = line.size();
  while (end > i && is_blank(line[end - 1])) --end;
  row = read_row;
  text = line.substr(i, end - i);
  return true;
}

std::string bookmark_line(int row, std::string_view text) {
  std::string line = "#@ " + std::to_string(row);
  if (!text.empty()) line.append(" ").append(text);
  return line;
}

bool parse_keys(std::string_view text, std::string_view file, key_table& keys, std::string& error) {
  // Work goes into a local table, so `keys` is only replaced when the whole text parses.
  key_table table;
  std::array<track_progress, show::kKeyframeTracks> progress;
  int line_number = 0;
  const auto fail = [&](const std::string& what) {
    error = std::string(file) + ":" + std::to_string(line_number) + ": " + what;
    return false;
  };
  // Using <= lets a last line without a newline be read; a trailing newline adds one empty line,
  // which is skipped.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    const std::vector<std::string_view> words = key_words(line);
    if (words.empty()) continue;
    if (words.size() != 4) return fail("expected TRACK ROW VALUE CURVE, found " + std::to_string(words.size()) + " words");
    const int track = track_index(words[0]);
    if (track < 0) return fail("unknown track " + quoted(words[0]));
    int row = 0;
    if (!parse_row(words[1], row))
      return fail("row " + quoted(words[1]) + " is not a whole number from 0 to " + std::to_string(show::kRows));
    int steps = 0;
    if (const std::string wrong = key_value_steps(words[2], steps); !wrong.empty()) return fail("value " + wrong);
    const int curve = curve_of(words[3]);
    if (curve < 0) return fail("curve " + quoted(words[3]) + " is not step, linear, smooth or ramp");

    track_progress& p = progress[std::size_t(track)];
    const std::string name(words[0]);
    if (p.last_row < 0 && row != 0) return fail("the first key of " + name + " must be at row 0");
    if (p.last_row >= 0 && row <= p.last_row)
      return fail("row " + std::to_string(row) + " of " + name + " is not after its previous key's row " +
                  std::to_string(p.last_row));
    std::vector<key>& track_keys = table[std::size_t(track)];
    // A key only learns its delta when the next key of its track arrives. Keys at rows 0 and 64
    // give the first key delta 64. Rows stay within 0 to show::kRows, so the delta fits int16.
    if (!track_keys.empty()) track_keys.back().delta = std::int16_t(row - p.last_row);
    // Each new key starts with kHoldRows, so whichever key comes last keeps it.
    track_keys.push_back({kHoldRows, key_type(curve), std::int16_t(steps)});
    p = {row, line_number};
  }
  for (int i = 0; i < show::kKeyframeTracks; ++i) {
    const std::vector<key>& track_keys = table[std::size_t(i)];
    if (track_keys.empty()) {
      error = std::string(file) + ": track " + std::string(kTrackNames[std::size_t(i)]) + " has no keys";
      return false;
    }
    if (track_keys.back().type != kStep) {
      // The error is reported at the line of the track's last key, not at the end of the text.
      line_number = progress[std::size_t(i)].last_line;
      return fail("the last key of " + std::string(kTrackNames[std::size_t(i)]) +
                  " must be a step: it holds to the end");
    }
  }
  keys = std::move(table);
  return true;
}

bool read_keys_file(const std::string& path, key_table& keys, std::string& error) {
  std::string text;
  return read_text_file(path, text, error) && parse_keys(text, path, keys, error);
}

std::vector<std::uint8_t> pack_keys(const key_table& keys) {
  int key_count = 0;
  for (const std::vector<key>& track_keys : keys) key_count += int(track_keys.size());
  std::vector<std::uint8_t> block(std::size_t(block_bytes(key_count)), 0);
  int k = 0;
  for (int i = 0; i < show::kKeyframeTracks; ++i) {
    // The cursor is the block index of the track's first key, since keys are laid out track after
    // track.
    store_u16(&block[std::size_t(kCursorsOffset + 2 * i)], std::uint16_t(k));
    for (const key& e : keys[std::size_t(i)]) {
      // The cast keeps the int16 bits, which load_i16 reads back as the same signed delta.
      store_u16(&block[std::size_t(kDeltasOffset + 2 * k)], std::uint16_t(e.delta));
      block[std::size_t(types_offset(key_count) + k)] = e.type;
      store_u16(&block[std::size_t(values_offset(key_count) + 2 * k)], std::uint16_t(e.value));
      ++k;
    }
  }
  return block;  // the trailing value after the last key stays 0
}

}  // namespace tracks
