// introtool studio: plays the show in a window with its music from any row, moves and loops
// along it by key, and reloads the keys file and the shader whenever either is saved.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "driver/window_picture.h"
#include "synth/render.h"
#include "synth/song.h"
#include "tools/cli_options.h"
#include "tools/cli_report.h"
#include "tools/cli_values.h"
#include "tools/commands.h"
#include "tools/studio_audio.h"
#include "tools/studio_files.h"
#include "tools/studio_new.h"
#include "tools/studio_osd.h"
#include "tools/studio_title.h"
#include "tracks/keys_text.h"
#include "tracks/uniform_block.h"
#include "visuals/passes.h"
#include "visuals/passes_source.h"
#include "visuals/shader.h"
#include "visuals/shader_file.h"

namespace {

constexpr int kDefaultWidth = 480, kDefaultHeight = 270;
constexpr int kWindowScale = 2;            // the window opens at twice the picture's size
constexpr Uint32 kFileCheckMs = 250;       // how often the files are looked at
// PageUp and PageDown move this many rows; position_of_row clamps the result to the song.
constexpr float kPageRows = 16;

struct studio_fields {
  const char *keys, *shader, *size, *row, *paused, *loop, *new_dir;
};
// Maps each option to its studio_fields member; --paused is the only entry given a third value,
// false, and the help lists it without an argument.
constexpr cli_option<studio_fields> kOptions[] = {
    {"--keys", &studio_fields::keys}, {"--shader", &studio_fields::shader},
    {"--size", &studio_fields::size}, {"--row", &studio_fields::row},
    {"--paused", &studio_fields::paused, false}, {"--loop", &studio_fields::loop}, {"--new", &studio_fields::new_dir}};

// The defaults, the last row and the page size are printed from the constants, so the help follows
// them.
void print_help() {
  std::printf(
      "usage: introtool studio [--keys FILE] [--shader FILE | --new DIR] [--size WxH] [--row R]\n"
      "                        [--paused] [--loop A:B]\n"
      "\n"
      "Plays the show in a window with its music, from any row, and reloads the keys file and\n"
      "the shader within a second of each save, keeping the row, the play state and the loop.\n"
      "A file with an error leaves the last good version in use and shows the error in the\n"
      "window's title and on the on-screen display.\n"
      "\n"
      "  --keys FILE     the keyframe tracks (default: tracks/keys.txt, from the\n"
      "                  source tree's root)\n"
      "  --shader FILE   the fragment shader (default: visuals/shader.glsl)\n"
      "  --new DIR       copy the show's keys.txt and shader.glsl into DIR (made if missing,\n"
      "                  never over a file) and open those copies\n"
      "  --size WxH      the picture's size (default %dx%d), scaled to the window\n"
      "  --row R         start at row R, 0 to %d (default 0)\n"
      "  --paused        start paused\n"
      "  --loop A:B      loop from row A to row B while playing\n"
      "  --help          show this help\n"
      "\n"
      "Keys: Space play or pause; Left, Right one row; PageUp, PageDown %d rows; Home row 0;\n"
      "[ and ] the loop's start and end at the current row, Backspace no loop; 1 to 4 the\n"
      "picture at 1/1, 1/2, 1/4 or 1/8 of --size; Tab the on-screen display; Escape quits.\n",
      kDefaultWidth, kDefaultHeight, show::kRows, int(kPageRows));
}

// All the studio's mutable state, passed by reference to the helpers below; the GL passes and the
// audio live outside it, behind the passes_ and studio_audio_ calls.
struct studio_state {
  // The picture
  int width = kDefaultWidth, height = kDefaultHeight;  // --size
  // Divides --size: the picture is drawn at width / scale by height / scale and scaled to the
  // window.
  int scale = 1;                                       // 1, 2, 4 or 8
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // The files and what was last read from them without an error
  watched_file keys_file, shader_file;
  // Built from the last keys file read without an error; a failed reload leaves it as it was.
  track_cursor tracks;
  // The last shader text that built, kept so setup_picture can rebuild it at a new picture size.
  std::string shader_text;
  std::string keys_error, shader_error;
  // The line shown on the display when there is no error: the last reload's outcome.
  std::string reload_message;
  // Playing
  bool playing = true;
  std::uint32_t held = 0;  // the position while paused
  // Set separately by [ and ]; looping() needs both, with start below end.
  bool has_loop_start = false, has_loop_end = false;
  float loop_start = 0, loop_end = 0;
  bool show_osd = true;
  bool redraw = true;  // the paused picture must be drawn again
  std::string title;
  // Frames per second over the last second of drawing
  std::uint64_t fps_since = 0;
  int fps_frames = 0;
  float fps = 0;
};

// Never below one pixel: a width of 5 at scale 8 would give 0 and becomes 1, while 480 at scale 8
// gives 60.
int picture_width(const studio_state& s) { return std::max(1, s.width / s.scale); }
int picture_height(const studio_state& s) { return std::max(1, s.height / s.scale); }

// Clamps the row to the song, converts it to bytes, truncates, and rounds down to a whole sample
// frame: were kBytesPerFrame 4, 1003.7 bytes would become 1003 and then 1000.
std::uint32_t position_of_row(float row) {
  const double bytes = std::clamp(double(row), 0.0, double(show::kRows)) * show::kRowBytes;
  return std::uint32_t(bytes) / show::kBytesPerFrame * show::kBytesPerFrame;
}

// Playing reads the audio's position and paused uses the stored one, so the picture and the title
// follow the sound.
std::uint32_t position_now(const studio_state& s) { return s.playing ? studio_audio_position() : s.held; }

// A pair set the wrong way round with [ and ] is not swapped; it gives no loop until it is set
// again.
bool looping(const studio_state& s) { return s.has_loop_start && s.has_loop_end && s.loop_start < s.loop_end; }

void play_from(studio_state& s, std::uint32_t position) {
  // Left default-built when there is no loop.
  studio_loop loop;
  // The loop rows become byte positions on whole sample frames, the same way as any seek.
  if (looping(s)) loop = {position_of_row(s.loop_start), position_of_row(s.loop_end)};
  studio_audio_play_from(position, loop);
}

// The sound goes on from where it is, under the new loop.
void loop_changed(studio_state& s) {
  // While paused nothing is sent; the new loop is applied when set_playing next calls play_from.
  if (s.playing) play_from(s, studio_audio_position());
}

// While paused only the held position moves, and redraw makes the loop draw it.
void seek(studio_state& s, std::uint32_t position) {
  if (s.playing)
    play_from(s, position);
  else
    s.held = position;
  s.redraw = true;
}

void set_playing(studio_state& s, bool playing) {
  if (playing == s.playing) return;
  if (playing) {
    s.playing = true;
    // A held position at or past the song's end, as left by the end-of-song pause in run, restarts
    // from 0.
    play_from(s, s.held >= show::kSongBytes ? 0 : s.held);
  } else {
    // Pausing first and then reading the position keeps held where the sound stopped.
    studio_audio_pause();
    s.held = studio_audio_position();
    s.playing = false;
  }
  s.redraw = true;
}

// Builds the shader text at the picture's size; false (with `log`) keeps the program in use.
bool build_shader(studio_state& s, const std::string& text, std::string& log) {
  // The picture size goes into the shader source, so a change of scale needs the shader built
  // again.
  const std::string source = shader_source_from(text, picture_width(s), picture_height(s));
  return passes_replace_program(source.c_str(), log);
}

// Sets the passes up at the picture's size and builds the last good shader for it.
bool setup_picture(studio_state& s, std::string& error) {
  // On failure the passes' own error is passed on, and the shader is not built.
  if (!passes_setup_source(picture_width(s), picture_height(s), nullptr, error)) return false;
  std::string log;
  if (!build_shader(s, s.shader_text, log)) {
    // Here the full path names the file, unlike the file_name used by reload_files.
    error = shader_build_error(s.shader_file.path, log);
    return false;
  }
  s.redraw = true;
  return true;
}

// rfind gives npos when there is no slash, and npos + 1 wraps to 0, so the whole path is kept;
// visuals/shader.glsl gives shader.glsl.
std::string file_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Reads the keys file into the cursor; false (with `error`) leaves the keys in use.
bool load_keys(studio_state& s, std::string& error) {
  tracks::key_table keys;
  if (!tracks::read_keys_file(s.keys_file.path, keys, error)) return false;
  // The cursor is replaced only after a read without an error.
  s.tracks = track_cursor(tracks::pack_keys(keys));
  return true;
}

// Looks at both files and reloads what changed. At start (`first`), an error is fatal.
bool reload_files(studio_state& s, bool first, std::string& error) {
  // watched_file_changed runs before !first is tested, so the check is made on the first call too;
  // only its result is ignored then.
  if (watched_file_changed(s.keys_file) && !first) {
    std::string keys_error;
    if (load_keys(s, keys_error)) {
      s.keys_error.clear();
      s.reload_message = file_name(s.keys_file.path) + " reloaded";
      s.redraw = true;
    } else {
      s.keys_error = keys_error;
      // The error stays in keys_error for the title and the display until a later reload succeeds.
      s.reload_message = keys_error;
    }
  }
  if (watched_file_changed(s.shader_file) && !first) {
    std::string text, log;
    if (!read_shader_file(s.shader_file.path, text, log)) {
      // A file that cannot be read leaves the program and shader_text in use, as a build failure
      // does.
      s.shader_error = log;
    } else if (build_shader(s, text, log)) {
      s.shader_text = std::move(text);
      s.shader_error.clear();
      s.reload_message = file_name(s.shader_file.path) + " reloaded";
      s.redraw = true;
    } else {
      s.shader_error = shader_build_error(file_name(s.shader_file.path), log);
    }
    // Any shader error, from reading or from building, replaces a keys message set just above.
    if (!s.shader_error.empty()) s.reload_message = s.shader_error;
  }
  // After start a reload never fails: errors live in keys_error and shader_error, and the loop
  // goes on.
  if (!first) return true;
  // At start the shader is only read, not built; building waits for setup_picture, after
  // open_window has made the GL context.
  return load_keys(s, error) && read_shader_file(s.shader_file.path, s.shader_text, error);
}

std::string error_text(const studio_state& s) {
  // Both errors are shown joined by a semicolon, shader first; otherwise whichever is set, or
  // empty.
  if (!s.shader_error.empty() && !s.keys_error.empty()) return s.shader_error + "; " + s.keys_error;
  return s.shader_error.empty() ? s.keys_error : s.shader_error;
}

void present(studio_state& s, const uniform_block& block, std::uint32_t position) {
  int window_width = 0, window_height = 0;
  // The drawable size, not the window size, is the target for the blit and the display.
  SDL_GL_GetDrawableSize(s.window, &window_width, &window_height);
  const int w = picture_width(s), h = picture_height(s);
  window_picture_blit(w, h, window_width, window_height, false);
  if (s.show_osd) {
    studio_osd_lines lines;
    lines.row = row_position(position);
    // Bytes to sample frames to seconds: a position of kBytesPerFrame x kSampleRate bytes reads as
    // 1 second.
    lines.seconds = float(double(position) / show::kBytesPerFrame / show::kSampleRate);
    lines.fps = s.fps;
    lines.block = block;
    // An error outranks the reload message.
    lines.message = error_text(s).empty() ? s.reload_message : "error: " + error_text(s);
    studio_osd_draw(lines, window_width, window_height);
  }
  window_picture_opaque();
  SDL_GL_SwapWindow(s.window);
  // Rebinds the passes' framebuffer after the swap, so GL is back on it when draw next calls
  // passes_draw_frame.
  glBindFramebuffer(GL_FRAMEBUFFER, passes_framebuffer());
}

void draw(studio_state& s) {
  const std::uint32_t position = position_now(s);
  // The block is sampled from the current tracks at the same position that the display shows.
  const uniform_block block = uniform_block_at(s.tracks, position);
  passes_draw_frame(block.data(), frame_pass::presented);
  present(s, block, position);
  const std::uint64_t now = SDL_GetTicks64();
  ++s.fps_frames;
  // Averages over at least a second of draws: 120 frames in 2000 ms give 60 fps; while paused,
  // draws are rare, so the span can stretch well past a second.
  if (now - s.fps_since >= 1000) {
    s.fps = float(s.fps_frames * 1000.0 / double(now - s.fps_since));
    s.fps_since = now;
    s.fps_frames = 0;
  }
}

// Called on every pass of the loop; SDL is told only when the text differs from the last title
// set.
void update_title(studio_state& s) {
  studio_title_state t;
  t.row = row_position(position_now(s));
  t.playing = s.playing;
  t.looping = looping(s);
  t.loop_start = s.loop_start;
  t.loop_end = s.loop_end;
  t.error = error_text(s);
  std::string title = studio_title(t);
  if (title != s.title) {
    s.title = std::move(title);
    SDL_SetWindowTitle(s.window, s.title.c_str());
  }
}

// One key press; false for Escape.
bool press(studio_state& s, SDL_Keycode key, std::string& error) {
  // Every move is relative to the row at the key press; position_of_row clamps, so Left at row 0.5
  // lands on row 0.
  const float row = row_position(position_now(s));
  switch (key) {
    case SDLK_ESCAPE: return false;
    case SDLK_SPACE: set_playing(s, !s.playing); break;
    case SDLK_LEFT: seek(s, position_of_row(row - 1)); break;
    case SDLK_RIGHT: seek(s, position_of_row(row + 1)); break;
    case SDLK_PAGEUP: seek(s, position_of_row(row - kPageRows)); break;
    case SDLK_PAGEDOWN: seek(s, position_of_row(row + kPageRows)); break;
    case SDLK_HOME: seek(s, 0); break;
    // Loop ends are stored as rows and turned into bytes only in play_from.
    case SDLK_LEFTBRACKET:
      s.has_loop_start = true;
      s.loop_start = row;
      loop_changed(s);
      break;
    case SDLK_RIGHTBRACKET:
      s.has_loop_end = true;
      s.loop_end = row;
      loop_changed(s);
      break;
    case SDLK_BACKSPACE:
      s.has_loop_start = s.has_loop_end = false;
      loop_changed(s);
      break;
    case SDLK_TAB:
      s.show_osd = !s.show_osd;
      s.redraw = true;
      break;
    case SDLK_1:
    case SDLK_2:
    case SDLK_3:
    case SDLK_4:
      // SDLK_1 to SDLK_4 are consecutive keycodes, so keys 1, 2, 3 and 4 give scales 1, 2, 4 and
      // 8.
      s.scale = 1 << (key - SDLK_1);
      // A failed setup here ends the studio with the error, unlike a failed reload.
      if (!setup_picture(s, error)) return false;
      break;
    default: break;
  }
  return true;
}

// Returns 0 when the options are complete, otherwise the exit code to leave with.
int read_options(const studio_fields& fields, const cli_args& args, studio_state& s) {
  if (!args.operands.empty()) return cli_usage_error("no operands, found " + cli_quoted(args.operands[0]));
  // By default the files that the build embeds, from the source tree's root.
  const struct {
    const char* given;
    std::string& path;
    const char* in_source_tree;
  } files[] = {{fields.keys, s.keys_file.path, "tracks/keys.txt"}, {fields.shader, s.shader_file.path, "visuals/shader.glsl"}};
  for (const auto& f : files) {
    f.path = f.given ? f.given : f.in_source_tree;
    // A default path must exist relative to the working directory, unless --new will replace both
    // paths below.
    if (!f.given && !fields.new_dir && access(f.in_source_tree, F_OK) != 0)
      return cli_usage_error(std::string("no ") + f.in_source_tree +
                             " here: run the studio from the source tree's root, or name the files with --keys and --shader");
  }
  if (const char* v = fields.size; v && !parse_size(v, s.width, s.height))
    return cli_usage_error("--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) + ", not " + cli_quoted(v));
  if (const char* v = fields.row) {
    float row = 0;
    if (!parse_number(v, {0, double(show::kRows), false}, row))
      return cli_usage_error("--row wants a number from 0 to " + std::to_string(show::kRows) + ", not " + cli_quoted(v));
    // The start row goes into held; cmd_studio plays from it, or it stays the paused position.
    s.held = position_of_row(row);
  }
  s.playing = !fields.paused;
  if (const char* v = fields.loop) {
    const std::string_view text = v;
    const std::size_t colon = text.find(':');
    const number_rule rows = {0, double(show::kRows), false};
    // Needs a colon, two rows from 0 to kRows, and A strictly below B, so 4:4 is refused.
    if (colon == std::string_view::npos || !parse_number(text.substr(0, colon), rows, s.loop_start) ||
        !parse_number(text.substr(colon + 1), rows, s.loop_end) || !(s.loop_start < s.loop_end))
      return cli_usage_error("--loop wants A:B, rows from 0 to " + std::to_string(show::kRows) + " with A below B, not " +
                             cli_quoted(v));
    s.has_loop_start = s.has_loop_end = true;
  }
  // Checked last, so the paths set above are overwritten with the copies in DIR.
  if (const char* dir = fields.new_dir) {
    if (fields.keys || fields.shader) return cli_usage_error("--new excludes --keys and --shader");
    std::string error;
    // Copies the source files into DIR before the window opens; a failure there is an input error.
    if (!studio_new_folder(studio_sources_folder(), dir, error)) return cli_input_error(error);
    s.keys_file.path = std::string(dir) + "/" + kStudioKeysName;
    s.shader_file.path = std::string(dir) + "/" + kStudioShaderName;
  }
  return 0;
}

bool open_window(studio_state& s, std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // The window opens at kWindowScale times --size, whatever the picture scale, and can be resized.
  s.window = SDL_CreateWindow("studio", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowScale * s.width,
                              kWindowScale * s.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  // No context is tried without a window; either failure takes the same message from SDL_GetError.
  s.context = s.window ? SDL_GL_CreateContext(s.window) : nullptr;
  if (!s.context) {
    error = std::string("cannot open a window with a GL 4.3 compatibility context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetSwapInterval(1);  // playing draws at most once per display refresh
  return true;
}

// Usable after a partial open_window: the passes are released only while their context exists, and
// the window is destroyed only if it was made.
void close_window(studio_state& s) {
  studio_audio_close();
  if (s.context) {
    passes_release();
    SDL_GL_DeleteContext(s.context);
  }
  if (s.window) SDL_DestroyWindow(s.window);
  SDL_Quit();
}

int run(studio_state& s) {
  std::string error;
  Uint64 next_check = 0;
  for (;;) {
    // Waits for input while nothing moves; draws as fast as it can while playing.
    SDL_Event event;
    const Uint64 now = SDL_GetTicks64();
    // Playing or a pending redraw polls without waiting; otherwise the wait lasts until the next
    // file check, e.g. 100 ms at now 900 with next_check 1000, and 0 once the check is due.
    const int wait = s.playing || s.redraw ? 0 : int(next_check > now ? next_check - now : 0);
    // The first event is waited for, then the queue is drained by polling before anything is
    // drawn.
    for (bool got = SDL_WaitEventTimeout(&event, wait); got; got = SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return 0;
      if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                            event.window.event == SDL_WINDOWEVENT_EXPOSED))
        s.redraw = true;
      // press returns false for Escape, with error empty, and when setup_picture fails, with its
      // message.
      if (event.type == SDL_KEYDOWN && !press(s, event.key.keysym.sym, error)) return error.empty() ? 0 : cli_failure(error);
    }
    if (SDL_GetTicks64() >= next_check) {
      // Its result is ignored: after start, errors are kept in the state and shown rather than
      // ending the studio.
      reload_files(s, false, error);
      next_check = SDL_GetTicks64() + kFileCheckMs;
    }
    // The song's end pauses (a loop never reaches it).
    if (s.playing && studio_audio_position() >= show::kSongBytes) set_playing(s, false);
    // Playing draws on every pass, held to the display refresh by the swap interval; paused draws
    // only on redraw.
    if (s.playing || s.redraw) {
      s.redraw = false;
      draw(s);
    }
    update_title(s);
  }
}

}  // namespace

int cmd_studio(int argc, char** argv) {
  studio_fields fields{};
  cli_args args;
  if (const int code = cli_split(argc, argv, kOptions, fields, args)) return code;
  if (args.help) {
    print_help();
    return cli_stdout_done();
  }
  studio_state s;
  if (const int code = read_options(fields, args, s)) return code;
  std::string error;
  // The first load reads the keys and the shader text; an error there ends the studio before a
  // window opens.
  if (!reload_files(s, true, error)) return cli_input_error(error);

  vx_render_song();

  // Each failure from here on calls close_window, which handles whatever was and was not opened.
  if (!open_window(s, error)) {
    close_window(s);
    return cli_failure(error);
  }
  if (!setup_picture(s, error)) {
    close_window(s);
    return cli_input_error(error);
  }
  if (!studio_audio_open(error)) {
    close_window(s);
    return cli_failure(error);
  }
  // A paused start sends nothing to the audio; the first Space starts it through set_playing.
  if (s.playing) play_from(s, s.held);
  // The fps span starts just before the loop, so the first average does not count setup time.
  s.fps_since = SDL_GetTicks64();
  const int code = run(s);
  close_window(s);
  return code;
}
