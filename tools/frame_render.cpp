// Offline frames: an offscreen SDL/GL context around the show's passes, the uniform block from
// the keyframe tracks and the sync buffer, and the frame loop's two draws.
#include "tools/frame_render.h"

#include <SDL.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "driver/gl_context.h"
#include "synth/render.h"
#include "tracks/syncbuf.h"
#include "visuals/passes.h"
#include "visuals/passes_source.h"
#include "visuals/shader.h"

namespace {

// The window, context and frame size shared by open, close and frame_render. The width and height
// are stored only once the passes are set up, and frame_render sizes its read-back from them.
struct {
  SDL_Window* window;
  SDL_GLContext context;
  int width;
  int height;
} offscreen;

}  // namespace

frame_render_open_result frame_render_open(int width, int height, const std::string* shader_text, std::string& error) {
  // Without a display: SDL's offscreen driver, unless the caller chose a video driver.
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return frame_render_open_result::failed;
  }
  // The context request comes before the window is created, and the window is made with
  // SDL_WINDOW_OPENGL and hidden.
  gl_context_request();
  offscreen.window = SDL_CreateWindow("introtool", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!offscreen.window) error = std::string("cannot create an offscreen window: ") + SDL_GetError();
  // A context is tried only when the window exists, so a window failure keeps its own message in
  // `error` and reaches the null check below.
  offscreen.context = offscreen.window ? gl_context_create(offscreen.window, error) : nullptr;
  if (!offscreen.context) {
    // frame_render_close checks the context and the window for null, so it can undo a
    // half-finished open.
    frame_render_close();
    return frame_render_open_result::failed;
  }
  if (!passes_setup_source(width, height, nullptr, error)) {
    frame_render_close();
    return frame_render_open_result::failed;
  }
  offscreen.width = width;
  offscreen.height = height;
  // A null `shader_text` takes the built-in source. Either way the source is built for the same
  // width and height as the passes.
  const std::string source =
      shader_text ? shader_source_from(*shader_text, width, height) : shader_source_for(width, height);
  if (!passes_replace_program(source.c_str(), error)) {
    frame_render_close();
    // This result is kept apart from `failed` so that the caller can tell a shader build error
    // from a setup failure.
    return frame_render_open_result::shader_fails;
  }
  return frame_render_open_result::opened;
}

void frame_render_close() {
  // The passes are released only while their context still exists, before that context is deleted.
  if (offscreen.context) {
    passes_release();
    SDL_GL_DeleteContext(offscreen.context);
  }
  if (offscreen.window) SDL_DestroyWindow(offscreen.window);
  offscreen.context = nullptr;
  offscreen.window = nullptr;
  SDL_Quit();
}

frame_render_time frame_render_time_at_position(std::uint32_t position) {
  return {position, tracks::row_position(position)};
}

frame_render_time frame_render_time_at_row(float row) {
  return {tracks::row_play_position(row), row};
}

void frame_render_song_until(frame_render_cursor& cursor, std::uint32_t position) {
  // A cursor with -1 rows begins the song, so a fresh cursor restarts the single synthesizer.
  if (cursor.rows_rendered < 0) {
    vx::begin_show_song(cursor.song);
    cursor.rows_rendered = 0;
  }
  const int rows = syncbuf_rows_needed(position);
  // Only the missing rows are rendered, so asking for an earlier position does nothing. For
  // example, with 10 rows done and 14 needed, render_rows(4) is called and its returned count is
  // added.
  if (rows > cursor.rows_rendered) cursor.rows_rendered += vx::render_rows(rows - cursor.rows_rendered);
}

uniform_block frame_render_block_at(frame_render_cursor& cursor, frame_render_time time) {
  return uniform_block_at(cursor.tracks, time.position, time.row);
}

void frame_render(const float* block, frame_pass pass, std::uint8_t* rgba) {
  passes_draw_frame(block, pass);
  // GL rows run bottom-up; the image's rows run top-down.
  const std::size_t row_bytes = std::size_t(offscreen.width) * 4;
  std::vector<std::uint8_t> bottom_up(row_bytes * std::size_t(offscreen.height));
  passes_read_pixels(bottom_up.data());
  // Output row y comes from GL row height-1-y. With height 1080, output row 0 is GL row 1079.
  for (int y = 0; y < offscreen.height; ++y)
    std::memcpy(rgba + std::size_t(y) * row_bytes, bottom_up.data() + std::size_t(offscreen.height - 1 - y) * row_bytes,
                row_bytes);
}
