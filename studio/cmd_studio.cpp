// introtool studio: the choreography's editor. Reads the files, renders the song, opens the
// window and the sound, and runs the loop: every key pressed takes effect before the next
// frame is drawn, and a quit ends the studio before it.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>

#include "driver/window_picture.h"
#include "studio/studio_audio.h"
#include "studio/studio_grid.h"
#include "studio/studio_picture.h"
#include "studio/studio_session.h"
#include "studio/studio_unsaved.h"
#include "studio/studio_window.h"
#include "synth/render.h"
#include "tools/cli_report.h"
#include "tools/commands.h"
#include "visuals/passes.h"

namespace {

constexpr Uint32 kFileCheckMs = 250;          // how often the files are looked at
constexpr int kWindowScale = 2;                // the picture's area starts at twice its size
constexpr int kGridHeight = 320, kMinWindowWidth = 1100;
constexpr float kPictureShareWithGrid = 0.45f;  // of the window's height, above the grid

// Frames per second over the last second of drawing.
struct frame_rate {
  std::uint64_t since = 0;
  int frames = 0;
  float fps = 0;
  void count(std::uint64_t now_ms) {
    ++frames;
    if (now_ms - since < 1000) return;
    fps = float(frames * 1000.0 / double(now_ms - since));
    since = now_ms;
    frames = 0;
  }
};

bool draw(studio_session& s, frame_rate& rate, std::string& error) {
  session_sync(s);
  const std::uint32_t position = play_position(s.play);
  const uniform_block block = uniform_block_at(s.picture_tracks, position);
  int width = 0, height = 0;
  studio_window_size(width, height);
  const float status = status_height();
  const int picture_area = s.show_grid ? int(float(height) * kPictureShareWithGrid) : height;
  picture_draw(block, picture_width(s), picture_height(s), width, height, picture_area);
  studio_window_frame_begin();
  if (s.show_grid) {
    grid_view view;
    view.keys = &s.editor.state();
    view.values = &s.grid_tracks;
    view.now = &block;
    view.levels = s.levels;
    view.row = play_whole_row(s.play);
    view.track = s.track;
    view.selection = s.selection ? &*s.selection : nullptr;
    view.entry = s.entry ? &*s.entry : nullptr;
    grid_draw(view, float(picture_area), float(height - picture_area) - status);
  }
  status_draw(session_status(s, rate.fps), !session_error(s).empty());
  window_picture_opaque();
  if (!studio_window_frame_end(error)) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, passes_framebuffer());
  rate.count(SDL_GetTicks64());
  return true;
}

int run(studio_session& s) {
  std::string error, title;
  frame_rate rate;
  rate.since = SDL_GetTicks64();
  Uint64 next_check = 0;
  bool redraw = true;
  for (;;) {
    // Waits for input while nothing moves; every pending event is taken before the next draw.
    SDL_Event event;
    const Uint64 now = SDL_GetTicks64();
    const int wait = s.play.playing || redraw ? 0 : int(next_check > now ? next_check - now : 0);
    for (bool got = SDL_WaitEventTimeout(&event, wait); got; got = SDL_PollEvent(&event)) {
      studio_window_event(event);
      redraw = true;
      if (event.type == SDL_QUIT) session_close(s);
      if (event.type == SDL_KEYDOWN && !session_key(s, event.key.keysym, error)) return cli_input_error(error);
      if (s.quit) return 0;
    }
    if (SDL_GetTicks64() >= next_check) {
      const std::string before = s.message + session_error(s);
      session_check_files(s);
      redraw |= s.message + session_error(s) != before;
      next_check = SDL_GetTicks64() + kFileCheckMs;
    }
    redraw |= play_stop_at_end(s.play);
    if (s.play.playing || redraw) {
      redraw = false;
      if (!draw(s, rate, error)) return cli_failure(error);
    }
    if (std::string now_title = session_title(s); now_title != title) {
      title = std::move(now_title);
      SDL_SetWindowTitle(studio_window(), title.c_str());
    }
  }
}

// Ends with `code`, releasing what was opened (the passes only where they were set up, in
// the window's context).
int close_all(int code, bool with_picture = true) {
  studio_audio_close();
  if (with_picture) passes_release();
  studio_window_close();
  SDL_Quit();
  return code;
}

}  // namespace

int cmd_studio(int argc, char** argv) {
  studio_options options;
  if (const std::optional<int> code = studio_options_read(argc, argv, options)) return *code;
  studio_session s(options);
  std::string error;
  if (!session_read_files(s, error)) return cli_input_error(error);
  studio_unsaved_install();

  vx_render_song();
  s.levels = studio_audio_row_peaks();

  const int window_width = std::max(kMinWindowWidth, kWindowScale * options.width);
  if (!studio_window_open(window_width, kWindowScale * options.height + kGridHeight, error))
    return close_all(cli_failure(error), false);
  if (!picture_setup(picture_width(s), picture_height(s), s.shader_text, s.shader_file.path, error))
    return close_all(cli_input_error(error));
  if (!studio_audio_open(error)) return close_all(cli_failure(error));
  s.play = studio_play_from(options);
  return close_all(run(s));
}
