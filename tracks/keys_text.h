// The choreography as text (tracks/keys.txt and authors' copies of it): the file's grammar, its
// parser, the packing of its keys into a keyframe block, and the writing of its values and
// bookmarks. The build's generator, introtool and the studio all read keys through here, and
// the studio writes them back through here.
//
// The grammar:
//   - One key per line, `TRACK ROW VALUE CURVE`, separated by spaces or tabs: a track's name
//     (slot_names.h), a row from 0 to show::kRows, a plain decimal (an optional '-', digits
//     with at most one '.', at least one digit: "1." and ".5" too) from -128 to 127.99609375 as
//     written, stored to the nearest 1/256, and a curve (kCurveNames).
//   - '#' at the start of a line or after white space starts a comment to the end of the line
//     (a '#' inside a word is part of it, as in `cam#x`); blank lines are ignored.
//   - Within a track the rows increase from 0, and the last key is a step; tracks may
//     interleave; every track has a key.
//   - A comment line `#@ ROW TEXT` is a bookmark (the studio's): `#@` at the line's start, a row
//     as a key's, then its text, trimmed, possibly empty. To the parser it is a comment; any
//     other line starting `#@` is a plain comment.
// Values are written as the shortest plain decimal that reads back to the same 1/256 step, and
// bookmarks as `#@ ROW TEXT` (`#@ ROW` without text).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/show_constants.h"
#include "tracks/keytracks_format.h"

namespace tracks {

// The curves' names in the file, by key_type.
inline constexpr std::array<std::string_view, 4> kCurveNames = {"step", "linear", "smooth", "ramp"};
// A value's range in 1/256 steps: the stored int16. A value is checked as written, before its
// rounding.
inline constexpr int kLowestValue = -32768, kHighestValue = 32767;

// A line's words, up to a comment (a '#' that starts a word).
std::vector<std::string_view> key_words(std::string_view line);
// A plain decimal: an optional '-', digits with at most one '.', at least one digit ("1." and
// ".5" too).
bool parse_decimal(std::string_view word, double& value);
// A key's value as written, in 1/256 steps: a plain decimal within the stored range, checked
// before its rounding. Returns "" or what is wrong with `word`.
std::string key_value_steps(std::string_view word, int& steps);
// The key_type of a curve's name, or -1.
int curve_of(std::string_view word);
// The shortest plain decimal that reads back as `steps`: 0.5, -0.004, 12, 0.15625.
std::string key_value_text(int steps);

// A bookmark line's row and text; false for any other line.
bool parse_bookmark(std::string_view line, int& row, std::string& text);
// The line of a bookmark.
std::string bookmark_line(int row, std::string_view text);

// Each track's keys in row order; the last key's delta is kHoldRows.
using key_table = std::array<std::vector<key>, show::kKeyframeTracks>;

// Parses `text`, naming it `file` in errors. On failure returns false with `error` set to one
// line: "FILE:LINE: what is wrong" or "FILE: track NAME has no keys".
bool parse_keys(std::string_view text, std::string_view file, key_table& keys, std::string& error);

// Reads and parses the file at `path` (named as given in errors).
bool read_keys_file(const std::string& path, key_table& keys, std::string& error);

// The keyframe block of `keys`: cursors at each track's first key, then deltas, types, values
// and the trailing zero value.
std::vector<std::uint8_t> pack_keys(const key_table& keys);

}  // namespace tracks
