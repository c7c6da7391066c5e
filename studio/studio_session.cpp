// The studio's keys: edits, moves, saves, reloads and what the status line and title say.
#include "studio/studio_session.h"

#include <algorithm>
#include <cstdio>

#include "visuals/shader_file.h"
#include "common/show_constants.h"
#include "studio/key_save.h"
#include "studio/key_values.h"
#include "studio/studio_picture.h"
#include "studio/studio_title.h"
#include "studio/studio_unsaved.h"

namespace {

constexpr int kNudgeSteps = 16, kFineNudgeSteps = 1;  // 1/16 and 1/256 of a unit
constexpr int kLastRow = show::kRows - 1;

std::string file_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Reads the keys file into the document and the editor; false (with keys_error) keeps them.
bool load_keys(studio_session& s) {
  std::string bytes, text, error;
  if (!watched_file_read(s.keys_file, bytes, text, error) || !s.document.read(text, s.keys_file.path, error)) {
    s.keys_error = error;
    s.message = error;
    return false;
  }
  s.keys_file.known = std::move(bytes);
  s.editor.replace(s.document.keys());
  s.editor.set_columns(s.document.columns());
  s.keys_error.clear();
  s.disk_changed = false;
  return true;
}

void save(studio_session& s) {
  const std::string text = s.document.text_with(s.editor.state());
  std::string error;
  switch (save_watched_file(s.keys_file, text, error)) {
    case save_result::changed_on_disk:
      s.message = file_name(s.keys_file.path) + " changed on disk: Ctrl+S again overwrites it, Ctrl+R loads it";
      return;
    case save_result::failed: s.message = "not saved: " + error; return;
    case save_result::saved: break;
  }
  s.document.read(text, s.keys_file.path, error);  // what was just written reads as the editor's keys
  studio_unsaved_keep(s.keys_file.path, "");
  s.keys_error.clear();
  s.disk_changed = false;
  s.message = "saved " + s.keys_file.path;
}

studio::cell_block cursor_block(const studio_session& s) {
  const int row = play_whole_row(s.play);
  return s.selection.value_or(studio::cell_block{s.column, s.column, row, row});
}

// Moves the cursor; with Shift the selection grows from where it began.
void move(studio_session& s, int column, int row, bool selecting) {
  const int from_row = play_whole_row(s.play);
  if (selecting && !s.selection) {
    s.anchor_column = s.column;
    s.anchor_row = from_row;
  }
  s.column = std::clamp(column, 0, show::kKeyframeTracks - 1);
  row = std::clamp(row, 0, kLastRow);
  if (row != from_row || play_row(s.play) != float(row)) play_seek_row(s.play, row);
  if (selecting)
    s.selection = studio::cell_block{std::min(s.anchor_column, s.column), std::max(s.anchor_column, s.column),
                                     std::min(s.anchor_row, row), std::max(s.anchor_row, row)};
  else
    s.selection.reset();
}

void jump_to_bookmark(studio_session& s, bool forward) {
  const int row = play_whole_row(s.play);
  const std::vector<studio::bookmark>& marks = s.editor.state().bookmarks;
  const studio::bookmark* to = nullptr;
  for (const studio::bookmark& b : marks) {
    if (forward && b.row > row) {
      to = &b;
      break;
    }
    if (!forward && b.row < row) to = &b;
  }
  if (!to) {
    s.message = forward ? "no bookmark after this row" : "no bookmark before this row";
    return;
  }
  move(s, s.column, to->row, false);
  s.message = "bookmark at row " + std::to_string(to->row) + (to->text.empty() ? "" : ": " + to->text);
}

char entry_char(SDL_Keycode k) {
  if (k >= SDLK_0 && k <= SDLK_9) return char('0' + (k - SDLK_0));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return char('1' + (k - SDLK_KP_1));
  if (k == SDLK_KP_0) return '0';
  if (k == SDLK_MINUS || k == SDLK_KP_MINUS) return '-';
  if (k == SDLK_PERIOD || k == SDLK_KP_PERIOD) return '.';
  return 0;
}

// A key while a value is typed; false when the key is not the entry's.
bool entry_key(studio_session& s, SDL_Keycode k) {
  if (const char c = entry_char(k)) {
    *s.entry += c;
    return true;
  }
  if (k == SDLK_BACKSPACE) {
    if (!s.entry->empty()) s.entry->pop_back();
    return true;
  }
  if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
    int steps = 0;
    std::string error;
    if (studio::value_steps(*s.entry, steps, error))
      s.editor.set_value(cursor_track(s), play_whole_row(s.play), steps, s.message);
    else
      s.message = error;
    s.entry.reset();
    return true;
  }
  s.entry.reset();
  if (k == SDLK_ESCAPE) {
    s.message = "entry cancelled";
    return true;
  }
  return false;
}

