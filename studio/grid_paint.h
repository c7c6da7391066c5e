// What the tracks grid and the song grid draw alike, on ImGui's draw lists: their colours, the
// plain window each is drawn in, the rows' bands, the level column and the sync columns.
//
//   grid_paint p = grid_paint_begin("##name", top, height);   opens the grid's window
//   p.text(x, y, kGridText, "...");  grid_paint_band(p, row, cursor_row, y);  ...
//   grid_paint_end();
#pragma once
#include <imgui.h>

#include <string>
#include <string_view>

#include "studio/key_editor.h"
#include "studio/studio_song.h"
#include "tracks/uniform_block.h"

inline constexpr ImU32 kGridText = IM_COL32(230, 230, 230, 255), kGridDim = IM_COL32(120, 120, 130, 255),
                       kGridHeader = IM_COL32(150, 190, 255, 255), kGridBackground = IM_COL32(18, 18, 22, 255),
                       kGridBeat = IM_COL32(30, 30, 38, 255), kGridPattern = IM_COL32(45, 45, 60, 255),
                       kGridCursorRow = IM_COL32(70, 55, 20, 255), kGridCursorCell = IM_COL32(110, 80, 15, 255),
                       kGridSelected = IM_COL32(40, 70, 120, 255), kGridLevel = IM_COL32(80, 200, 120, 255),
                       kGridEntry = IM_COL32(255, 240, 120, 255), kGridError = IM_COL32(255, 110, 100, 255),
                       kGridClipping = IM_COL32(255, 60, 50, 255);
// A window that takes no input and never comes to the front: the grids and the status line.
inline constexpr ImGuiWindowFlags kGridPlain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                               ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                                               ImGuiWindowFlags_NoFocusOnAppearing |
                                               ImGuiWindowFlags_NoBringToFrontOnFocus;
// Widths in characters of the font's cell shared by both grids.
inline constexpr int kGridLevelChars = 6, kGridSyncChars = 7, kGridHeaderLines = 3;

struct grid_paint {
  ImDrawList* draw;
  float top, height, width;  // the band the grid fills, the window's width
  float cw, lh;              // a character's width, a row's height
  void text(float x, float y, ImU32 colour, std::string_view s) const {
    draw->AddText({x, y}, colour, s.data(), s.data() + s.size());
  }
};

// Opens the window `name` over the whole width, from `top` for `height` pixels, on the grid's
// background.
grid_paint grid_paint_begin(const char* name, float top, float height);
void grid_paint_end();

// A value as the grids show it: three decimals.
std::string grid_paint_fixed(double value);
// Whether (column, row) lies in `block` (null: no block).
bool grid_paint_selected(const cell_block* block, int column, int row);
// The band behind row `row` at `y`: the cursor's row, a pattern's first row, a beat, or none.
void grid_paint_band(const grid_paint& p, int row, int cursor_row, float y);
// The level column at `x`: the row's peak as a bar, red with a "!" above full scale.
void grid_paint_level(const grid_paint& p, float x, float y, float peak);
// The sync columns' heads at `x`: "sync", each signal's name and its value now.
void grid_paint_sync_heads(const grid_paint& p, float x, float y0, const uniform_block& now);
// The sync values of row `row` of the song played, at `x`.
void grid_paint_sync_row(const grid_paint& p, studio_song& song, float x, int row, float y);
