// The song grid on ImGui's draw lists.
#include "studio/song_grid.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "studio/song_view.h"
#include "tracks/slot_names.h"

namespace {

// Widths in characters of the font's cell.
constexpr int kRowChars = 6, kLevelChars = 6, kSyncChars = 7, kTrackChars = 12;
constexpr int kHeaderLines = 3;

constexpr ImU32 kText = IM_COL32(230, 230, 230, 255), kDim = IM_COL32(120, 120, 130, 255),
                kShared = IM_COL32(150, 210, 255, 255), kHeader = IM_COL32(150, 190, 255, 255),
                kBackground = IM_COL32(18, 18, 22, 255), kBeat = IM_COL32(30, 30, 38, 255),
                kPattern = IM_COL32(45, 45, 60, 255), kCursorRow = IM_COL32(70, 55, 20, 255),
                kCursorCell = IM_COL32(110, 80, 15, 255), kSelected = IM_COL32(40, 70, 120, 255),
                kLevel = IM_COL32(80, 200, 120, 255), kEntry = IM_COL32(255, 240, 120, 255);

constexpr ImGuiWindowFlags kPlain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                                    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;

int first_column_shown = 0;

std::string fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

bool selected(const cell_block* block, int column, int row) {
  return block && column >= block->first_column && column <= block->last_column && row >= block->first_row &&
         row <= block->last_row;
}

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
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({0, top});
  ImGui::SetNextWindowSize({display.x, height});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::Begin("##song", nullptr, kPlain);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float cw = ImGui::CalcTextSize("0").x, lh = ImGui::GetTextLineHeight() + 2;
  draw->AddRectFilled({0, top}, {display.x, top + height}, kBackground);
  const auto text = [&](float x, float y, ImU32 colour, std::string_view s) {
    draw->AddText({x, y}, colour, s.data(), s.data() + s.size());
  };

  const float x_row = 4, x_level = x_row + kRowChars * cw, x_sync = x_level + kLevelChars * cw,
              x_tracks = x_sync + show::kSyncUnits * kSyncChars * cw;
  const float track_w = kTrackChars * cw;
  const int shown = std::max(1, int((display.x - x_tracks) / track_w));
  first_column_shown = std::clamp(first_column_shown, std::max(0, v.column - shown + 1), v.column);
  const int last_shown = std::min(show::kMusicTracks, first_column_shown + shown) - 1;
  const auto column_x = [&](int c) { return x_tracks + float(c - first_column_shown) * track_w; };

  const int position = v.row / show::kRowsPerPattern;
  const float y0 = top + 2;
  for (int c = first_column_shown; c <= last_shown; ++c) {
    const float x = column_x(c) + cw;
    const int pattern = song_place_of(*v.cells, c, v.row).pattern;
    const bool muted = v.muted >> c & 1, soloed = v.soloed >> c & 1;
    text(x, y0, c == v.column ? kEntry : kHeader,
         v.document->track_names()[std::size_t(c)].substr(0, kTrackChars - 5) + (muted ? " M" : "") + (soloed ? " S" : ""));
    text(x, y0 + lh, kHeader, v.document->song().instrument_names[std::size_t(c)].substr(0, kTrackChars - 2));
    const int uses = pattern == 0 ? 0 : song_pattern_uses(*v.cells, pattern);
    text(x, y0 + 2 * lh, uses > 1 ? kShared : kText,
         pattern == 0 ? "-" : "p" + std::to_string(pattern) + (uses > 1 ? " x" + std::to_string(uses) : ""));
  }
  text(x_row, y0, kHeader, "oct " + std::to_string(v.octave));
  text(x_row, y0 + lh, kHeader, "row");
  text(x_row, y0 + 2 * lh, kText, "pos " + std::to_string(position));
  text(x_level, y0 + lh, kHeader, "level");
  text(x_sync, y0, kHeader, "sync");
  for (int i = 0; i < show::kSyncUnits; ++i) {
    const float x = x_sync + float(i * kSyncChars) * cw;
    text(x, y0 + lh, kHeader, tracks::kSyncNames[std::size_t(i)].substr(0, kSyncChars - 1));
    text(x, y0 + 2 * lh, kText, fixed((*v.now)[std::size_t(show::kSyncSlot + i)]));
  }

  const auto cells = song_shown_cells(*v.cells);
  const float rows_top = y0 + kHeaderLines * lh + 4;
  const int rows = std::max(1, int((top + height - rows_top) / lh));
  const int first_row = v.row - rows / 2;
  for (int i = 0; i < rows; ++i) {
    const int row = first_row + i;
    if (row < 0 || row >= show::kRows) continue;
    const float y = rows_top + float(i) * lh;
    const bool boundary = row % show::kRowsPerPattern == 0;
    const ImU32 band = row == v.row ? kCursorRow : boundary ? kPattern : row % (show::kRowsPerPattern / 4) == 0 ? kBeat : 0;
    if (band) draw->AddRectFilled({0, y}, {display.x, y + lh}, band);
    text(x_row, y, row % 4 == 0 ? kText : kDim,
         boundary ? std::to_string(row / show::kRowsPerPattern) + ":" : std::to_string(row));
    const float level = std::clamp(v.levels[std::size_t(row)], 0.0f, 1.0f);
    draw->AddRectFilled({x_level, y + 3}, {x_level + level * (kLevelChars - 1) * cw, y + lh - 3}, kLevel);
    float sync[show::kSyncUnits];
    studio_song_sync_record(*v.song, tracks::row_play_position(float(row)), sync);
    for (int s = 0; s < show::kSyncUnits; ++s) text(x_sync + float(s * kSyncChars) * cw, y, kDim, fixed(sync[s]));

    for (int c = first_column_shown; c <= last_shown; ++c) {
      const float x = column_x(c);
      const bool cursor = row == v.row && c == v.column;
      if (cursor || selected(v.selection, c, row))
        draw->AddRectFilled({x - 2, y}, {x + track_w - cw, y + lh}, cursor ? kCursorCell : kSelected);
      const shown_cell& cell = cells[std::size_t(row)][std::size_t(c)];
      if (cursor && v.entry) {
        text(x + cw, y, kEntry, (v.entry_order ? "p" : "") + *v.entry + "_");
        continue;
      }
      text(x + cw, y, cell.shared ? kShared : kText, cell_text(cell));
      if (boundary)  // the pattern the order places here
        text(x + float(kTrackChars - 3) * cw, y, kDim, std::to_string(song_place_of(*v.cells, c, row).pattern));
    }
  }
  ImGui::End();
  ImGui::PopStyleVar();
}
