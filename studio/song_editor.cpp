// The studio's edits of the song's cells, each checked, applied to a copy and committed as one
// step.
#include "studio/song_editor.h"

#include <algorithm>
#include <set>

#include "studio/song_view.h"
#include "synth/opcodes.h"
#include "synth/song.h"
#include "synth/song_words.h"

namespace {

// A new pattern takes the song's pattern count as its number, so at 256 patterns it would not fit
// a one-byte order entry.
constexpr int kMaxPatterns = 256;  // a pattern number is one byte

bool refuse(std::string& message, std::string text) {
  message = std::move(text);
  return false;
}

// Only codes above the hold code are notes; transpose leaves the rest alone and refuses a note
// pushed that low.
bool is_note(int code) { return code > vx::kNoteHold; }

std::string code_words(int code) {
  if (code == vx::kNoteHold) return "| (hold)";
  if (code == vx::kNoteRelease) return "- (release)";
  return song_note_name(code) + " (" + std::to_string(code) + ")";
}

// The block with its corners in order and inside the grid; false when it misses the grid.
bool clipped(cell_block& b) {
  // Corners go in order first, so a block selected leftwards works: columns 5 to 2 become 2 to 5.
  if (b.first_column > b.last_column) std::swap(b.first_column, b.last_column);
  if (b.first_row > b.last_row) std::swap(b.first_row, b.last_row);
  b.first_column = std::max(b.first_column, 0);
  b.last_column = std::min(b.last_column, show::kMusicTracks - 1);
  b.first_row = std::max(b.first_row, 0);
  b.last_row = std::min(b.last_row, kLastSongRow);
  // A block wholly off the grid, say columns -4 to -1, ends with first 0 and last -1 and is
  // refused.
  return b.first_column <= b.last_column && b.first_row <= b.last_row;
}

std::string block_size(const cell_block& b) {
  return std::to_string(b.last_column - b.first_column + 1) + " tracks x " + std::to_string(b.last_row - b.first_row + 1) + " rows";
}

}  // namespace

// The document is held by reference and must outlive the editor; its units, track names and
// song_with are read later.
song_editor::song_editor(const song_document& document) : document_(document), history_(document.cells()) {}

// A new step ends any slider drag, so the next slider change starts its own step.
void song_editor::commit(song_cells next) {
  dragged_ = 0;
  history_.commit(std::move(next));
}

// Unchecked: each caller has checked the track against the grid or clipped the block first.
std::string song_editor::track_name(int track) const { return document_.track_names()[std::size_t(track)]; }

// Counted over state() after commit, so it reports the edited order: three uses of pattern 7 give
// "; pattern 7 plays at 3 places: all change".
std::string song_editor::shared_text(int pattern) const {
  const int uses = song_pattern_uses(state(), pattern);
  if (uses < 2) return "";
  return "; pattern " + std::to_string(pattern) + " plays at " + std::to_string(uses) + " places: all change";
}

bool song_editor::writable(int track, int row, std::string& message) const {
  if (!song_grid_holds(track, row)) return refuse(message, "no cell there");
  const song_place at = song_place_of(state(), track, row);
  // Pattern 0 stands for silence, so the cell there belongs to no pattern that may be written.
  if (at.pattern == 0)
    return refuse(message, track_name(track) + " is silent at order position " + std::to_string(at.position) +
                               " (pattern 0): make a pattern unique there or set its order entry first");
  return true;
}

bool song_editor::set_code(int track, int row, int code, std::string& message) {
  // The write goes into the pattern the order plays there, so every position playing it changes.
  if (code < 0 || code > 255) return refuse(message, "a note code is 2 to 255");
  if (!writable(track, row, message)) return false;
  const song_place at = song_place_of(state(), track, row);
  // Edits go to a copy committed only on success, so a refused edit leaves state and history
  // untouched.
  song_cells next = state();
  next.patterns[at.cell] = std::uint8_t(code);
  commit(std::move(next));
  message = track_name(track) + " row " + std::to_string(row) + ": " + code_words(code) + " in pattern " +
            std::to_string(at.pattern) + shared_text(at.pattern);
  return true;
}

