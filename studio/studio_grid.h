// The track grid and the status line, drawn with Dear ImGui inside a frame: rows by tracks
// around the cursor's row, which stays centred; the read-only music columns (the level, the sync
// record) and the bookmarks on the left; each track's value at the play position in its header.
// The tracks' columns come in the keys file's order.
#pragma once
#include <span>
#include <string>

#include "studio/key_editor.h"
#include "studio/studio_song.h"
#include "tracks/eval_tracks.h"
#include "tracks/uniform_block.h"

struct grid_view {
  const key_state* keys = nullptr;
  track_cursor* values = nullptr;        // on the same keys, for the values between keys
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
};

// Draws the grid into the window's band from `top` of `height` pixels.
void grid_draw(const grid_view& view, float top, float height);

// Draws the status line along the window's bottom; `error` shows it in red. Returns its height.
float status_draw(const std::string& line, bool error);
// The status line's height.
float status_height();
