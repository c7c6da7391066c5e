// The studio's edits on a key state, each checked, applied to a copy and committed as one step.
#include "studio/key_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tracks/keys_text.h"
#include "tracks/slot_names.h"

namespace {

// Indexes the track-name table, so `track` must be a valid track.
std::string track_name(int track) { return std::string(tracks::kTrackNames[std::size_t(track)]); }

std::string cell_name(int track, int row) { return track_name(track) + " row " + std::to_string(row); }

std::string key_words_of(const row_key& key) {
  return tracks::key_value_text(key.value) + " " + std::string(tracks::kCurveNames[key.curve]);
}

// Sets the message and returns false, so a check can `return refuse(...)`.
bool refuse(std::string& message, std::string text) {
  message = std::move(text);
  return false;
}

// Rows run from 0 to kLastKeyRow inclusive.
bool in_grid(int track, int row) { return track >= 0 && track < show::kKeyframeTracks && row >= 0 && row <= kLastKeyRow; }

// Needs `keys` sorted by row; gives the first key at or after `row`.
std::vector<row_key>::iterator find_row(std::vector<row_key>& keys, int row) {
  return std::lower_bound(keys.begin(), keys.end(), row, [](const row_key& k, int r) { return k.row < r; });
}

// Sets or adds the key at its row.
void put(std::vector<row_key>& keys, const row_key& key) {
  const auto it = find_row(keys, key.row);
  if (it != keys.end() && it->row == key.row)
    *it = key;
  else
    keys.insert(it, key);
}

// Yields "1 key" or "3 keys".
std::string keys_count(std::size_t n) { return std::to_string(n) + (n == 1 ? " key" : " keys"); }

std::string tracks_named(const std::vector<int>& tracks) {
  return tracks.size() == 1 ? track_name(tracks[0]) : std::to_string(tracks.size()) + " tracks";
}

bool in_rows(const row_key& key, const cell_block& block) { return key.row >= block.first_row && key.row <= block.last_row; }

constexpr const char* kRangeWords = "-128 to 127.99609375";

// A plain decimal, as the keys file writes values, at any size: a factor.
bool plain_decimal(std::string_view text, double& value) {
  if (text.empty() || text.find_first_not_of("-.0123456789") != std::string_view::npos) return false;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failed == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Every track's last key holds to the end: a step.
void end_in_steps(key_state& state) {
  for (std::vector<row_key>& keys : state.tracks) keys.back().curve = tracks::kStep;
}

}  // namespace

// columns_ starts as the identity, with column c showing track c.
key_editor::key_editor(key_state start) : history_(std::move(start)) {
  for (int t = 0; t < show::kKeyframeTracks; ++t) columns_[std::size_t(t)] = t;
}

// Every committed state has each track's last key as a step, whatever the edit did.
void key_editor::commit(key_state next) {
  end_in_steps(next);
  history_.commit(std::move(next));
}

bool key_editor::set_value(int track, int row, int steps, std::string& message) {
  if (!in_grid(track, row)) return refuse(message, "no cell there");
  key_state next = state();
  const row_key* there = key_at(state(), track, row);
  // A new key takes the curve key_from gives for that row; an existing key keeps its own curve.
  const row_key key{row, steps, there ? there->curve : key_from(state(), track, row).curve};
  put(next.tracks[std::size_t(track)], key);
  commit(std::move(next));
  // The message is read from the state just committed.
  message = cell_name(track, row) + ": " + key_words_of(*key_at(state(), track, row));
  return true;
}

bool key_editor::next_curve(int track, int row, std::string& message) {
  const row_key* key = key_at(state(), track, row);
  if (!key) return refuse(message, "no key at " + cell_name(track, row));
  // Here the last key is refused outright; commit would turn it back into a step anyway.
  if (key == &state().tracks[std::size_t(track)].back())
    return refuse(message, "the last key of " + track_name(track) + " stays a step: it holds to the end");
  key_state next = state();
  row_key changed = *key;
  // Cycles through the curve names, wrapping from the last to the first.
  changed.curve = tracks::key_type((changed.curve + 1) % int(tracks::kCurveNames.size()));
  put(next.tracks[std::size_t(track)], changed);
  commit(std::move(next));
  message = cell_name(track, row) + ": " + key_words_of(changed);
  return true;
}

bool key_editor::nudge(int track, int row, int steps, std::string& message) {
  const row_key* key = key_at(state(), track, row);
  if (!key) return refuse(message, "no key at " + cell_name(track, row));
  // The range is checked before anything is copied or committed, so a refused nudge changes
  // nothing.
  const int value = key->value + steps;
  if (value < tracks::kLowestValue || value > tracks::kHighestValue)
    return refuse(message, cell_name(track, row) + ": the value stays within " + kRangeWords);
  key_state next = state();
  put(next.tracks[std::size_t(track)], {row, value, key->curve});
  commit(std::move(next));
  message = cell_name(track, row) + ": " + key_words_of(*key_at(state(), track, row));
  return true;
}

bool key_editor::remove(int track, int row, std::string& message) {
  if (!key_at(state(), track, row)) return refuse(message, "no key at " + cell_name(track, row));
  if (row == 0) return refuse(message, "the key at row 0 of " + track_name(track) + " stays: every track starts there");
  key_state next = state();
  std::vector<row_key>& keys = next.tracks[std::size_t(track)];
  keys.erase(find_row(keys, row));
  // After the erase, no key at or after `row` means the removed key was last. For keys 0, 8 and
  // 16, removing 16 leaves 8 last, and commit makes it a step.
  const bool was_last = find_row(keys, row) == keys.end();
  commit(std::move(next));
  message = cell_name(track, row) + ": removed";
  if (was_last) message += "; the key before holds to the end as a step";
  return true;
}

bool key_editor::toggle_bookmark(int row, std::string& message) {
  if (row < 0 || row > kLastKeyRow) return refuse(message, "no row there");
  key_state next = state();
  std::vector<bookmark>& marks = next.bookmarks;
  // Bookmarks stay sorted by row. A bookmark on the row is removed; otherwise one with empty text
  // is added.
  const auto it = std::lower_bound(marks.begin(), marks.end(), row, [](const bookmark& b, int r) { return b.row < r; });
  if (it != marks.end() && it->row == row) {
    marks.erase(it);
    message = "bookmark at row " + std::to_string(row) + " removed";
  } else {
    marks.insert(it, {row, ""});
    message = "bookmark at row " + std::to_string(row);
  }
  commit(std::move(next));
  return true;
}

bool key_editor::set_bookmark(int row, std::string_view text, std::string& message) {
  if (row < 0 || row > kLastKeyRow) return refuse(message, "no row there");
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // Spaces and tabs were trimmed from both ends. Any other control character is refused, which
  // keeps the text on one line.
  if (std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x20 && c != '\t'; }))
    return refuse(message, "a bookmark's text is one line of text");
  key_state next = state();
  std::vector<bookmark>& marks = next.bookmarks;
  const auto it = std::lower_bound(marks.begin(), marks.end(), row, [](const bookmark& b, int r) { return b.row < r; });
  if (it != marks.end() && it->row == row)
    it->text = text;
  else
    marks.insert(it, {row, std::string(text)});
  commit(std::move(next));
  message = "bookmark at row " + std::to_string(row) + (text.empty() ? "" : ": " + std::string(text));
  return true;
}