bool rescale(studio_session& s, int scale, std::string& error) {
  s.scale = scale;
  return picture_setup(picture_width(s), picture_height(s), s.shader_text, s.shader_file.path, error);
}

void control_key(studio_session& s, SDL_Keycode k, bool shift) {
  const int row = play_whole_row(s.play);
  std::string& m = s.message;
  switch (k) {
    case SDLK_UP: s.editor.nudge(cursor_track(s), row, shift ? kFineNudgeSteps : kNudgeSteps, m); break;
    case SDLK_DOWN: s.editor.nudge(cursor_track(s), row, -(shift ? kFineNudgeSteps : kNudgeSteps), m); break;
    case SDLK_c: s.editor.copy(cursor_block(s), m); break;
    case SDLK_x: s.editor.cut(cursor_block(s), m); break;
    case SDLK_v: s.editor.paste(s.column, row, m); break;
    case SDLK_z: shift ? s.editor.redo(m) : s.editor.undo(m); break;
    case SDLK_y: s.editor.redo(m); break;
    case SDLK_s: save(s); break;
    case SDLK_r:
      if (load_keys(s)) m = file_name(s.keys_file.path) + " loaded from disk";
      break;
    default: break;
  }
}

}  // namespace

studio_session::studio_session(studio_options given) : options(std::move(given)), editor(studio::key_state{}) {
  keys_file.path = options.keys_path;
  shader_file.path = options.shader_path;
}

int cursor_track(const studio_session& s) { return s.document.columns()[std::size_t(s.column)]; }

int picture_width(const studio_session& s) { return std::max(1, s.options.width / s.scale); }
int picture_height(const studio_session& s) { return std::max(1, s.options.height / s.scale); }

bool session_read_files(studio_session& s, std::string& error) {
  watched_file_changed(s.keys_file);
  watched_file_changed(s.shader_file);
  if (!load_keys(s)) {
    error = s.keys_error;
    return false;
  }
  s.editor = studio::key_editor(s.document.keys());
  s.editor.set_columns(s.document.columns());
  s.message.clear();
  return read_shader_file(s.shader_file.path, s.shader_text, error) && studio_song_read(s.song, s.options.song_path, error);
}

bool session_check_files(studio_session& s) {
  const bool keys_changed = watched_file_changed(s.keys_file);
  if (keys_changed) {
    if (!session_modified(s)) {
      if (load_keys(s)) s.message = file_name(s.keys_file.path) + " reloaded";
    } else if (!s.disk_changed) {
      s.disk_changed = true;
      s.message = file_name(s.keys_file.path) + " changed on disk; the edits here are kept: Ctrl+S twice overwrites it";
    }
  }
  const bool shader_changed = watched_file_changed(s.shader_file);
  if (shader_changed) {
    std::string text, error;
    if (read_shader_file(s.shader_file.path, text, error) &&
        picture_rebuild(text, file_name(s.shader_file.path), picture_width(s), picture_height(s), error)) {
      s.shader_text = std::move(text);
      s.shader_error.clear();
      s.message = file_name(s.shader_file.path) + " reloaded";
    } else {
      s.shader_error = error;
      s.message = error;
    }
  }
  const bool song_changed = studio_song_check_file(s.song, s.message);
  return keys_changed || shader_changed || song_changed;
}

