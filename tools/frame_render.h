// Frames of the show rendered offline, with the show's shader and draw steps: an offscreen GL
// context, the uniform block at a play position, the two passes, and the pixels read back.
// Shared by `introtool frame` and `introtool video`.
#pragma once

#include <cstdint>
#include <string>

#include "common/show_constants.h"
#include "synth/song.h"
#include "tracks/uniform_block.h"
#include "visuals/passes.h"

// How frame_render_open ended.
enum class frame_render_open_result { opened, failed, shader_fails };

// Opens an offscreen GL 4.3 compatibility context (SDL's offscreen video driver unless
// SDL_VIDEODRIVER names another), sets up the passes at width×height (framebuffer, credit
// texture) and builds the shader with its resolution constant at that size: `shader_text`, or
// the built-in one when null. On failure closes again and sets `error` to one line; a shader
// that does not build gives shader_fails, with the driver's info log in `error` (for
// shader_file_build_error, which names the file).
frame_render_open_result frame_render_open(int width, int height, const std::string* shader_text, std::string& error);
// Releases the passes, the context and SDL.
void frame_render_close();

// The play position (bytes) and row position of a frame, related as in the show's frame loop.
struct frame_render_time {
  std::uint32_t position;
  float row;
};
// From a play position, with the show's tracks::row_position.
frame_render_time frame_render_time_at_position(std::uint32_t position);
// From a row position, with tracks::row_play_position (a whole sample frame: the sync record under
// it, which counts 2048-byte records, is the same as at the exact byte).
frame_render_time frame_render_time_at_row(float row);

// Where an offline render stands, owned by the caller: the song (the built-in one unless the
// caller gives another), how many of its rows the synthesizer has rendered into the sound and
// sync buffers, and the track evaluation state (on the built-in keys unless the caller gives it
// other ones). There is one synthesizer, so one cursor at a time: a fresh cursor starts the
// song again.
struct frame_render_cursor {
  vx::song song = vx::builtin_song();
  int rows_rendered = -1;  // -1: the song is not begun
  tracks::track_cursor tracks;
};

// Renders the cursor's song into the sound buffer and the sync buffer far enough that the
// sync record under `position` is written, continuing from where `cursor` stands.
void frame_render_song_until(frame_render_cursor& cursor, std::uint32_t position);

// The uniform block that the show draws for `time`, at any time in any order (the sync record
// under the play position must be written by frame_render_song_until).
uniform_block frame_render_block_at(frame_render_cursor& cursor, frame_render_time time);

// Draws one frame from `block` (slot 0 as the scene pass sees it) with passes_draw_frame and
// writes width×height RGBA8 pixels, rows top-down, to `rgba`.
void frame_render(const float* block, frame_pass pass, std::uint8_t* rgba);
