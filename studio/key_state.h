// The choreography as the studio edits it: each track's keys by row, and the bookmarks.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "tracks/keys_text.h"

// The rows a key or a bookmark may stand at.
inline constexpr int kLastKeyRow = show::kRows;

struct row_key {
  int row = 0;
  int value = 0;  // 1/256 steps
  tracks::key_type curve = tracks::kStep;
  bool operator==(const row_key&) const = default;
};

// A comment line `#@ ROW TEXT` of the keys file.
struct bookmark {
  int row = 0;
  std::string text;
  bool operator==(const bookmark&) const = default;
};

struct key_state {
  std::array<std::vector<row_key>, show::kKeyframeTracks> tracks;  // each in increasing rows
  std::vector<bookmark> bookmarks;                              // in increasing rows, one per row
  bool operator==(const key_state&) const = default;
};

// The key of `track` at `row`, or null.
const row_key* key_at(const key_state& state, int track, int row);
// The key of `track` at `row` or the last one before it (every track has one at row 0).
const row_key& key_from(const key_state& state, int track, int row);
// The bookmark at `row`, or null.
const bookmark* bookmark_at(const key_state& state, int row);
// The nearest key of `track` after `row` (`after`) or before it, never the one at it; or null.
const row_key* key_beside(const key_state& state, int track, int row, bool after);
// The nearest bookmark after `row` (`after`) or before it, never the one at it; or null.
const bookmark* bookmark_beside(const key_state& state, int row, bool after);

// The state's keys as the parser gives them, and packed into a keyframe block for the picture.
tracks::key_table key_table_of(const key_state& state);
std::vector<std::uint8_t> key_state_pack(const key_state& state);

// A track's keys from the parser's table.
std::vector<row_key> row_keys_of(const std::vector<tracks::key>& keys);