bool session_key(studio_session& s, const SDL_Keysym& key, std::string& error) {
  const SDL_Keycode k = key.sym;
  const bool ctrl = key.mod & KMOD_CTRL, shift = key.mod & KMOD_SHIFT, alt = key.mod & KMOD_ALT;
  if (s.entry && !ctrl && !alt && entry_key(s, k)) return true;
  if (k != SDLK_ESCAPE) s.quit_armed = false;
  if (ctrl) {
    control_key(s, k, shift);
    return true;
  }
  const int row = play_whole_row(s.play);
  if (k >= SDLK_1 && k <= SDLK_4 && (alt || !s.show_grid)) return rescale(s, 1 << (k - SDLK_1), error);
  if (entry_char(k) && k != SDLK_PERIOD && s.show_grid) {
    s.entry = std::string(1, entry_char(k));
    return true;
  }
  switch (k) {
    case SDLK_ESCAPE: session_close(s); break;
    case SDLK_SPACE: play_toggle(s.play); break;
    case SDLK_UP: move(s, s.column, row - 1, shift); break;
    case SDLK_DOWN: move(s, s.column, row + 1, shift); break;
    case SDLK_PAGEUP: move(s, s.column, row - show::kRowsPerPattern, shift); break;
    case SDLK_PAGEDOWN: move(s, s.column, row + show::kRowsPerPattern, shift); break;
    case SDLK_HOME: move(s, s.column, 0, shift); break;
    case SDLK_END: move(s, s.column, kLastRow, shift); break;
    case SDLK_LEFT: move(s, s.column - 1, row, shift); break;
    case SDLK_RIGHT: move(s, s.column + 1, row, shift); break;
    case SDLK_i: s.editor.next_curve(cursor_track(s), row, s.message); break;
    case SDLK_DELETE: s.editor.remove(cursor_track(s), row, s.message); break;
    case SDLK_b: s.editor.toggle_bookmark(row, s.message); break;
    case SDLK_COMMA: jump_to_bookmark(s, false); break;
    case SDLK_PERIOD: jump_to_bookmark(s, true); break;
    case SDLK_LEFTBRACKET: s.message = play_set_loop_start(s.play); break;
    case SDLK_RIGHTBRACKET: s.message = play_set_loop_end(s.play); break;
    case SDLK_BACKSPACE: s.message = play_clear_loop(s.play); break;
    case SDLK_TAB: s.show_grid = !s.show_grid; break;
    default: break;
  }
  return true;
}

void session_close(studio_session& s) {
  if (!session_modified(s) || s.quit_armed) {
    s.quit = true;
    return;
  }
  s.quit_armed = true;
  s.message = "unsaved edits: Ctrl+S saves them, Escape again quits without saving";
}

void session_sync(studio_session& s) {
  if (s.editor.revision() == s.packed_revision) return;
  s.packed_revision = s.editor.revision();
  const std::vector<std::uint8_t> block = studio::pack_state(s.editor.state());
  s.picture_tracks = track_cursor(block);
  s.grid_tracks = track_cursor(block);
  studio_unsaved_keep(s.keys_file.path, session_modified(s) ? s.document.text_with(s.editor.state()) : std::string());
}

bool session_modified(const studio_session& s) { return s.editor.state() != s.document.keys(); }

std::string session_error(const studio_session& s) {
  std::string errors;
  for (const std::string* e : {&s.shader_error, &s.keys_error, &s.song.error})
    if (!e->empty()) errors += (errors.empty() ? "" : "; ") + *e;
  return errors;
}

std::string session_title(studio_session& s) {
  studio_title_state t;
  t.row = play_row(s.play);
  t.playing = s.play.playing;
  t.looping = play_looping(s.play);
  t.loop_start = s.play.loop_start;
  t.loop_end = s.play.loop_end;
  t.modified = session_modified(s);
  t.error = session_error(s);
  t.song = studio_song_playing(s.song);
  t.rendering = s.song.saves > 0 && s.song.songs.progress().rendering;
  return studio_title(t);
}

std::string session_status(const studio_session& s, float fps) {
  const std::uint32_t position = play_position(s.play);
  char head[160];
  std::snprintf(head, sizeof head, "row %7.2f  %6.2f s  %5.1f fps  %s", double(row_position(position)),
                position_seconds(position), double(fps), s.play.playing ? "playing" : "paused ");
  std::string line = head;
  if (play_looping(s.play))
    line += "  loop " + std::to_string(int(s.play.loop_start)) + "-" + std::to_string(int(s.play.loop_end));
  if (session_modified(s)) line += "  modified";
  if (const std::string render = studio_song_progress(s.song); !render.empty()) line += "  " + render;
  const std::string error = session_error(s);
  if (!error.empty()) return line + "  |  error: " + error;
  if (!s.message.empty()) line += "  |  " + s.message;
  return line;
}
