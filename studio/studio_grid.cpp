// The track grid and the status line on ImGui's draw lists.
#include "studio/studio_grid.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "studio/grid_paint.h"
#include "tracks/keys_text.h"
#include "tracks/slot_names.h"

namespace {

// Widths in characters of the font's cell.
constexpr int kRowChars = 5, kBookmarkChars = 9, kTrackChars = 10;
// The compact grid: the bookmark's mark alone, no sync columns, a track's curve mark alone.
constexpr int kCompactBookmarkChars = 2, kCompactTrackChars = 3, kCursorHeadChars = 13;

// Drawn for a row's bookmark: its '#' with the bookmark's text beside it, cut to the column's
// width.
constexpr ImU32 kBookmark = IM_COL32(255, 200, 90, 255);
// Curve marks: step, linear, smooth, ramp.
constexpr const char* kCurveMarks[] = {"=", "/", "~", "^"};
// Parallel to kCurveMarks: a key's `curve` indexes both arrays, so it has to stay within the four
// entries each of them holds.
constexpr ImU32 kCurveColours[] = {IM_COL32(200, 200, 200, 255), IM_COL32(120, 220, 255, 255),
                                   IM_COL32(160, 255, 140, 255), IM_COL32(255, 160, 220, 255)};


// A track's name split at '#': its group ("cam") and its own part ("x"); no '#': no group.
std::string_view group_of(std::string_view name) {
  // Only the first '#' splits: "a#b#c" has the group "a" and the own part "b#c". An empty view
  // means no group, which every caller here tests with empty().
  const std::size_t hash = name.find('#');
  return hash == std::string_view::npos ? std::string_view() : name.substr(0, hash);
}
std::string_view own_name(std::string_view name) {
  const std::size_t hash = name.find('#');
  return hash == std::string_view::npos ? name : name.substr(hash + 1);
}

}  // namespace

// The extra 6 pixels are the vertical padding that status_draw pushes, 3 above and 3 below the
// text.
float status_height() { return ImGui::GetTextLineHeightWithSpacing() + 6; }

float status_draw(const std::string& line, bool error) {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  const float height = status_height();
  // Anchored so that the window's bottom meets the display's bottom across its whole width; the
  // grid's band is expected to end above it.
  ImGui::SetNextWindowPos({0, size.y - height});
  ImGui::SetNextWindowSize({size.x, height});
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {6, 3});
  ImGui::Begin("##status", nullptr, kGridPlain);
  ImGui::PushStyleColor(ImGuiCol_Text, error ? kGridError : kGridText);
  ImGui::TextUnformatted(line.c_str());
  ImGui::PopStyleColor();
  ImGui::End();
  ImGui::PopStyleVar();
  return height;
}

