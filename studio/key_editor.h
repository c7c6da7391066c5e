// The studio's edits of the choreography: keys set, replaced, re-curved, nudged, removed,
// blocks of them copied, cut, pasted, moved in time, scaled and offset, rows inserted and
// deleted, bookmarks named, added and removed; every edit one step of
// an undo history that lasts the session. Each call answers with one line for the status line;
// a refused edit (false) changes nothing.
//
//   key_editor editor(document.keys());
//   editor.set_value(track, row, steps, message);  // ... any edits
//   editor.state();                                 // the keys now, for the picture and the save
//   editor.undo(message); editor.redo(message);
//   editor.replace(document.keys());                // a reload, itself a step that undo takes back
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/edit_history.h"
#include "studio/key_state.h"

// A block of cells, corners included, in the grid's columns and rows.
struct cell_block {
  int first_column = 0, last_column = 0, first_row = 0, last_row = 0;
  bool operator==(const cell_block&) const = default;
};

// The grid's columns: the track shown in each.
using column_order = std::array<int, show::kKeyframeTracks>;

class key_editor {
 public:
  explicit key_editor(key_state start);
  // The columns that blocks are counted in (at first, the tracks in their own order).
  void set_columns(const column_order& columns) { columns_ = columns; }

  const key_state& state() const { return history_.state(); }
  // Counts the changes of state(), to know when to draw from it anew.
  unsigned revision() const { return history_.revision(); }

  // Sets the value of the key at the cell, or makes a key there with the curve of the key
  // before it (a track's last key is a step).
  bool set_value(int track, int row, int steps, std::string& message);
  // The key's curve: step -> linear -> smooth -> ramp -> step. Not for a track's last key.
  bool next_curve(int track, int row, std::string& message);
  // The key's value moved by `steps`.
  bool nudge(int track, int row, int steps, std::string& message);
  // Removes the key (not one at row 0, where every track starts).
  bool remove(int track, int row, std::string& message);
  // Adds a bookmark at the row, or removes the one there.
  bool toggle_bookmark(int row, std::string& message);
  // A bookmark at the row with `text` (blanks around it dropped; empty: unnamed), in place of
  // the one there. Not a text of more than one line.
  bool set_bookmark(int row, std::string_view text, std::string& message);

  // The keys in the block, kept for paste (rows and columns from the block's top left).
  bool copy(const cell_block& block, std::string& message);
  // Copies, then removes the keys in the block but those at row 0.
  bool cut(const cell_block& block, std::string& message);
  // Sets the copied keys from the cell at `column` and `row` on, values and curves; those that
  // fall outside the grid are left out.
  bool paste(int column, int row, std::string& message);

  // Time edits in the block's columns, from its first row (row 0 stays where every track starts).
  // A row inserted there: every key from that row on one row later.
  bool insert_row(const cell_block& block, std::string& message);
  // That row deleted: its keys go, every later key one row earlier.
  bool delete_row(const cell_block& block, std::string& message);
  // The block's keys one row later (`rows` 1) or earlier (-1); refused where one would land on
  // a key outside the block or leave the grid.
  bool move_keys(const cell_block& block, int rows, std::string& message);
  // The block's values times a typed factor, or plus a typed value (both plain decimals);
  // refused when a value would leave the stored range.
  bool scale_values(const cell_block& block, std::string_view factor, std::string& message);
  bool offset_values(const cell_block& block, std::string_view amount, std::string& message);

  bool undo(std::string& message) { return history_.undo(message); }
  bool redo(std::string& message) { return history_.redo(message); }
  // Takes another state (a reload from the file) as one step.
  void replace(key_state state);

 private:
  struct copied_key {
    int column_offset, row_offset;
    row_key key;
  };
  edit_history<key_state> history_;
  std::vector<copied_key> copied_;
  column_order columns_;

  // Makes `next` the state, as one step, unless it is the same.
  void commit(key_state next);
  // The track in each of the block's columns.
  std::vector<int> tracks_of(const cell_block& block) const;
  // Every key of the block's values through `change`; false (with the message) when one leaves the range.
  bool change_values(const cell_block& block, const std::function<long long(int)>& change, std::string_view what,
                     std::string& message);
};