// Maps the block's columns to tracks through columns_. The block's columns must be valid columns.
std::vector<int> key_editor::tracks_of(const cell_block& block) const {
  std::vector<int> tracks;
  for (int c = block.first_column; c <= block.last_column; ++c) tracks.push_back(columns_[std::size_t(c)]);
  return tracks;
}

// In each block track, keys at or after `row` move one row later; for keys 0, 4 and 9 with row 4
// this gives 0, 5 and 10. The edit goes to a copy, so a refusal in any track leaves every track as
// it was. Row 0 never moves, since `row` is at least 1.
bool key_editor::insert_row(const cell_block& block, std::string& message) {
  const int row = block.first_row;
  if (row <= 0) return refuse(message, "rows are inserted from row 1 on: every track starts at row 0");
  const std::vector<int> tracks = tracks_of(block);
  key_state next = state();
  for (const int t : tracks) {
    std::vector<row_key>& keys = next.tracks[std::size_t(t)];
    if (keys.back().row == kLastKeyRow)
      return refuse(message, cell_name(t, kLastKeyRow) + " would leave the grid: no row inserted");
    for (row_key& key : keys)
      if (key.row >= row) ++key.row;
  }
  // A state equal to the current one means no key moved.
  if (next == state()) return refuse(message, "no keys from row " + std::to_string(row) + " on to move");
  commit(std::move(next));
  message = "a row inserted at row " + std::to_string(row) + " in " + tracks_named(tracks);
  return true;
}

