// The studio's edits of the song: notes, holds and releases set at a cell of the song grid
// (through the order, in the pattern played there), cells and blocks transposed, blocks copied,
// cut and pasted, a pattern made unique for one order entry, an order entry set to another
// pattern, instrument parameters changed; every edit one step of an undo history that lasts the
// session. Each call answers with one line for the status line; a refused edit (false) changes
// nothing. An edit of a pattern the order plays more than once says at how many places it
// sounds: it changes all of them.
//
//   song_editor editor(document);                    // the document read, kept alive beside it
//   editor.set_code(track, row, 52, message);        // ... any edits
//   editor.state();                                  // the cells now, for the grid and the save
//   document.song_with(editor.state(), song, error); // the song to hear
//   editor.undo(message); editor.redo(message);
//   editor.replace(document.cells());                // a reload, itself a step that undo takes back
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "studio/edit_history.h"
#include "studio/key_editor.h"
#include "studio/song_document.h"

class song_editor {
 public:
  explicit song_editor(const song_document& document);

  const song_cells& state() const { return history_.state(); }
  // Counts the changes of state(), to know when to draw from it anew.
  unsigned revision() const { return history_.revision(); }

  // Sets the cell of music track `track` at song row `row`: a note code (2 to 255), a hold
  // (vx::kNoteHold) or a release (vx::kNoteRelease, also what silence is written as).
  bool set_code(int track, int row, int code, std::string& message);
  // Moves the notes in the block by `semitones` (holds and releases stay); a cell that the
  // block reaches twice through the order moves once.
  bool transpose(const cell_block& block, int semitones, std::string& message);

  // The cells in the block, kept for paste (columns are music tracks).
  bool copy(const cell_block& block, std::string& message);
  // Copies, then releases the cells in the block.
  bool cut(const cell_block& block, std::string& message);
  // Sets the copied cells from `track` and `row` on; those that fall outside the grid are left out.
  bool paste(int track, int row, std::string& message);

  // Gives `track` at order position `position` a new pattern, a copy of the one there, so that
  // edits there change no other place.
  bool make_unique(int track, int position, std::string& message);
  // Sets the order entry of `track` at `position` to `pattern` (0: silence).
  bool set_order(int track, int position, int pattern, std::string& message);

  // Sets operand byte `byte` of unit `unit` of `instrument` to `value`, checked as the song
  // file would be. `same_drag`: a slider still held, whose changes make one step.
  bool set_operand(int instrument, int unit, int byte, int value, bool same_drag, std::string& message);

  bool undo(std::string& message);
  bool redo(std::string& message);
  // Takes the cells of a reload as one step; when its units differ from the history's, the
  // history before it is dropped (its operands would not fit the new units).
  void replace(song_cells cells);

 private:
  struct copied_cell {
    int track_offset, row_offset;
    std::uint8_t code;
  };
  const song_document& document_;
  edit_history<song_cells> history_;
  std::vector<copied_cell> copied_;
  std::size_t dragged_ = 0;  // 1 + the operand a held slider changes, else 0

  // Makes `next` the state, as one step, unless it is the same.
  void commit(song_cells next);
  // Where an edit of the cell may go; false with the reason in `message`.
  bool writable(int track, int row, std::string& message) const;
  std::string track_name(int track) const;
  std::string shared_text(int pattern) const;
};

