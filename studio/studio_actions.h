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
  select_rows,      // the moves above, growing the selected block from where it began
  select_to_row,
  select_columns,
  entry_start,      // arg: the first character of a value typed into the cursor's cell
  entry_type,       // arg: the next character ('0'-'9', '-', '.')
  entry_erase,      // takes the last character back
  entry_set,        // sets the cursor's key to the value typed
  entry_cancel,
  next_curve,
  remove_key,
  nudge,            // arg: steps of 1/256 up (negative: down)
  copy,
  cut,
  paste,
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
  scale,            // arg: the picture at 1/arg of --size (1, 2, 4 or 8)
  close,            // quits, or first asks when there are unsaved edits
};

struct session_action {
  studio_action kind;
  int arg = 0;
};