// Keys on `row` go, and later keys move one row earlier. The key just after moves onto `row`,
// which is now empty, so nothing collides.
bool key_editor::delete_row(const cell_block& block, std::string& message) {
  const int row = block.first_row;
  if (row <= 0) return refuse(message, "row 0 stays: every track starts there");
  const std::vector<int> tracks = tracks_of(block);
  key_state next = state();
  for (const int t : tracks) {
    std::vector<row_key>& keys = next.tracks[std::size_t(t)];
    keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const row_key& k) { return k.row == row; }), keys.end());
    for (row_key& key : keys)
      if (key.row > row) --key.row;
  }
  if (next == state()) return refuse(message, "no keys from row " + std::to_string(row) + " on to move");
  commit(std::move(next));
  message = "row " + std::to_string(row) + " deleted in " + tracks_named(tracks);
  return true;
}

// Each block track splits into keys inside the block's rows, which all move by `rows`, and the
// rest. The moving keys cannot collide with each other; a target held by a key outside the block
// is refused. Any refusal returns before commit.
bool key_editor::move_keys(const cell_block& block, int rows, std::string& message) {
  key_state next = state();
  std::size_t moved = 0;
  int only_track = 0, only_row = 0;  // the key moved, when only one is
  for (const int t : tracks_of(block)) {
    std::vector<row_key>& keys = next.tracks[std::size_t(t)];
    std::vector<row_key> kept, shifted;
    for (const row_key& key : keys) (in_rows(key, block) ? shifted : kept).push_back(key);
    for (row_key& key : shifted) {
      if (key.row == 0) return refuse(message, "the key at row 0 of " + track_name(t) + " stays: every track starts there");
      key.row += rows;
      if (key.row < 0 || key.row > kLastKeyRow)
        return refuse(message, cell_name(t, key.row - rows) + " would leave the grid: nothing moved");
      if (key_at(state(), t, key.row) && !in_rows(*key_at(state(), t, key.row), block))
        return refuse(message, cell_name(t, key.row) + " holds a key: nothing moved");
    }
    if (!shifted.empty()) {
      only_track = t;
      // This is the key's row before the shift, kept for the one-key message.
      only_row = shifted[0].row - rows;
    }
    moved += shifted.size();
    kept.insert(kept.end(), shifted.begin(), shifted.end());
    // The shifted keys were appended after the kept ones, so sorting restores row order.
    std::sort(kept.begin(), kept.end(), [](const row_key& a, const row_key& b) { return a.row < b.row; });
    keys = std::move(kept);
  }
  if (moved == 0) return refuse(message, "no keys to move there");
  commit(std::move(next));
  message = moved == 1 ? cell_name(only_track, only_row) + " moved to row " + std::to_string(only_row + rows)
                       : keys_count(moved) + " moved a row " + (rows > 0 ? "later" : "earlier");
  return true;
}