bool song_editor::transpose(const cell_block& block, int semitones, std::string& message) {
  cell_block b = block;
  if (!clipped(b)) return refuse(message, "no cell there");
  song_cells next = state();
  // Keyed by cell: a pattern played at two positions inside the block is reached twice but moves
  // once.
  std::set<std::size_t> moved;
  std::set<int> patterns;
  for (int t = b.first_column; t <= b.last_column; ++t)
    for (int row = b.first_row; row <= b.last_row; ++row) {
      const song_place at = song_place_of(state(), t, row);
      // Codes come from state(), so each test sees the value before this edit.
      if (at.pattern == 0 || !is_note(state().patterns[at.cell]) || !moved.insert(at.cell).second) continue;
      const int code = state().patterns[at.cell] + semitones;
      // One note out of range, like 250 up 12 giving 262, refuses the whole block, and next is
      // dropped.
      if (!is_note(code) || code > 255)
        return refuse(message, "note " + std::to_string(state().patterns[at.cell]) + " at " + track_name(t) + " row " +
                                   std::to_string(row) + " would leave 2 to 255");
      next.patterns[at.cell] = std::uint8_t(code);
      patterns.insert(at.pattern);
    }
  if (moved.empty()) return refuse(message, "no note to transpose there");
  commit(std::move(next));
  message = "transposed " + std::to_string(moved.size()) + (moved.size() == 1 ? " note" : " notes") + " by " +
            (semitones > 0 ? "+" : "") + std::to_string(semitones);
  for (const int p : patterns) message += shared_text(p);
  return true;
}

bool song_editor::copy(const cell_block& block, std::string& message) {
  cell_block b = block;
  if (!clipped(b)) return refuse(message, "no cell there");
  // Offsets are from the block's top-left, and cells under silent entries are kept too; copy
  // commits nothing.
  copied_.clear();
  for (int t = b.first_column; t <= b.last_column; ++t)
    for (int row = b.first_row; row <= b.last_row; ++row)
      copied_.push_back({t - b.first_column, row - b.first_row, state().patterns[song_place_of(state(), t, row).cell]});
  message = "copied " + block_size(b);
  return true;
}

bool song_editor::cut(const cell_block& block, std::string& message) {
  if (!copy(block, message)) return false;
  cell_block b = block;
  // copy clipped its own copy of the block, so clipping is redone here; it cannot fail after copy
  // succeeded.
  clipped(b);
  song_cells next = state();
  std::set<int> patterns;
  for (int t = b.first_column; t <= b.last_column; ++t)
    for (int row = b.first_row; row <= b.last_row; ++row) {
      const song_place at = song_place_of(state(), t, row);
      // Cells already released are skipped, so only patterns that change are named as shared.
      if (at.pattern == 0 || state().patterns[at.cell] == vx::kNoteRelease) continue;
      next.patterns[at.cell] = vx::kNoteRelease;
      patterns.insert(at.pattern);
    }
  commit(std::move(next));
  message = "cut " + block_size(b);
  for (const int p : patterns) message += shared_text(p);
  return true;
}

bool song_editor::paste(int track, int row, std::string& message) {
  if (copied_.empty()) return refuse(message, "nothing copied");
  if (!song_grid_holds(track, row)) return refuse(message, "no cell there");
  song_cells next = state();
  std::set<int> patterns;
  for (const copied_cell& c : copied_) {
    const int t = track + c.track_offset, r = row + c.row_offset;
    if (!song_grid_holds(t, r)) continue;
    const song_place at = song_place_of(state(), t, r);
    // A release copied onto a silent entry changes nothing, since silence is written as release;
    // any other code refuses the whole paste with writable's reason.
    if (at.pattern == 0) {
      if (c.code != vx::kNoteRelease && !writable(t, r, message)) return false;
      continue;
    }
    next.patterns[at.cell] = c.code;
    patterns.insert(at.pattern);
  }
  commit(std::move(next));
  message = "pasted at " + track_name(track) + " row " + std::to_string(row);
  for (const int p : patterns) message += shared_text(p);
  return true;
}

bool song_editor::make_unique(int track, int position, std::string& message) {
  // An order position is checked as its first song row; the entry index follows
  // song_cells::tracks.
  if (!song_grid_holds(track, position * show::kRowsPerPattern)) return refuse(message, "no order entry there");
  const std::size_t entry = std::size_t(track * show::kOrderPositions + position);
  const int pattern = state().tracks[entry];
  // Pattern 0 always gets a copy, giving a silent entry a pattern of its own to write in.
  if (pattern != 0 && song_pattern_uses(state(), pattern) == 1)
    return refuse(message, "pattern " + std::to_string(pattern) + " plays only here already");
  // With 12 patterns, numbered 0 to 11, the new one is 12 and its cells are appended after them.
  const int made = song_pattern_count(state());
  if (made == kMaxPatterns) return refuse(message, "no pattern number left: the song has 256 patterns");
  song_cells next = state();
  // The source points into state(), not next, so inserting into next cannot invalidate it.
  const auto from = state().patterns.begin() + pattern * show::kRowsPerPattern;
  next.patterns.insert(next.patterns.end(), from, from + show::kRowsPerPattern);
  next.tracks[entry] = std::uint8_t(made);
  commit(std::move(next));
  message = track_name(track) + " at order position " + std::to_string(position) + ": new pattern " +
            std::to_string(made) + ", a copy of pattern " + std::to_string(pattern);
  return true;
}

