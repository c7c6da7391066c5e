// The track grid and the status line on ImGui's draw lists.
#include "studio/studio_grid.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "tracks/keys_text.h"
#include "tracks/slot_names.h"

namespace {

// Widths in characters of the font's cell.
constexpr int kRowChars = 5, kBookmarkChars = 9, kLevelChars = 6, kSyncChars = 7, kTrackChars = 10;
constexpr int kHeaderLines = 3;

constexpr ImU32 kText = IM_COL32(230, 230, 230, 255), kDim = IM_COL32(120, 120, 130, 255),
                kHeader = IM_COL32(150, 190, 255, 255), kBackground = IM_COL32(18, 18, 22, 255),
                kBeat = IM_COL32(30, 30, 38, 255), kPattern = IM_COL32(45, 45, 60, 255),
                kCursorRow = IM_COL32(70, 55, 20, 255), kCursorCell = IM_COL32(110, 80, 15, 255),
                kSelected = IM_COL32(40, 70, 120, 255), kLevel = IM_COL32(80, 200, 120, 255),
                kBookmark = IM_COL32(255, 200, 90, 255), kEntry = IM_COL32(255, 240, 120, 255),
                kError = IM_COL32(255, 110, 100, 255);
// Curve marks: step, linear, smooth, ramp.
constexpr const char* kCurveMarks[] = {"=", "/", "~", "^"};
constexpr ImU32 kCurveColours[] = {IM_COL32(200, 200, 200, 255), IM_COL32(120, 220, 255, 255),
                                   IM_COL32(160, 255, 140, 255), IM_COL32(255, 160, 220, 255)};

constexpr ImGuiWindowFlags kPlain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                                    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;

std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A track's name split at '#': its group ("cam") and its own part ("x"); no '#': no group.
std::string_view group_of(std::string_view name) {
  const std::size_t hash = name.find('#');
  return hash == std::string_view::npos ? std::string_view() : name.substr(0, hash);
}
std::string_view own_name(std::string_view name) {
  const std::size_t hash = name.find('#');
  return hash == std::string_view::npos ? name : name.substr(hash + 1);
}

bool selected(const cell_block* block, int column, int row) {
  return block && column >= block->first_column && column <= block->last_column && row >= block->first_row &&
         row <= block->last_row;
}

}  // namespace

float status_height() { return ImGui::GetTextLineHeightWithSpacing() + 6; }

float status_draw(const std::string& line, bool error) {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  const float height = status_height();
  ImGui::SetNextWindowPos({0, size.y - height});
  ImGui::SetNextWindowSize({size.x, height});
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {6, 3});
  ImGui::Begin("##status", nullptr, kPlain);
  ImGui::PushStyleColor(ImGuiCol_Text, error ? kError : kText);
  ImGui::TextUnformatted(line.c_str());
  ImGui::PopStyleColor();
  ImGui::End();
  ImGui::PopStyleVar();
  return height;
}

