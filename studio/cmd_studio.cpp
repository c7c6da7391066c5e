// introtool studio: the choreography's editor. Reads the files, starts rendering the song,
// opens the window and the sound, and runs the loop: every key pressed takes effect before the next
// frame is drawn, and a quit ends the studio before it.
#include <SDL.h>

#include "studio/studio_audio.h"
#include "studio/studio_frame.h"
#include "studio/studio_input.h"
#include "studio/studio_session.h"
#include "studio/studio_unsaved.h"
#include "studio/studio_window.h"
#include "cli/cli_report.h"
#include "driver/x11_errors.h"

namespace {

constexpr Uint32 kFileCheckMs = 250;  // how often the files are looked at (and a render's progress)

// The line of a failure that ends the studio, with where the unsaved edits went.
std::string with_unsaved(studio_session& s, const std::string& error) {
  session_sync(s);
  return error + studio_unsaved_write();
}

int run(studio_session& s) {
  std::string error, title;
  studio_frame_rate rate;
  rate.since = SDL_GetTicks64();
  Uint64 next_check = 0;
  bool redraw = true;
  // ImGui takes one change of a mouse button per frame: after a button's press or release,
  // frames follow until it has been seen.
  int settling = 0;
  constexpr int kSettlingFrames = 3;
  for (;;) {
    // Waits for input while nothing moves; every pending event is taken before the next draw.
    SDL_Event event;
    const Uint64 now = SDL_GetTicks64();
    const int wait = s.play.playing || redraw || settling > 0 ? 0 : int(next_check > now ? next_check - now : 0);
    for (bool got = SDL_WaitEventTimeout(&event, wait); got; got = SDL_PollEvent(&event)) {
      studio_window_event(event);
      redraw = true;
      if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) settling = kSettlingFrames;
      window_request request = window_request::redraw;
      if (event.type == SDL_QUIT) request = session_apply(s, {studio_action::close});
      if (event.type == SDL_KEYDOWN) {
        s.keys_held |= event.key.repeat != 0;  // the picture keeps up with a key held down
        request = session_press(s, studio_input_press(event.key.keysym));
      }
      if (event.type == SDL_KEYUP) s.keys_held = false;  // then one picture at --size
      studio_input_carry_out(s, request);
      if (s.quit) return 0;
    }
    if (SDL_GetTicks64() >= next_check) {
      const window_request request = session_check_files(s);
      studio_input_carry_out(s, request);
      redraw |= request != window_request::none;
      redraw |= s.song.songs.progress().rendering;  // the status line shows how far
      next_check = SDL_GetTicks64() + kFileCheckMs;
    }
    redraw |= play_stop_at_end(s.play);
    redraw |= studio_song_follow(s.song, play_whole_row(s.play));
    if (settling > 0) {
      --settling;
      redraw = true;
    }
    if (s.play.playing || redraw) {
      redraw = false;
      grid_asks asked;
      if (!studio_frame_draw(s, rate, asked, error)) return cli_failure(with_unsaved(s, error));
      for (int i = 0; i < asked.count; ++i) {
        studio_input_carry_out(s, session_apply(s, asked.actions[std::size_t(i)]));
        redraw = true;
      }
    }
    if (std::string now_title = session_title(s); now_title != title) {
      title = std::move(now_title);
      SDL_SetWindowTitle(studio_window(), title.c_str());
    }
  }
}

// Ends with `code`, releasing what was opened (the passes only where they were set up).
int close_all(int code, bool with_picture = true) {
  studio_frame_close(with_picture);
  return code;
}

}  // namespace

int studio_run(const studio_options& options) {
  studio_session s(options);
  std::string error;
  if (!session_read_files(s, error)) return cli_input_error(error);
  studio_unsaved_install();
  x11_errors_final_step(studio_unsaved_write);  // a lost X connection keeps them too

  switch (studio_frame_open(s, error)) {
    case studio_open_result::opened: break;
    case studio_open_result::no_window: return close_all(cli_failure(error), false);
    case studio_open_result::shader_fails: return close_all(cli_input_error(error));
    case studio_open_result::no_sound: return close_all(cli_failure(error));
  }
  s.play = studio_play_from(options, kStudioAudioDevice);
  return close_all(run(s));
}
