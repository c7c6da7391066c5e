// What an author can do in the studio, as the session takes it: one enumerator per action, with
// its arguments. Keys become actions through the binding table (key_bindings.h); the session
// carries them out (studio_session.h). A new action is one enumerator here, one row in the
// binding table and one case in session_apply.
#pragma once
#include <cstdint>

enum class studio_action : std::uint8_t {
  move_rows,        // arg: rows down (negative: up)
  move_to_row,      // arg: the row
  move_columns,     // arg: columns right (negative: left)
  move_to_cell,     // arg: the row, column: the grid's column (a click)
  jump_key,         // arg: 1 the next key of the cursor's track, -1 the previous
  select_rows,      // the moves above, growing the selected block from where it began
  select_to_row,
  select_columns,
  select_to_cell,   // arg: the row, column: the grid's column (a drag)
  entry_start,      // arg: the first character of a value typed into the cursor's cell
  entry_open,       // arg: an entry_kind, opened empty (a value: a double click on a cell)
  entry_type,       // arg: the next character ('0'-'9', '-', '.'; a bookmark's text any printable one)
  entry_erase,      // takes the last character back
  entry_set,        // sets the cursor's key to the value typed
  entry_cancel,
  next_curve,
  remove_key,
  nudge,            // arg: steps of 1/256 up (negative: down)
  copy,
  cut,
  paste,
  insert_row,       // in the cursor's or the selection's tracks, moving later keys
  delete_row,
  move_keys,        // arg: rows later (negative: earlier), the cursor's key or the selection's
  undo,
  redo,
  save,
  reload,
  toggle_bookmark,
  previous_bookmark,
  next_bookmark,
  play_pause,
  loop_start,
  loop_end,
  clear_loop,
  toggle_grid,
  toggle_compact,   // every track's column narrow enough for all to fit
  fold_group,       // column: a column of the group (cam, color, ...) folded into one, or unfolded
  scale,            // arg: the picture fixed at 1/arg of --size (1, 2, 4 or 8); 0: chosen by the studio
  close,            // quits, or first asks when there are unsaved edits
  toggle_song,      // the song grid in place of the tracks grid, or back
  song_note,        // arg: semitones above the octave's C, a note set at the cursor
  song_octave,      // arg: octaves up (negative: down) for the notes played
  song_hold,        // '|' at the cursor
  song_release,     // '-' at the cursor (also silence)
  song_transpose,   // arg: semitones up (negative: down), the cursor's cell or the block
  song_unique,      // the cursor's pattern made unique at its order position
  order_start,      // start typing a pattern number for the cursor's order entry
  mute,             // the cursor's music track muted or heard again (listening only)
  solo,             // the cursor's music track soloed or not (listening only)
  set_operand,      // arg: unit, operand byte and value (song_panel.h) of the cursor's instrument
  drag_operand,     // the same, for a slider still held: one step with the change before
};

// What an entry's text is for: Enter carries it out, Escape cancels it.
enum class entry_kind : std::uint8_t {
  value,          // the cursor's key
  row,            // the row to go to
  bookmark,       // the text of a bookmark at the cursor's row (empty: unnamed)
  bookmark_pick,  // the number of a bookmark in the list shown
  scale,          // a factor for the selection's values (or the cursor's key)
  offset,         // a value added to them
  order,          // a pattern number for the order list at the cursor's music track and position
};

struct session_action {
  studio_action kind;
  int arg = 0;
  int column = 0;  // for the actions on a cell
};
