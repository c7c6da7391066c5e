// The choreography as text (tracks/keys.txt and authors' copies of it): its parser and the
// packing of its keys into a keyframe block. The build's generator, introtool and the studio
// all read keys through here.
//
// One key per line, `TRACK ROW VALUE CURVE`, separated by spaces or tabs; '#' at the start of a
// line or after white space starts a comment to the end of the line (a '#' inside a word is
// part of it, as in `cam#x`); blank lines are ignored. Within a track the rows increase from 0,
// and the last key is a step; tracks may interleave; every track has a key.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/show_constants.h"
#include "tracks/keytracks_format.h"

namespace tracks {

// Each track's keys in row order; the last key's delta is kHoldRows.
using key_table = std::array<std::vector<key>, show::kTrackCount>;

// Parses `text`, naming it `file` in errors. On failure returns false with `error` set to one
// line: "FILE:LINE: what is wrong" or "FILE: track NAME has no keys".
bool parse_keys(std::string_view text, std::string_view file, key_table& keys, std::string& error);

// Reads and parses the file at `path` (named as given in errors).
bool read_keys_file(const std::string& path, key_table& keys, std::string& error);

// The keyframe block of `keys`: cursors at each track's first key, then deltas, types, values
// and the trailing zero value.
std::vector<std::uint8_t> pack_keys(const key_table& keys);

}  // namespace tracks
