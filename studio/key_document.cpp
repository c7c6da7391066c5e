// The keys file's text kept line by line, and the studio's keys written back into it.
#include "studio/key_document.h"

#include <algorithm>

#include "tracks/keys_text.h"
#include "studio/text_lines.h"
#include "tracks/slot_names.h"

namespace {

// Pads from `at` to `wanted_end`, so a word that would end at `at` ends at `wanted_end` instead,
// with at least one space so words never touch. For example, spaces(9, 6) gives 3 spaces and
// spaces(9, 12) gives 1.
std::string spaces(std::size_t wanted_end, std::size_t at) { return std::string(wanted_end > at ? wanted_end - at : 1, ' '); }

// Also true for empty text. A gap of plain spaces is alignment and is padded anew; any other gap
// (a tab, say) is copied as it stands.
bool all_spaces(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

// The text is parsed in full before any member changes, so a failed parse returns with the
// document untouched. The positions are then built in locals and moved in at the end. The seen_
// maps are the exception: they are filled line by line and never cleared.
bool key_document::read(std::string_view text, std::string_view file, std::string& error) {
  tracks::key_table table;
  if (!tracks::parse_keys(text, file, table, error)) return false;
  key_state keys;
  // The loop below pairs a track's n-th key line with keys.tracks[t][n], so this relies on the
  // parsed keys coming in the order of their lines.
  for (std::size_t t = 0; t < table.size(); ++t) keys.tracks[t] = row_keys_of(table[t]);
  std::vector<std::string> lines = text_lines_of(text);
  std::array<std::map<int, key_line>, show::kKeyframeTracks> key_lines;
  std::array<std::size_t, show::kKeyframeTracks> keys_seen{};
  std::map<int, int> bookmark_lines;
  std::array<int, show::kKeyframeTracks> columns{};
  int column = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::vector<std::string_view> words = tracks::key_words(line);
    // Lines with no key words are bookmarks or other text. Only the first bookmark line of a row
    // is recorded, because emplace fails on a row already held.
    if (words.empty()) {
      bookmark mark;
      if (tracks::parse_bookmark(line, mark.row, mark.text) && bookmark_lines.emplace(mark.row, int(i)).second) {
        keys.bookmarks.push_back(mark);
        seen_bookmarks_[{mark.row, mark.text}] = lines[i];
      }
      continue;
    }
    // The parse above accepted the text, so a key line's first word is taken as a track name.
    const std::size_t t = std::size_t(tracks::track_index(words[0]));
    // Offset of word `w` in the line. It is found by pointer difference, since key_words gives
    // views into `line`.
    const auto at = [&](std::size_t w) { return std::size_t(words[w].data() - line.data()); };
    // A track takes the next column at its first key line. Tracks with no key lines keep the 0
    // from `columns{}`.
    if (keys_seen[t] == 0) columns[std::size_t(column++)] = int(t);
    key_line where;
    where.line = int(i);
    where.key = keys.tracks[t][keys_seen[t]++];
    where.name_end = at(0) + words[0].size();
    where.row_at = at(1);
    where.row_end = at(1) + words[1].size();
    where.value_at = at(2);
    where.value_end = where.value_at + words[2].size();
    where.curve_at = at(3);
    where.curve_end = where.curve_at + words[3].size();
    // Whatever follows the curve after blanks is the trailing comment. With nothing there,
    // comment_at stays npos.
    std::size_t rest = where.curve_end;
    while (rest < line.size() && text_is_blank(line[rest])) ++rest;
    if (rest < line.size()) where.comment_at = rest;
    key_lines[t][where.key.row] = where;
    // Keyed by content, not by position, so a later key_text for the same track, row, value and
    // curve returns this exact line.
    seen_keys_[{int(t), where.key.row, where.key.value, where.key.curve}] = lines[i];
  }
  // Bookmarks are collected in file order, and keys() holds them by row.
  std::sort(keys.bookmarks.begin(), keys.bookmarks.end(), [](const bookmark& a, const bookmark& b) { return a.row < b.row; });
  lines_ = std::move(lines);
  key_lines_ = std::move(key_lines);
  bookmark_lines_ = std::move(bookmark_lines);
  keys_ = std::move(keys);
  columns_ = columns;
  return true;
}

// A key's line: one read before with the same key, else the line in place with the new value
// and curve in its columns, else a new line in the columns of a neighbour's (`like`).
std::string key_document::key_text(int track, const row_key& key, const key_line* in_place, const key_line* like) const {
  // A line seen before with this exact content comes back byte for byte, for example after an edit
  // is undone.
  if (const auto seen = seen_keys_.find({track, key.row, key.value, key.curve}); seen != seen_keys_.end())
    return seen->second;
  const std::string value = tracks::key_value_text(key.value);
  const std::string_view curve = tracks::kCurveNames[key.curve];
  if (in_place) {
    const key_line& w = *in_place;
    const std::string& line = lines_[std::size_t(w.line)];
    const std::string_view row_gap = std::string_view(line).substr(w.name_end, w.row_at - w.name_end);
    const std::string_view gap = std::string_view(line).substr(w.row_end, w.value_at - w.row_end);
    // The row and the value keep their right edges (and their own text when they did not
    // change), the curve its left edge, the comment its column.
    const std::string row_word = key.row == w.key.row ? line.substr(w.row_at, w.row_end - w.row_at) : std::to_string(key.row);
    const std::string value_word = key.value == w.key.value ? line.substr(w.value_at, w.value_end - w.value_at) : value;
    std::string text = line.substr(0, w.name_end);
    // A new row word is padded so that it ends at the old row_end. For "pos    12" (name_end 3,
    // row_end 9) with row 100: text is 3 long, spaces(9, 6) adds 3, and "100" ends at 9.
    text += all_spaces(row_gap) ? spaces(w.row_end, text.size() + row_word.size()) : std::string(row_gap);
    text += row_word;
    text += all_spaces(gap) ? spaces(w.value_end, text.size() + value_word.size()) : std::string(gap);
    text += value_word;
    // The text between the value and the curve is copied as it is. The value was padded back to
    // its old right edge, so the curve starts at curve_at as before.
    text += line.substr(w.value_end, w.curve_at - w.value_end);
    text += key.curve == w.key.curve ? std::string_view(line).substr(w.curve_at, w.curve_end - w.curve_at) : curve;
    if (w.comment_at == std::string::npos) return text + line.substr(w.curve_end);
    const std::string_view before_comment = std::string_view(line).substr(w.curve_end, w.comment_at - w.curve_end);
    // The comment goes back to its column, or one space after a text that grew past it.
    text += all_spaces(before_comment) ? spaces(w.comment_at, text.size()) : std::string(before_comment);
    return text + line.substr(w.comment_at);
  }
  const std::string name(tracks::kTrackNames[std::size_t(track)]);
  const std::string row = std::to_string(key.row);
  // With no neighbour to copy, the words are joined with single spaces.
  if (!like) return name + " " + row + " " + value + " " + std::string(curve);
  std::string text = name;
  // The new line takes the neighbour's layout: the row ends at like->row_end, the value at
  // like->value_end, and the curve follows after the neighbour's gap (at least one space).
  text += spaces(like->row_end, text.size() + row.size()) + row;
  text += spaces(like->value_end, text.size() + value.size()) + value;
  text += std::string(std::max<std::size_t>(1, like->curve_at - like->value_end), ' ');
  return text + std::string(curve);
}

// Pairs state keys at rows the file had no line for with read lines whose rows the state lost, by
// equal value and curve. For example, read rows 4 (10 linear) and 8 with state rows 6 (10 linear)
// and 8: row 4 is gone, nothing read lies strictly between 4 and 6, so moved[6] is row 4's line.
std::map<int, const key_document::key_line*> key_document::moved_keys(int track, const key_state& state) const {
  const std::map<int, key_line>& read = key_lines_[std::size_t(track)];
  std::vector<const key_line*> gone;
  for (const auto& [row, where] : read)
    if (!key_at(state, track, row)) gone.push_back(&where);
  const auto kept_between = [&](int a, int b) {
    // Only read rows strictly between a and b count, and only those the state still holds.
    for (auto it = read.upper_bound(std::min(a, b)); it != read.end() && it->first < std::max(a, b); ++it)
      if (key_at(state, track, it->first)) return true;
    return false;
  };
  std::map<int, const key_line*> moved;
  // Gone lines are in row order and the search resumes after the last match, so each line is used
  // once and pairings never cross.
  std::size_t next_gone = 0;
  for (const row_key& key : state.tracks[std::size_t(track)]) {
    if (read.count(key.row)) continue;
    for (std::size_t i = next_gone; i < gone.size(); ++i) {
      const row_key& was = gone[i]->key;
      if (was.value != key.value || was.curve != key.curve || kept_between(was.row, key.row)) continue;
      moved[key.row] = gone[i];
      next_gone = i + 1;
      break;
    }
  }
  return moved;
}

std::string key_document::text_with(const key_state& state) const {
  const std::size_t n = lines_.size();
  std::vector<std::string> lines = lines_;
  std::vector<bool> gone(n, false);
  // added[i] goes before line i, and added[n] after the last line.
  std::vector<std::vector<std::string>> added(n + 1);  // added[i + 1]: new lines after line i
  // The end of the file: before the empty piece after a last newline.
  const std::size_t at_end = n > 1 && lines_.back().empty() ? n - 1 : n;

  for (std::size_t t = 0; t < state.tracks.size(); ++t) {
    const std::map<int, key_line>& read = key_lines_[t];
    const std::map<int, const key_line*> moved = moved_keys(int(t), state);
    std::vector<bool> kept(n, false);
    const key_line* previous = nullptr;
    // State keys come in row order. A key with a line (same row, or moved) rewrites that line only
    // if the key changed, so unchanged lines stay byte for byte; a moved line always differs by
    // its row. Any other key is added after the previous key's line, formatted like it, or at the
    // end when the track has no earlier line.
    for (const row_key& key : state.tracks[t]) {
      const auto it = read.find(key.row);
      const auto move = moved.find(key.row);
      if (it != read.end() || move != moved.end()) {
        previous = it != read.end() ? &it->second : move->second;
        kept[std::size_t(previous->line)] = true;
        if (previous->key != key) lines[std::size_t(previous->line)] = key_text(int(t), key, previous, nullptr);
      } else {
        added[previous ? std::size_t(previous->line) + 1 : at_end].push_back(key_text(int(t), key, nullptr, previous));
      }
    }
    // Read lines that no state key claimed are dropped. Moved lines were claimed, so they stay.
    for (const auto& [row, where] : read)
      if (!kept[std::size_t(where.line)]) gone[std::size_t(where.line)] = true;
  }

  std::vector<std::string> leading;  // new bookmarks before the first one kept
  int previous = -1;
  for (const bookmark& mark : state.bookmarks) {
    const auto seen = seen_bookmarks_.find({mark.row, mark.text});
    // A bookmark read this session returns with its old text; others are written anew.
    const std::string text = seen != seen_bookmarks_.end() ? seen->second : tracks::bookmark_line(mark.row, mark.text);
    const auto it = bookmark_lines_.find(mark.row);
    if (it != bookmark_lines_.end()) {
      previous = it->second;
      // A bookmark row in bookmark_lines_ is in keys_ too, so the dereference holds. The line is
      // rewritten only when the text differs.
      if (!(*bookmark_at(keys_, mark.row) == mark)) lines[std::size_t(previous)] = text;
    } else if (previous >= 0) {
      added[std::size_t(previous) + 1].push_back(text);
    } else {
      leading.push_back(text);
    }
  }
  // Bookmark lines whose row the state dropped are removed. The first line still kept is where
  // leading bookmarks go, just before it.
  int first_kept = -1;
  for (const auto& [row, line] : bookmark_lines_)
    if (bookmark_at(state, row)) {
      if (first_kept < 0) first_kept = line;
    } else {
      gone[std::size_t(line)] = true;
    }
  std::vector<std::string>& lead_to = added[first_kept >= 0 ? std::size_t(first_kept) : at_end];
  lead_to.insert(lead_to.end(), leading.begin(), leading.end());

  std::vector<std::string> out;
  for (std::size_t i = 0; i <= n; ++i) {
    out.insert(out.end(), added[i].begin(), added[i].end());
    if (i < n && !gone[i]) out.push_back(lines[i]);
  }
  std::string text;
  // Lines are joined with "\n" and no newline is added at the end. A final newline comes from the
  // empty last piece that at_end kept last.
  for (std::size_t i = 0; i < out.size(); ++i) text += (i ? "\n" : "") + out[i];
  return text;
}