// `change` returns a long long, so a result outside the value range is caught before the cast to
// int. One such key refuses the whole edit.
bool key_editor::change_values(const cell_block& block, const std::function<long long(int)>& change,
                               std::string_view what, std::string& message) {
  key_state next = state();
  std::size_t changed = 0;
  for (const int t : tracks_of(block))
    for (row_key& key : next.tracks[std::size_t(t)]) {
      if (!in_rows(key, block)) continue;
      const long long value = change(key.value);
      if (value < tracks::kLowestValue || value > tracks::kHighestValue)
        return refuse(message, cell_name(t, key.row) + ": the value would leave " + kRangeWords + ": nothing changed");
      key.value = int(value);
      ++changed;
    }
  if (changed == 0) return refuse(message, "no keys there to change");
  commit(std::move(next));
  message = keys_count(changed) + " " + std::string(what);
  return true;
}

bool key_editor::scale_values(const cell_block& block, std::string_view factor, std::string& message) {
  double by = 0;
  if (!plain_decimal(factor, by) || std::abs(by) > 1e6)
    return refuse(message, "'" + std::string(factor) + "' is not a factor: a plain decimal such as 0.5 or -2");
  // llround rounds halves away from zero: 3 × 0.5 gives 2, and -3 × 0.5 gives -2. The 1e6 cap
  // above keeps the product finite.
  return change_values(block, [by](int v) { return std::llround(double(v) * by); }, "scaled by " + std::string(factor),
                       message);
}

bool key_editor::offset_values(const cell_block& block, std::string_view amount, std::string& message) {
  int steps = 0;
  // key_value_steps returns an empty string on success and an error message otherwise.
  if (const std::string error = tracks::key_value_steps(amount, steps); !error.empty()) return refuse(message, error);
  return change_values(block, [steps](int v) { return (long long)v + steps; },
                       "offset by " + tracks::key_value_text(steps), message);
}

// Offsets are taken from the block's top-left cell, so a paste can place them anywhere. copied_ is
// cleared even when the block holds no keys.
bool key_editor::copy(const cell_block& block, std::string& message) {
  copied_.clear();
  for (int c = block.first_column; c <= block.last_column; ++c)
    for (const row_key& key : state().tracks[std::size_t(columns_[std::size_t(c)])])
      if (key.row >= block.first_row && key.row <= block.last_row)
        copied_.push_back({c - block.first_column, key.row - block.first_row, key});
  message = keys_count(copied_.size()) + " copied";
  return true;
}

bool key_editor::cut(const cell_block& block, std::string& message) {
  // Fills copied_ and the message; the cut's words are appended to that message.
  copy(block, message);
  key_state next = state();
  bool kept_first = false;
  for (const copied_key& c : copied_) {
    std::vector<row_key>& keys = next.tracks[std::size_t(columns_[std::size_t(block.first_column + c.column_offset)])];
    // Row 0 keys are copied but never erased.
    if (c.key.row == 0)
      kept_first = true;
    else
      keys.erase(find_row(keys, c.key.row));
  }
  // When the block held only row 0 keys, the cut is refused, but copied_ still holds them.
  if (next == state())
    return refuse(message, kept_first ? "the keys at row 0 stay: every track starts there" : "no keys to cut there");
  commit(std::move(next));
  message += kept_first ? " and cut but those at row 0" : " and cut";
  return true;
}

bool key_editor::paste(int column, int row, std::string& message) {
  if (copied_.empty()) return refuse(message, "nothing copied to paste");
  key_state next = state();
  int pasted = 0;
  for (const copied_key& c : copied_) {
    const int to = column + c.column_offset, r = row + c.row_offset;
    // Keys that land outside the grid are skipped and counted in the message. Keys pasted onto
    // occupied cells replace what was there.
    if (!in_grid(to, r)) continue;
    put(next.tracks[std::size_t(columns_[std::size_t(to)])], {r, c.key.value, c.key.curve});
    ++pasted;
  }
  if (pasted == 0) return refuse(message, "the copied keys fall outside the grid from here");
  commit(std::move(next));
  message = keys_count(std::size_t(pasted)) + " pasted";
  if (const int left_out = int(copied_.size()) - pasted; left_out > 0)
    message += ", " + std::to_string(left_out) + " outside the grid left out";
  return true;
}

// Goes through commit, so the given state also gets its last keys made steps.
void key_editor::replace(key_state state) { commit(std::move(state)); }