bool song_editor::set_order(int track, int position, int pattern, std::string& message) {
  if (!song_grid_holds(track, position * show::kRowsPerPattern)) return refuse(message, "no order entry there");
  const int patterns = song_pattern_count(state());
  if (pattern < 0 || pattern >= patterns)
    return refuse(message, "no pattern " + std::to_string(pattern) + ": the song has 0 to " + std::to_string(patterns - 1));
  const std::size_t entry = std::size_t(track * show::kOrderPositions + position);
  const int was = state().tracks[entry];
  const std::string where = track_name(track) + " at order position " + std::to_string(position);
  // The same pattern is refused rather than committed as an empty step.
  if (was == pattern) return refuse(message, where + " plays pattern " + std::to_string(pattern) + " already");
  song_cells next = state();
  next.tracks[entry] = std::uint8_t(pattern);
  commit(std::move(next));
  message = where + ": pattern " + std::to_string(pattern) + " (was " + std::to_string(was) + ")";
  return true;
}

bool song_editor::set_operand(int instrument, int unit, int byte, int value, bool same_drag, std::string& message) {
  const auto& units = document_.units();
  if (instrument < 0 || instrument >= int(units.size()) || unit < 0 || unit >= int(units[std::size_t(instrument)].size()))
    return refuse(message, "no such unit");
  const unit_words& u = units[std::size_t(instrument)][std::size_t(unit)];
  const vx::opcode_info& info = vx::kOpcodeTable[u.op];
  if (byte < 0 || byte >= info.transformed + info.raw) return refuse(message, "no such parameter");
  const bool choice = info.raw_kind == vx::raw_operands::waveform || info.raw_kind == vx::raw_operands::filter_outputs ||
                      info.raw_kind == vx::raw_operands::channel;
  const std::string name(byte < info.transformed ? vx::param_name(u.op, byte) : song_text::raw_key(info.raw_kind, byte - info.transformed));
  // Of the raw operands only waveform, filter outputs and channel choices are edited here.
  if (byte >= info.transformed && !choice) return refuse(message, "that value is edited in the song file");
  if (byte < info.transformed && (value < 0 || value > 128)) return refuse(message, name + " is 0 to 128");
  if (value < 0 || value > 255) return refuse(message, "a value is one byte");
  song_cells next = state();
  const std::size_t at = u.operands_at + std::size_t(byte);
  next.operands[at] = std::uint8_t(value);
  song_text::song_file checked;
  std::string error;
  // The value is written into the text and parsed back; parsed operands that differ mean the
  // file's words cannot say it.
  if (!document_.song_with(next, checked, error)) return refuse(message, error);
  if (checked.patch_operands != next.operands) return refuse(message, "the song file has no word for that value");
  // Only a drag of the same operand amends the last step, and can_undo must hold; commit clears
  // dragged_, hence setting it after.
  const std::size_t dragged = at + 1;
  if (same_drag && dragged_ == dragged && history_.can_undo())  // the held slider's step moves on
    history_.amend(std::move(next));
  else
    commit(std::move(next));
  dragged_ = dragged;
  const std::string unit_name = std::string(info.name) + (u.label.empty() ? "" : " " + u.label);
  message = document_.song().instrument_names[std::size_t(instrument)] + ", unit " + std::to_string(unit) + " (" + unit_name +
            "): " + name + " " + std::to_string(value);
  return true;
}

bool song_editor::undo(std::string& message) {
  if (!history_.undo(message)) return false;
  // A slider change after undo or redo starts a new step rather than amending the one they moved
  // to.
  dragged_ = 0;
  return true;
}

bool song_editor::redo(std::string& message) {
  if (!history_.redo(message)) return false;
  dragged_ = 0;
  return true;
}

void song_editor::replace(song_cells cells) {
  // Same units: an ordinary step that undo takes back; otherwise the history restarts from these
  // cells.
  if (cells.opcodes == state().opcodes) return commit(std::move(cells));
  dragged_ = 0;
  history_.restart(std::move(cells));
}