// Everything is laid out in pixels from the font cell (cw wide, lh high) that grid_paint_begin
// reports. Columns come first, then headers, then the rows around the cursor. The mouse is read
// last, against the same geometry, so a click lands on what was drawn this frame.
void grid_draw(const grid_view& v, float top, float height, grid_asks& asked) {
  const grid_paint p = grid_paint_begin("##grid", top, height);
  const float cw = p.cw, lh = p.lh;

  // The fixed columns' left edges, then the tracks'.
  const int sync_units = v.compact ? 0 : show::kSyncUnits;
  const float x_row = 4, x_mark = x_row + kRowChars * cw,
              x_level = x_mark + float(v.compact ? kCompactBookmarkChars : kBookmarkChars) * cw,
              x_sync = x_level + kGridLevelChars * cw, x_tracks = x_sync + float(sync_units * kGridSyncChars) * cw;
  const int track_chars = v.compact ? kCompactTrackChars : kTrackChars;
  const float track_w = float(track_chars) * cw;
  // The columns not folded away, and where the cursor's is among them.
  std::array<int, show::kKeyframeTracks> shown_columns{};
  int shown_count = 0, cursor_at = 0;
  // A null `shown` leaves every column shown. cursor_at is the cursor column's position among the
  // shown ones, which is what the sideways scrolling works in.
  for (int c = 0; c < show::kKeyframeTracks; ++c) {
    if (v.shown && !(*v.shown)[std::size_t(c)]) continue;
    if (c == v.column) cursor_at = shown_count;
    shown_columns[std::size_t(shown_count++)] = c;
  }
  // Track columns that fit beside the fixed ones, never fewer than one: with a width of 800,
  // x_tracks 200 and track_w 70 that is 600/70, so 8.
  const int fit = std::max(1, int((p.width - x_tracks) / track_w));
  int& first_shown = *v.first_column_shown;
  // Scrolls only as far as keeps the cursor visible. With fit 8, cursor_at 10 and first_shown 0,
  // the clamp range is [3, 10], so first_shown becomes 3.
  first_shown = std::clamp(first_shown, std::max(0, cursor_at - fit + 1), cursor_at);
  // Then no blank columns are left on the right: with 12 shown, first_shown can be at most 4. With
  // none shown, last_shown is -1 and no column is drawn.
  first_shown = std::min(first_shown, std::max(0, shown_count - fit));
  const int last_shown = std::min(shown_count, first_shown + fit) - 1;
  const auto column_x = [&](int i) { return x_tracks + float(i - first_shown) * track_w; };
  const auto track_in = [&](int c) { return (*v.columns)[std::size_t(c)]; };
  const auto name_in = [&](int c) { return tracks::kTrackNames[std::size_t(track_in(c))]; };

  // Headers: the group, the track's own name, its value at the play position (compact: the
  // cursor's track and value on the left instead).
  const float y0 = top + 2;
  for (int i = first_shown; i <= last_shown; ++i) {
    const int c = shown_columns[std::size_t(i)];
    const std::string_view name = name_in(c);
    const std::string_view group = group_of(name);
    // A group counts as folded when the column just after this one belongs to the same group and
    // is hidden, so the head gets a "+".
    const bool folded = !group.empty() && c + 1 < show::kKeyframeTracks && v.shown && !(*v.shown)[std::size_t(c + 1)] &&
                        group_of(name_in(c + 1)) == group;
    const float x = column_x(i) + (v.compact ? 0.5f : 1.5f) * cw;
    // The group's name is written once, over the first visible column of each run of the same
    // group.
    if (!group.empty() && (i == first_shown || group_of(name_in(shown_columns[std::size_t(i - 1)])) != group))
      p.text(x, y0, kGridHeader, std::string(v.compact ? group.substr(0, 1) : group) + (folded ? "+" : ""));
    // One character is kept short of the column's width so that neighbouring names stay apart.
    p.text(x, y0 + lh, c == v.column ? kGridEntry : kGridHeader, own_name(name).substr(0, std::size_t(track_chars - 1)));
    if (!v.compact) p.text(x, y0 + 2 * lh, kGridText, grid_paint_fixed((*v.now)[std::size_t(tracks::slot_of_track(track_in(c)))]));
  }
  // The compact grid has no value row in its headers, so the cursor's track and its play-position
  // value go at the left instead, cut to kCursorHeadChars.
  if (v.compact) {
    const std::string cursor = std::string(name_in(v.column)) + " " +
                               grid_paint_fixed((*v.now)[std::size_t(tracks::slot_of_track(track_in(v.column)))]);
    p.text(x_row, y0, kGridEntry, std::string_view(cursor).substr(0, kCursorHeadChars));
  }
  p.text(x_row, y0 + lh, kGridHeader, "row");
  p.text(x_mark, y0 + lh, kGridHeader, v.compact ? "#" : "mark");
  p.text(x_level, y0 + lh, kGridHeader, "level");
  if (sync_units > 0) grid_paint_sync_heads(p, x_sync, y0, *v.now);

  // Rows around the cursor's, which sits in the middle.
  const float rows_top = y0 + kGridHeaderLines * lh + 4;
  // The cursor row sits at index rows/2. With 21 rows and cursor row 5, first_row is -5, and rows
  // -5 to -1 are skipped, leaving the top blank.
  const int rows = std::max(1, int((top + height - rows_top) / lh));
  const int first_row = v.row - rows / 2;
  // Filled for each drawn row by eval_tracks_at and read only for the cells that hold no key.
  float values[tracks::kTrackSlots];
  for (int i = 0; i < rows; ++i) {
    const int row = first_row + i;
    if (row < 0 || row >= show::kRows) continue;
    const float y = rows_top + float(i) * lh;
    grid_paint_band(p, row, v.row, y);
    // Every fourth row number is drawn bright so that beats stand out.
    p.text(x_row, y, row % 4 == 0 ? kGridText : kGridDim, std::to_string(row));
    if (const bookmark* mark = bookmark_at(*v.keys, row))
      p.text(x_mark, y, kBookmark, "#" + mark->text.substr(0, std::size_t(v.compact ? 0 : kBookmarkChars - 2)));
    grid_paint_level(p, x_level, y, v.levels[std::size_t(row)]);
    if (sync_units > 0) grid_paint_sync_row(p, *v.song, x_sync, row, y);

    tracks::eval_tracks_at(*v.values, float(row), values);
    for (int i_col = first_shown; i_col <= last_shown; ++i_col) {
      const int c = shown_columns[std::size_t(i_col)];
      const int t = track_in(c);
      const float x = column_x(i_col);
      const bool cursor = row == v.row && c == v.column;
      // The cursor's fill wins over the selection's. The compact width stops 2 pixels short rather
      // than a whole character.
      if (cursor || grid_paint_selected(v.selection, c, row))
        p.draw->AddRectFilled({x - 2, y}, {x + track_w - (v.compact ? 2 : cw), y + lh}, cursor ? kGridCursorCell : kGridSelected);
      // A key: its curve's mark, then its value; between keys, the value there, dimmed (compact:
      // the mark alone).
      const float value_x = x + 1.5f * cw;
      // While a value is being typed, it replaces the cell's contents, with "_" as its caret.
      if (cursor && v.entry) {
        p.text(v.compact ? x : value_x, y, kGridEntry, *v.entry + "_");
      } else if (const row_key* key = key_at(*v.keys, t, row)) {
        p.text(x, y, kCurveColours[key->curve], kCurveMarks[key->curve]);
        // Three characters of the column go to the curve mark and the gap, so the value text is
        // cut to kTrackChars - 3.
        if (!v.compact) p.text(value_x, y, kGridText, tracks::key_value_text(key->value).substr(0, kTrackChars - 3));
      } else if (!v.compact) {
        p.text(value_x, y, cursor ? kGridText : kGridDim, grid_paint_fixed(values[tracks::slot_of_track(t)]));
      }
    }
  }

  // The mouse: where it is, in rows and columns, and what it asks for.
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 mouse = io.MousePos;
  // The mouse is handled only inside the grid's band, so clicks on the picture or the status line
  // ask for nothing.
  if (mouse.y >= top && mouse.y < top + height && mouse.x >= 0 && mouse.x < p.width) {
    // Clamped into 0 to kRows-1, so a click past the last row still names a real row. Over the
    // headers on_rows is false, so that row is not used there.
    const int row = std::clamp(first_row + int(std::floor((mouse.y - rows_top) / lh)), 0, show::kRows - 1);
    const int at = first_shown + int(std::floor((mouse.x - x_tracks) / track_w));
    const bool on_track = mouse.x >= x_tracks && at <= last_shown;
    // Off the track columns, the cursor's own column stands in.
    const int column = on_track ? shown_columns[std::size_t(at)] : v.column;
    const bool on_rows = mouse.y >= rows_top;
    // A notch of the wheel away from the author is a row (with Shift a track) up.
    const auto notches = [](float wheel) { return wheel > 0 ? -std::max(1, int(wheel)) : std::max(1, int(-wheel)); };
    // Vertical scrolling takes precedence; the horizontal wheel is read only when the vertical one
    // did not move.
    if (io.MouseWheel != 0)
      asked.add({io.KeyShift ? studio_action::move_columns : studio_action::move_rows, notches(io.MouseWheel)});
    else if (io.MouseWheelH != 0)
      asked.add({studio_action::move_columns, notches(io.MouseWheelH)});
    // At most one of the three click actions is asked for. A double click also counts as a click,
    // so it asks for move_to_cell and then entry_open; both fit within grid_asks' two slots.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
      if (!on_rows && on_track)
        asked.add({studio_action::fold_group, 0, column});
      else if (on_rows && on_track)
        asked.add({studio_action::move_to_cell, row, column});
      else if (on_rows && mouse.x >= x_level && mouse.x < x_sync)
        asked.add({studio_action::move_to_row, row});
      if (on_rows && on_track && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        asked.add({studio_action::entry_open, int(entry_kind::value)});
    } else if (on_rows && on_track && ImGui::IsMouseDragging(ImGuiMouseButton_Left) && (row != v.row || column != v.column)) {
      asked.add({studio_action::select_to_cell, row, column});
    }
  }
  // Pairs with grid_paint_begin above; every path through this function reaches it.
  grid_paint_end();
}
