// The song grid, drawn with Dear ImGui inside a frame: rows by music tracks around the cursor's
// row, which stays centred; each cell of the pattern the order places there (a note by name and
// code, '|' held, '-' released, blank for silence; cells of a pattern the order plays more than
// once tinted); the order position and each track's pattern at every 16th row; the level and
// the sync values on the left as in the tracks grid; each track's name, its instrument's, its
// mute or solo and the pattern at the cursor above.
#pragma once
#include <span>
#include <string>

#include "studio/key_editor.h"
#include "studio/song_document.h"
#include "studio/song_view.h"
#include "studio/studio_song.h"
#include "tracks/uniform_block.h"

struct song_grid_view {
  const song_document* document = nullptr;
  const song_cells* cells = nullptr;
  const uniform_block* now = nullptr;    // the block at the play position
  std::span<const float> levels;         // each row's peak sample
  studio_song* song = nullptr;           // the song played, for its sync records
  int row = 0, column = 0;               // the cursor
  int octave = 0;                        // the piano's lower octave
  const cell_block* selection = nullptr;
  const std::string* entry = nullptr;    // a note code or pattern number being typed, or null
  bool entry_order = false;              // the entry is a pattern number
  track_bits muted = 0, soloed = 0;
  int* first_column_shown = nullptr;    // kept from frame to frame: the grid scrolls to keep the cursor shown
};

// Draws the song grid into the window's band from `top` of `height` pixels.
void song_grid_draw(const song_grid_view& view, float top, float height);
