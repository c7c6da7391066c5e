// The track grid and the status line, drawn with Dear ImGui inside a frame: rows by tracks
// around the cursor's row, which stays centred; the read-only music columns (the level, the sync
// record) and the bookmarks on the left; each track's value at the play position in its header.
// The tracks' columns come in the keys file's order; the grid scrolls sideways to keep the
// cursor's column in view, a compact grid fits every track, and a folded group shows as its
// first column. A row whose peak is above full scale shows its level in red.
//
// The mouse over the grid asks for actions, which the grid hands back for the session to take:
// a click on a cell moves the cursor there, a drag selects a block, a double click starts an
// entry, the wheel moves rows (Shift+wheel: tracks), a click in the level column moves the play
// position, a click on a column's head folds its group.
#pragma once
#include <array>
#include <span>
#include <string>

#include "studio/key_editor.h"
#include "studio/studio_actions.h"
#include "studio/studio_song.h"
#include "tracks/eval_tracks.h"
#include "tracks/uniform_block.h"

struct grid_view {
  const key_state* keys = nullptr;
  tracks::track_cursor* values = nullptr;  // on the same keys, for the values between keys
  const uniform_block* now = nullptr;    // the block at the play position
  std::span<const float> levels;         // each row's peak sample
  studio_song* song = nullptr;           // the song played, for its sync records
  const column_order* columns = nullptr;  // the track in each column
  int row = 0, column = 0;               // the cursor
  // The first track column shown, kept from frame to frame: moved only as far as keeps the
  // cursor's column in view.
  int* first_column_shown = nullptr;
  const cell_block* selection = nullptr;
  const std::string* entry = nullptr;    // a value being typed into the cursor's cell, or null
  const std::array<bool, show::kKeyframeTracks>* shown = nullptr;  // by column: not folded away
  bool compact = false;
};

// What the mouse asked for in one frame, in order.
struct grid_asks {
  std::array<session_action, 2> actions{};
  int count = 0;
  void add(session_action action) {
    if (count < int(actions.size())) actions[std::size_t(count++)] = action;
  }
};

// Draws the grid into the window's band from `top` of `height` pixels; what the mouse asked
// for over it goes into `asked`.
void grid_draw(const grid_view& view, float top, float height, grid_asks& asked);

// Draws the status line along the window's bottom; `error` shows it in red. Returns its height.
float status_draw(const std::string& line, bool error);
// The status line's height.
float status_height();
