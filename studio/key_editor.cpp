// The studio's edits on a key state, each checked, applied to a copy and committed as one step.
#include "studio/key_editor.h"

#include <algorithm>

#include "tracks/keys_text.h"
#include "tracks/slot_names.h"

namespace {

std::string track_name(int track) { return std::string(tracks::kTrackNames[std::size_t(track)]); }

std::string cell_name(int track, int row) { return track_name(track) + " row " + std::to_string(row); }

std::string key_words_of(const row_key& key) {
  return tracks::key_value_text(key.value) + " " + std::string(tracks::kCurveNames[key.curve]);
}

bool refuse(std::string& message, std::string text) {
  message = std::move(text);
  return false;
}

bool in_grid(int track, int row) { return track >= 0 && track < show::kKeyframeTracks && row >= 0 && row <= kLastKeyRow; }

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

// Every track's last key holds to the end: a step.
void end_in_steps(key_state& state) {
  for (std::vector<row_key>& keys : state.tracks) keys.back().curve = tracks::kStep;
}

}  // namespace

key_editor::key_editor(key_state start) : state_(std::move(start)) {
  for (int t = 0; t < show::kKeyframeTracks; ++t) columns_[std::size_t(t)] = t;
}

void key_editor::commit(key_state next) {
  end_in_steps(next);
  if (next == state_) return;
  undo_.push_back(std::move(state_));
  redo_.clear();
  state_ = std::move(next);
  ++revision_;
}

bool key_editor::set_value(int track, int row, int steps, std::string& message) {
  if (!in_grid(track, row)) return refuse(message, "no cell there");
  key_state next = state_;
  const row_key* there = key_at(state_, track, row);
  const row_key key{row, steps, there ? there->curve : key_from(state_, track, row).curve};
  put(next.tracks[std::size_t(track)], key);
  commit(std::move(next));
  message = cell_name(track, row) + ": " + key_words_of(*key_at(state_, track, row));
  return true;
}

bool key_editor::next_curve(int track, int row, std::string& message) {
  const row_key* key = key_at(state_, track, row);
  if (!key) return refuse(message, "no key at " + cell_name(track, row));
  if (key == &state_.tracks[std::size_t(track)].back())
    return refuse(message, "the last key of " + track_name(track) + " stays a step: it holds to the end");
  key_state next = state_;
  row_key changed = *key;
  changed.curve = tracks::key_type((changed.curve + 1) % int(tracks::kCurveNames.size()));
  put(next.tracks[std::size_t(track)], changed);
  commit(std::move(next));
  message = cell_name(track, row) + ": " + key_words_of(changed);
  return true;
}

bool key_editor::nudge(int track, int row, int steps, std::string& message) {
  const row_key* key = key_at(state_, track, row);
  if (!key) return refuse(message, "no key at " + cell_name(track, row));
  const int value = key->value + steps;
  if (value < tracks::kLowestValue || value > tracks::kHighestValue)
    return refuse(message, cell_name(track, row) + ": the value stays within -128 to 127.99609375");
  key_state next = state_;
  put(next.tracks[std::size_t(track)], {row, value, key->curve});
  commit(std::move(next));
  message = cell_name(track, row) + ": " + key_words_of(*key_at(state_, track, row));
  return true;
}

bool key_editor::remove(int track, int row, std::string& message) {
  if (!key_at(state_, track, row)) return refuse(message, "no key at " + cell_name(track, row));
  if (row == 0) return refuse(message, "the key at row 0 of " + track_name(track) + " stays: every track starts there");
  key_state next = state_;
  std::vector<row_key>& keys = next.tracks[std::size_t(track)];
  keys.erase(find_row(keys, row));
  const bool was_last = find_row(keys, row) == keys.end();
  commit(std::move(next));
  message = cell_name(track, row) + ": removed";
  if (was_last) message += "; the key before holds to the end as a step";
  return true;
}

bool key_editor::toggle_bookmark(int row, std::string& message) {
  if (row < 0 || row > kLastKeyRow) return refuse(message, "no row there");
  key_state next = state_;
  std::vector<bookmark>& marks = next.bookmarks;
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

bool key_editor::copy(const cell_block& block, std::string& message) {
  copied_.clear();
  for (int c = block.first_column; c <= block.last_column; ++c)
    for (const row_key& key : state_.tracks[std::size_t(columns_[std::size_t(c)])])
      if (key.row >= block.first_row && key.row <= block.last_row)
        copied_.push_back({c - block.first_column, key.row - block.first_row, key});
  message = std::to_string(copied_.size()) + (copied_.size() == 1 ? " key" : " keys") + " copied";
  return true;
}

bool key_editor::cut(const cell_block& block, std::string& message) {
  copy(block, message);
  key_state next = state_;
  bool kept_first = false;
  for (const copied_key& c : copied_) {
    std::vector<row_key>& keys = next.tracks[std::size_t(columns_[std::size_t(block.first_column + c.column_offset)])];
    if (c.key.row == 0)
      kept_first = true;
    else
      keys.erase(find_row(keys, c.key.row));
  }
  if (next == state_)
    return refuse(message, kept_first ? "the keys at row 0 stay: every track starts there" : "no keys to cut there");
  commit(std::move(next));
  message += kept_first ? " and cut but those at row 0" : " and cut";
  return true;
}

bool key_editor::paste(int column, int row, std::string& message) {
  if (copied_.empty()) return refuse(message, "nothing copied to paste");
  key_state next = state_;
  int pasted = 0;
  for (const copied_key& c : copied_) {
    const int to = column + c.column_offset, r = row + c.row_offset;
    if (!in_grid(to, r)) continue;
    put(next.tracks[std::size_t(columns_[std::size_t(to)])], {r, c.key.value, c.key.curve});
    ++pasted;
  }
  if (pasted == 0) return refuse(message, "the copied keys fall outside the grid from here");
  commit(std::move(next));
  message = std::to_string(pasted) + (pasted == 1 ? " key" : " keys") + " pasted";
  if (const int left_out = int(copied_.size()) - pasted; left_out > 0)
    message += ", " + std::to_string(left_out) + " outside the grid left out";
  return true;
}

bool key_editor::undo(std::string& message) {
  if (undo_.empty()) return refuse(message, "nothing to undo");
  redo_.push_back(std::move(state_));
  state_ = std::move(undo_.back());
  undo_.pop_back();
  ++revision_;
  message = "undone";
  return true;
}

bool key_editor::redo(std::string& message) {
  if (redo_.empty()) return refuse(message, "nothing to redo");
  undo_.push_back(std::move(state_));
  state_ = std::move(redo_.back());
  redo_.pop_back();
  ++revision_;
  message = "redone";
  return true;
}

void key_editor::replace(key_state state) { commit(std::move(state)); }
