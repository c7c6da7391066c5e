// What the tracks grid and the song grid draw alike.
#include "studio/grid_paint.h"

#include <algorithm>
#include <cstdio>

#include "common/show_constants.h"
#include "tracks/eval_tracks.h"
#include "tracks/slot_names.h"

grid_paint grid_paint_begin(const char* name, float top, float height) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({0, top});
  ImGui::SetNextWindowSize({display.x, height});
  // Pushed here and popped by grid_paint_end after ImGui::End, so every grid_paint_begin needs
  // exactly one grid_paint_end.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::Begin(name, nullptr, kGridPlain);
  // cw is the width of "0", taken as every character's width in the grids; a row is the text
  // line's height plus 2 pixels.
  const grid_paint p{ImGui::GetWindowDrawList(), top, height, display.x, ImGui::CalcTextSize("0").x,
                     ImGui::GetTextLineHeight() + 2};
  p.draw->AddRectFilled({0, top}, {display.x, top + height}, kGridBackground);
  return p;
}

void grid_paint_end() {
  ImGui::End();
  ImGui::PopStyleVar();
}

std::string grid_paint_fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

bool grid_paint_selected(const cell_block* block, int column, int row) {
  return block && column >= block->first_column && column <= block->last_column && row >= block->first_row &&
         row <= block->last_row;
}

void grid_paint_band(const grid_paint& p, int row, int cursor_row, float y) {
  // Order decides: the cursor's row wins over a pattern's first row, which wins over a beat, a
  // quarter of a pattern; with 0 nothing is drawn.
  const ImU32 band = row == cursor_row                          ? kGridCursorRow
                     : row % show::kRowsPerPattern == 0       ? kGridPattern
                     : row % (show::kRowsPerPattern / 4) == 0 ? kGridBeat
                                                              : 0;
  if (band) p.draw->AddRectFilled({0, y}, {p.width, y + p.lh}, band);
}

void grid_paint_level(const grid_paint& p, float x, float y, float peak) {
  const bool clipping = peak > 1.0f;
  // The bar spans at most kGridLevelChars − 1 characters, leaving the last for the "!": a peak of
  // 0.5 fills 2.5 characters, a peak of 1.3 fills all 5 in red.
  const float level = std::clamp(peak, 0.0f, 1.0f);
  p.draw->AddRectFilled({x, y + 3}, {x + level * (kGridLevelChars - 1) * p.cw, y + p.lh - 3},
                        clipping ? kGridClipping : kGridLevel);
  if (clipping) p.text(x + (kGridLevelChars - 1) * p.cw, y, kGridClipping, "!");
}

void grid_paint_sync_heads(const grid_paint& p, float x, float y0, const uniform_block& now) {
  p.text(x, y0, kGridHeader, "sync");
  for (int i = 0; i < show::kSyncUnits; ++i) {
    const float at = x + float(i * kGridSyncChars) * p.cw;
    // Names are cut to kGridSyncChars − 1 characters, so a blank separates the columns; the value
    // below is read from `now` at kSyncSlot + i.
    p.text(at, y0 + p.lh, kGridHeader, tracks::kSyncNames[std::size_t(i)].substr(0, kGridSyncChars - 1));
    p.text(at, y0 + 2 * p.lh, kGridText, grid_paint_fixed(now[std::size_t(show::kSyncSlot + i)]));
  }
}

void grid_paint_sync_row(const grid_paint& p, studio_song& song, float x, int row, float y) {
  float sync[show::kSyncUnits];
  // Each row's values are what studio_song_sync_record gives for that row's play position, one
  // column of kGridSyncChars characters per signal.
  studio_song_sync_record(song, tracks::row_play_position(float(row)), sync);
  for (int s = 0; s < show::kSyncUnits; ++s) p.text(x + float(s * kGridSyncChars) * p.cw, y, kGridDim, grid_paint_fixed(sync[s]));
}