void grid_draw(const grid_view& v, float top, float height) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({0, top});
  ImGui::SetNextWindowSize({display.x, height});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::Begin("##grid", nullptr, kPlain);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float cw = ImGui::CalcTextSize("0").x, lh = ImGui::GetTextLineHeight() + 2;
  draw->AddRectFilled({0, top}, {display.x, top + height}, kBackground);
  const auto text = [&](float x, float y, ImU32 colour, std::string_view s) {
    draw->AddText({x, y}, colour, s.data(), s.data() + s.size());
  };

  // The fixed columns' left edges, then the tracks'.
  const float x_row = 4, x_mark = x_row + kRowChars * cw, x_level = x_mark + kBookmarkChars * cw,
              x_sync = x_level + kLevelChars * cw, x_tracks = x_sync + show::kSyncUnits * kSyncChars * cw;
  const float track_w = kTrackChars * cw;
  const int shown = std::max(1, int((display.x - x_tracks) / track_w));
  int& first_column_shown = *v.first_column_shown;
  first_column_shown = std::clamp(first_column_shown, std::max(0, v.column - shown + 1), v.column);
  const int last_shown = std::min(show::kKeyframeTracks, first_column_shown + shown) - 1;
  const auto column_x = [&](int c) { return x_tracks + float(c - first_column_shown) * track_w; };
  const auto track_in = [&](int c) { return (*v.columns)[std::size_t(c)]; };
  const auto name_in = [&](int c) { return tracks::kTrackNames[std::size_t(track_in(c))]; };

  // Headers: the group, the track's own name, its value at the play position.
  const float y0 = top + 2;
  for (int c = first_column_shown; c <= last_shown; ++c) {
    const std::string_view name = name_in(c);
    const std::string_view group = group_of(name);
    const float x = column_x(c) + 1.5f * cw;
    if (!group.empty() && (c == first_column_shown || group_of(name_in(c - 1)) != group)) text(x, y0, kHeader, group);
    text(x, y0 + lh, c == v.column ? kEntry : kHeader, own_name(name).substr(0, kTrackChars - 1));
    text(x, y0 + 2 * lh, kText, fixed((*v.now)[std::size_t(tracks::slot_of_track(track_in(c)))], 3));
  }
  text(x_row, y0 + lh, kHeader, "row");
  text(x_mark, y0 + lh, kHeader, "mark");
  text(x_level, y0 + lh, kHeader, "level");
  text(x_sync, y0, kHeader, "sync");
  for (int i = 0; i < show::kSyncUnits; ++i) {
    const float x = x_sync + float(i * kSyncChars) * cw;
    text(x, y0 + lh, kHeader, tracks::kSyncNames[std::size_t(i)].substr(0, kSyncChars - 1));
    text(x, y0 + 2 * lh, kText, fixed((*v.now)[std::size_t(show::kSyncSlot + i)], 3));
  }

  // Rows around the cursor's, which sits in the middle.
  const float rows_top = y0 + kHeaderLines * lh + 4;
  const int rows = std::max(1, int((top + height - rows_top) / lh));
  const int first_row = v.row - rows / 2;
  float values[kTrackSlots];
  for (int i = 0; i < rows; ++i) {
    const int row = first_row + i;
    if (row < 0 || row >= show::kRows) continue;
    const float y = rows_top + float(i) * lh;
    const ImU32 band = row == v.row                             ? kCursorRow
                       : row % show::kRowsPerPattern == 0       ? kPattern
                       : row % (show::kRowsPerPattern / 4) == 0 ? kBeat
                                                                : 0;
    if (band) draw->AddRectFilled({0, y}, {display.x, y + lh}, band);
    text(x_row, y, row % 4 == 0 ? kText : kDim, std::to_string(row));
    if (const bookmark* mark = bookmark_at(*v.keys, row))
      text(x_mark, y, kBookmark, "#" + mark->text.substr(0, kBookmarkChars - 2));
    const float level = std::clamp(v.levels[std::size_t(row)], 0.0f, 1.0f);
    draw->AddRectFilled({x_level, y + 3}, {x_level + level * (kLevelChars - 1) * cw, y + lh - 3}, kLevel);
    float sync[show::kSyncUnits];
    studio_song_sync_record(*v.song, row_play_position(float(row)), sync);
    for (int s = 0; s < show::kSyncUnits; ++s) text(x_sync + float(s * kSyncChars) * cw, y, kDim, fixed(sync[s], 3));

    eval_tracks_at(*v.values, float(row), values);
    for (int c = first_column_shown; c <= last_shown; ++c) {
      const int t = track_in(c);
      const float x = column_x(c);
      const bool cursor = row == v.row && c == v.column;
      if (cursor || selected(v.selection, c, row))
        draw->AddRectFilled({x - 2, y}, {x + track_w - cw, y + lh}, cursor ? kCursorCell : kSelected);
      // A key: its curve's mark, then its value; between keys, the value there, dimmed.
      const float value_x = x + 1.5f * cw;
      if (cursor && v.entry) {
        text(value_x, y, kEntry, *v.entry + "_");
      } else if (const row_key* key = key_at(*v.keys, t, row)) {
        text(x, y, kCurveColours[key->curve], kCurveMarks[key->curve]);
        text(value_x, y, kText, tracks::key_value_text(key->value).substr(0, kTrackChars - 3));
      } else {
        text(value_x, y, cursor ? kText : kDim, fixed(values[tracks::slot_of_track(t)], 3));
      }
    }
  }
  ImGui::End();
  ImGui::PopStyleVar();
}
