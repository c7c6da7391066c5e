// Finding keys and bookmarks in the studio's key state, and its conversion to the parser's table.
#include "studio/key_state.h"

#include <algorithm>

// Binary search by row, which works only because each track's keys are kept in increasing rows;
// the key found must stand exactly at `row`, else null.
const row_key* key_at(const key_state& state, int track, int row) {
  const std::vector<row_key>& keys = state.tracks[std::size_t(track)];
  const auto it = std::lower_bound(keys.begin(), keys.end(), row, [](const row_key& k, int r) { return k.row < r; });
  return it != keys.end() && it->row == row ? &*it : nullptr;
}

const row_key& key_from(const key_state& state, int track, int row) {
  const std::vector<row_key>& keys = state.tracks[std::size_t(track)];
  // upper_bound finds the first key after `row`, so the one before it is the key in force: with
  // keys at 0 and 8, row 5 gives the key at 0 and row 8 the key at 8.
  const auto it = std::upper_bound(keys.begin(), keys.end(), row, [](int r, const row_key& k) { return r < k.row; });
  return it == keys.begin() ? keys.front() : *std::prev(it);
}

const bookmark* bookmark_at(const key_state& state, int row) {
  for (const bookmark& b : state.bookmarks)
    if (b.row == row) return &b;
  return nullptr;
}

const row_key* key_beside(const key_state& state, int track, int row, bool after) {
  const std::vector<row_key>& keys = state.tracks[std::size_t(track)];
  // Both searches skip the key at `row` itself: with keys at 0, 8 and 16, row 8 gives 16 after and
  // 0 before.
  if (after) {
    const auto it = std::upper_bound(keys.begin(), keys.end(), row, [](int r, const row_key& k) { return r < k.row; });
    return it == keys.end() ? nullptr : &*it;
  }
  const auto it = std::lower_bound(keys.begin(), keys.end(), row, [](const row_key& k, int r) { return k.row < r; });
  return it == keys.begin() ? nullptr : &*std::prev(it);
}

const bookmark* bookmark_beside(const key_state& state, int row, bool after) {
  const bookmark* found = nullptr;
  // Relies on bookmarks in increasing rows: the first later one is returned at once, while each
  // earlier one overwrites `found`, so the nearest earlier one is kept.
  for (const bookmark& b : state.bookmarks) {
    if (after && b.row > row) return &b;
    if (!after && b.row < row) found = &b;
  }
  return found;
}

tracks::key_table key_table_of(const key_state& state) {
  tracks::key_table table;
  for (std::size_t t = 0; t < state.tracks.size(); ++t) {
    const std::vector<row_key>& keys = state.tracks[t];
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Rows to the next key, and tracks::kHoldRows for the last one: keys at rows 0, 8 and 20
      // give deltas 8, 12 and kHoldRows.
      const int delta = i + 1 < keys.size() ? keys[i + 1].row - keys[i].row : tracks::kHoldRows;
      table[t].push_back({std::int16_t(delta), keys[i].curve, std::int16_t(keys[i].value)});
    }
  }
  return table;
}

std::vector<std::uint8_t> key_state_pack(const key_state& state) { return tracks::pack_keys(key_table_of(state)); }

std::vector<row_key> row_keys_of(const std::vector<tracks::key>& keys) {
  std::vector<row_key> rows;
  // The rows come from adding up the deltas, starting at row 0, so the last key's delta goes
  // unused.
  int row = 0;
  for (const tracks::key& k : keys) {
    rows.push_back({row, k.value, k.type});
    row += k.delta;
  }
  return rows;
}
