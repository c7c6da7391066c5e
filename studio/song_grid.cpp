// The song grid on ImGui's draw lists.
#include "studio/song_grid.h"

#include <imgui.h>

#include <algorithm>

#include "studio/grid_paint.h"
#include "studio/song_view.h"
#include "tracks/slot_names.h"

namespace {

// Widths in characters of the font's cell.
constexpr int kRowChars = 6, kTrackChars = 12;

// Tint for cells and pattern labels of a pattern the order plays more than once.
constexpr ImU32 kShared = IM_COL32(150, 210, 255, 255);

// Hold and release marks are indented one space; silence is blank.
std::string cell_text(const shown_cell& c) {
  switch (c.kind) {
    case cell_kind::note: return song_note_name(c.code) + " " + std::to_string(c.code);
    case cell_kind::hold: return " |";
    case cell_kind::release: return " -";
    case cell_kind::silence: return "";
  }
  return "";
}

}  // namespace

void song_grid_draw(const song_grid_view& v, float top, float height) {
  const grid_paint p = grid_paint_begin("##song", top, height);
  const float cw = p.cw, lh = p.lh;

  // Columns run left to right: row number, level, the sync units, then the tracks.
  const float x_row = 4, x_level = x_row + kRowChars * cw, x_sync = x_level + kGridLevelChars * cw,
              x_tracks = x_sync + show::kSyncUnits * kGridSyncChars * cw;
  const float track_w = kTrackChars * cw;
  // At least one track shows, however narrow the window.
  const int shown = std::max(1, int((p.width - x_tracks) / track_w));
  int& first_column_shown = *v.first_column_shown;
  // Keeps the cursor's column in view: with 4 shown and the cursor at column 9, a first column of
  // 2 becomes 6, showing 6 to 9; for a column of 0 or more the lower bound never passes the upper,
  // since shown is at least 1.
  first_column_shown = std::clamp(first_column_shown, std::max(0, v.column - shown + 1), v.column);
  const int last_shown = std::min(show::kMusicTracks, first_column_shown + shown) - 1;
  const auto column_x = [&](int c) { return x_tracks + float(c - first_column_shown) * track_w; };

  const int position = v.row / show::kRowsPerPattern;
  const float y0 = top + 2;
  for (int c = first_column_shown; c <= last_shown; ++c) {
    const float x = column_x(c) + cw;
    const int pattern = song_place_of(*v.cells, c, v.row).pattern;
    const bool muted = v.muted >> c & 1, soloed = v.soloed >> c & 1;
    p.text(x, y0, c == v.column ? kGridEntry : kGridHeader,
         v.document->track_names()[std::size_t(c)].substr(0, kTrackChars - 5) + (muted ? " M" : "") + (soloed ? " S" : ""));
    p.text(x, y0 + lh, kGridHeader, v.document->song().instrument_names[std::size_t(c)].substr(0, kTrackChars - 2));
    const int uses = pattern == 0 ? 0 : song_pattern_uses(*v.cells, pattern);
    // The third head line names each track's pattern at the cursor row: "-" when silent, "p7 x3"
    // when pattern 7 plays at three places.
    p.text(x, y0 + 2 * lh, uses > 1 ? kShared : kGridText,
         pattern == 0 ? "-" : "p" + std::to_string(pattern) + (uses > 1 ? " x" + std::to_string(uses) : ""));
  }
  p.text(x_row, y0, kGridHeader, "oct " + std::to_string(v.octave));
  p.text(x_row, y0 + lh, kGridHeader, "row");
  p.text(x_row, y0 + 2 * lh, kGridText, "pos " + std::to_string(position));
  p.text(x_level, y0 + lh, kGridHeader, "level");
  grid_paint_sync_heads(p, x_sync, y0, *v.now);

  const auto cells = song_shown_cells(*v.cells);
  const float rows_top = y0 + kGridHeaderLines * lh + 4;
  const int rows = std::max(1, int((top + height - rows_top) / lh));
  // Half the rows sit above the cursor row, which stays centred; rows before 0 or past the song's
  // end are left blank.
  const int first_row = v.row - rows / 2;
  for (int i = 0; i < rows; ++i) {
    const int row = first_row + i;
    if (row < 0 || row >= show::kRows) continue;
    const float y = rows_top + float(i) * lh;
    // Each order position's first row is labelled "position:" instead of its number, and every
    // cell there also shows its pattern number at the right.
    const bool boundary = row % show::kRowsPerPattern == 0;
    grid_paint_band(p, row, v.row, y);
    p.text(x_row, y, row % 4 == 0 ? kGridText : kGridDim,
         boundary ? std::to_string(row / show::kRowsPerPattern) + ":" : std::to_string(row));
    grid_paint_level(p, x_level, y, v.levels[std::size_t(row)]);
    grid_paint_sync_row(p, *v.song, x_sync, row, y);

    for (int c = first_column_shown; c <= last_shown; ++c) {
      const float x = column_x(c);
      const bool cursor = row == v.row && c == v.column;
      if (cursor || grid_paint_selected(v.selection, c, row))
        p.draw->AddRectFilled({x - 2, y}, {x + track_w - cw, y + lh}, cursor ? kGridCursorCell : kGridSelected);
      const shown_cell& cell = cells[std::size_t(row)][std::size_t(c)];
      // The cell being typed into shows the entry with a trailing "_", prefixed "p" for a pattern
      // number, instead of the cell and its pattern number.
      if (cursor && v.entry) {
        p.text(x + cw, y, kGridEntry, (v.entry_order ? "p" : "") + *v.entry + "_");
        continue;
      }
      p.text(x + cw, y, cell.shared ? kShared : kGridText, cell_text(cell));
      if (boundary)  // the pattern the order places here
        p.text(x + float(kTrackChars - 3) * cw, y, kGridDim, std::to_string(song_place_of(*v.cells, c, row).pattern));
    }
  }
  grid_paint_end();
}
