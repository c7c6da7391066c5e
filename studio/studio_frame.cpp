// One frame of the studio's window, and opening and closing the window around it.
#define GL_GLEXT_PROTOTYPES 1
#include "studio/studio_frame.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>

#include "driver/window_picture.h"
#include "studio/song_grid.h"
#include "studio/song_panel.h"
#include "studio/studio_audio.h"
#include "studio/studio_picture.h"
#include "studio/studio_window.h"
#include "visuals/passes.h"

namespace {

constexpr int kWindowScale = 2;                 // the picture's area starts at twice its size
// The window is at least 1100 wide and twice the picture's width otherwise; its height is twice
// the picture's height plus 320 for the grid.
constexpr int kGridHeight = 320, kMinWindowWidth = 1100;
constexpr int kPanelWidth = 380;                // the instrument panel beside the picture
constexpr float kPictureShareWithGrid = 0.45f;  // of the window's height, above the grid

}  // namespace

void studio_frame_rate::count(std::uint64_t now_ms) {
  ++frames;
  if (now_ms - since < 1000) return;
  // Measured over at least one second: 90 frames in 1500 ms give 90 * 1000 / 1500 = 60 fps.
  fps = float(frames * 1000.0 / double(now_ms - since));
  since = now_ms;
  frames = 0;
}

// The window, the picture and the sound open in that order, and the result names the first step
// that failed. With a picture width of 640 the window is 1280 wide; with 400 it is the minimum,
// 1100.
studio_open_result studio_frame_open(studio_session& s, std::string& error) {
  const int window_width = std::max(kMinWindowWidth, kWindowScale * s.options.width);
  if (!studio_window_open(window_width, kWindowScale * s.options.height + kGridHeight, error))
    return studio_open_result::no_window;
  if (!picture_setup(s.options.width, s.options.height, s.shader_text, s.shader_file.path, error))
    return studio_open_result::shader_fails;
  if (!studio_audio_open(s.song.songs, error)) return studio_open_result::no_sound;
  return studio_open_result::opened;
}

void studio_frame_close(bool with_picture) {
  // Sound is closed first, even when the window is already lost.
  studio_audio_close();
  if (studio_window_lost()) return;  // the process ends; SDL would only meet X errors
  if (with_picture) passes_release();
  studio_window_close();
  SDL_Quit();
}

bool studio_frame_draw(studio_session& s, studio_frame_rate& rate, grid_asks& asked, std::string& error) {
  session_sync(s);
  // The position is read once and used for the sync values, the uniform block, the first row and
  // play_presented, so the picture, the grid and the presented mark all agree on it.
  const std::uint32_t position = play_position(s.play);
  float sync[show::kSyncUnits];
  studio_song_sync_record(s.song, position, sync);
  const uniform_block block = uniform_block_with_sync(s.picture_tracks, tracks::row_position(position), sync);
  int width = 0, height = 0;
  studio_window_size(width, height);
  const float status = status_height();
  // With the grid shown and a window 1000 high, the picture gets 450 and the grid 550 less the
  // status bar.
  const int picture_area = s.show_grid ? int(float(height) * kPictureShareWithGrid) : height;
  const bool panel = s.show_grid && s.show_song;  // the instrument panel beside the picture
  // Capped at a third of the window: a window 900 wide gives a panel 300 wide.
  const float panel_width = std::min(float(kPanelWidth), float(width) / 3);
  const int picture_width = panel ? width - int(panel_width) : width;
  const int scale = preview_choose(s.preview, session_moving(s));
  // A negative time means no picture was measured this frame; only measured draws feed the
  // preview's choice of scale.
  if (const double ms = picture_draw(block, scale, height, picture_width, picture_area); ms >= 0) {
    preview_measured(s.preview, scale, ms);
    ++s.pictures;
  }
  studio_window_frame_begin();
  if (panel) {
    song_grid_view view;
    view.document = &s.song_doc;
    view.cells = &s.song_edits->state();
    view.now = &block;
    view.levels = s.song.levels;
    view.song = &s.song;
    view.row = play_whole_row(s.play);
    view.column = s.song_column;
    view.octave = s.octave;
    view.selection = s.selection ? &*s.selection : nullptr;
    const bool order = s.entry && s.entry->kind == entry_kind::order;
    // While a pattern number is being typed for the order, the grid shows that text; otherwise it
    // shows the cell's entry, if any.
    view.entry = order ? &s.entry->text : session_cell_entry(s);
    view.entry_order = order;
    view.muted = s.muted;
    view.soloed = s.soloed;
    view.first_column_shown = &s.song_first_column;
    song_grid_draw(view, float(picture_area), float(height - picture_area) - status);
    // The cursor's song column is passed as the instrument number. The panel fills the band from
    // the top down to the picture's height, and its action is applied at once, within this frame.
    if (const auto asked = song_panel_draw(s.song_doc, s.song_edits->state(), s.song_column, 0, float(picture_area), panel_width))
      session_apply(s, *asked);
  } else if (s.show_grid) {
    grid_view view;
    view.keys = &s.editor.state();
    view.values = &s.grid_tracks;
    view.now = &block;
    view.levels = s.song.levels;
    view.song = &s.song;
    view.row = play_whole_row(s.play);
    view.columns = &s.document.columns();
    view.column = s.column;
    view.first_column_shown = &s.grid_first_column;
    view.selection = s.selection ? &*s.selection : nullptr;
    view.entry = session_cell_entry(s);
    // Built afresh each frame; view.shown points at this local array, which lives until grid_draw
    // returns.
    std::array<bool, show::kKeyframeTracks> shown{};
    for (int c = 0; c < show::kKeyframeTracks; ++c) shown[std::size_t(c)] = session_column_shown(s, c);
    view.shown = &shown;
    view.compact = s.compact;
    // Clicks and drags in the grid are handed back through `asked` rather than applied here.
    grid_draw(view, float(picture_area), float(height - picture_area) - status, asked);
  }
  status_draw(session_status(s, rate.fps), !session_error(s).empty());
  window_picture_opaque();
  if (!studio_window_frame_end(error)) return false;
  // Until the play has shown a frame, first_row follows the position drawn.
  if (!s.play.has_shown) s.first_row = tracks::row_position(position);
  play_presented(s.play, position);
  glBindFramebuffer(GL_FRAMEBUFFER, passes_framebuffer());
  // Only frames that reach the window's frame end are counted; a failed frame end returns earlier.
  rate.count(SDL_GetTicks64());
  return true;
}
