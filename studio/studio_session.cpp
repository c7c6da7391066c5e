// The studio's session: actions carried out as edits, moves, saves and reloads, and what the
// status line and the title say.
#include "studio/studio_session.h"

#include <algorithm>
#include <cstdio>

#include "common/read_text_file.h"
#include "common/show_constants.h"
#include "studio/key_save.h"
#include "studio/key_values.h"
#include "studio/studio_title.h"
#include "studio/studio_unsaved.h"
#include "visuals/shader_file.h"

namespace {

constexpr int kLastRow = show::kRows - 1;

std::string file_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Reads the keys file into the document and the editor; false (with keys_error) keeps them.
bool load_keys(studio_session& s) {
  std::string text, error;
  if (!read_text_file(s.keys_file.path, text, error) || !s.document.read(text, s.keys_file.path, error)) {
    s.keys_error = error;
    s.message = error;
    return false;
  }
  s.editor.replace(s.document.keys());
  s.editor.set_columns(s.document.columns());
  s.keys_error.clear();
  s.disk_changed = s.overwrite_armed = false;
  return true;
}

void save_keys(studio_session& s) {
  if (s.disk_changed && !s.overwrite_armed) {
    s.overwrite_armed = true;
    s.message = file_name(s.keys_file.path) + " changed on disk: Ctrl+S again overwrites it, Ctrl+R loads it";
    return;
  }
  const std::string text = s.document.text_with(s.editor.state());
  std::string error;
  if (!save_keys_text(s.keys_file.path, text, error)) {
    s.message = "not saved: " + error;
    return;
  }
  s.document.read(text, s.keys_file.path, error);  // what was just written reads as the editor's keys
  watched_file_changed(s.keys_file);                 // the studio's own save is no outside change
  s.keys_error.clear();
  s.disk_changed = s.overwrite_armed = false;
  s.message = "saved " + s.keys_file.path;
}

studio::cell_block cursor_block(const studio_session& s) {
  const int row = play_whole_row(s.play);
  return s.selection.value_or(studio::cell_block{s.column, s.column, row, row});
}

// Moves the cursor; with `selecting` the selection grows from where it began.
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

void set_entry(studio_session& s) {
  int steps = 0;
  std::string error;
  if (studio::value_steps(*s.entry, steps, error))
    s.editor.set_value(cursor_track(s), play_whole_row(s.play), steps, s.message);
  else
    s.message = error;
  s.entry.reset();
}

}  // namespace

studio_session::studio_session(studio_options given) : options(std::move(given)), editor(studio::key_state{}) {
  keys_file.path = options.keys_path;
  shader_file.path = options.shader_path;
}

int cursor_track(const studio_session& s) { return s.document.columns()[std::size_t(s.column)]; }

int picture_width(const studio_session& s) { return std::max(1, s.options.width / s.scale); }
int picture_height(const studio_session& s) { return std::max(1, s.options.height / s.scale); }
std::string shader_name(const studio_session& s) { return file_name(s.shader_file.path); }

bool session_read_keys(studio_session& s, std::string& error) {
  watched_file_changed(s.keys_file);
  if (!load_keys(s)) {
    error = s.keys_error;
    return false;
  }
  s.editor = studio::key_editor(s.document.keys());
  s.editor.set_columns(s.document.columns());
  s.message.clear();
  return true;
}

bool session_read_files(studio_session& s, std::string& error) {
  watched_file_changed(s.shader_file);
  return session_read_keys(s, error) && read_shader_file(s.shader_file.path, s.shader_text, error) &&
         studio_song_read(s.song, s.options.song_path, error);
}

window_request session_check_files(studio_session& s) {
  bool changed = watched_file_changed(s.keys_file);
  if (changed) {
    if (!session_modified(s)) {
      if (load_keys(s)) s.message = file_name(s.keys_file.path) + " reloaded";
    } else if (!s.disk_changed) {
      s.disk_changed = true;
      s.message = file_name(s.keys_file.path) + " changed on disk; the edits here are kept: Ctrl+S twice overwrites it";
    }
  }
  if (watched_file_changed(s.shader_file)) {
    changed = true;
    std::string text, error;
    if (read_shader_file(s.shader_file.path, text, error)) {
      s.shader_candidate = std::move(text);
    } else {
      s.shader_error = error;
      s.message = error;
    }
  }
  changed |= studio_song_check_file(s.song, s.message);
  if (s.shader_candidate) return window_request::rebuild_shader;
  return changed ? window_request::redraw : window_request::none;
}

void session_shader_built(studio_session& s, const std::string& error) {
  if (error.empty()) {
    s.shader_text = std::move(*s.shader_candidate);
    s.shader_error.clear();
    s.message = shader_name(s) + " reloaded";
  } else {
    s.shader_error = error;
    s.message = error;
  }
  s.shader_candidate.reset();
}

window_request session_apply(studio_session& s, session_action action) {
  using enum studio_action;
  const int row = play_whole_row(s.play);
  const int arg = action.arg;
  std::string& m = s.message;
  if (action.kind != close) s.quit_armed = false;
  switch (action.kind) {
    case move_rows: move(s, s.column, row + arg, false); break;
    case move_to_row: move(s, s.column, arg, false); break;
    case move_columns: move(s, s.column + arg, row, false); break;
    case select_rows: move(s, s.column, row + arg, true); break;
    case select_to_row: move(s, s.column, arg, true); break;
    case select_columns: move(s, s.column + arg, row, true); break;
    case entry_start: s.entry = std::string(1, char(arg)); break;
    case entry_type:
      if (s.entry) *s.entry += char(arg);
      break;
    case entry_erase:
      if (s.entry && !s.entry->empty()) s.entry->pop_back();
      break;
    case entry_set:
      if (s.entry) set_entry(s);
      break;
    case entry_cancel:
      s.entry.reset();
      m = "entry cancelled";
      break;
    case next_curve: s.editor.next_curve(cursor_track(s), row, m); break;
    case remove_key: s.editor.remove(cursor_track(s), row, m); break;
    case nudge: s.editor.nudge(cursor_track(s), row, arg, m); break;
    case copy: s.editor.copy(cursor_block(s), m); break;
    case cut: s.editor.cut(cursor_block(s), m); break;
    case paste: s.editor.paste(s.column, row, m); break;
    case undo: s.editor.undo(m); break;
    case redo: s.editor.redo(m); break;
    case save: save_keys(s); break;
    case reload:
      if (load_keys(s)) m = file_name(s.keys_file.path) + " loaded from disk";
      break;
    case toggle_bookmark: s.editor.toggle_bookmark(row, m); break;
    case previous_bookmark: jump_to_bookmark(s, false); break;
    case next_bookmark: jump_to_bookmark(s, true); break;
    case play_pause: play_toggle(s.play); break;
    case loop_start: m = play_set_loop_start(s.play); break;
    case loop_end: m = play_set_loop_end(s.play); break;
    case clear_loop: m = play_clear_loop(s.play); break;
    case toggle_grid: s.show_grid = !s.show_grid; break;
    case scale:
      s.scale = arg;
      return window_request::rescale;
    case close:
      if (!session_modified(s) || s.quit_armed) {
        s.quit = true;
        break;
      }
      s.quit_armed = true;
      m = "unsaved edits: Ctrl+S saves them, Escape again quits without saving";
      break;
  }
  return window_request::redraw;
}

window_request session_press(studio_session& s, const key_press& press) {
  session_action action{studio_action::close};
  if (s.entry) {
    if (find_binding(press, key_context::typing, action)) return session_apply(s, action);
    if (!(press.modifiers & (kCtrl | kAlt))) s.entry.reset();
  }
  if (find_binding(press, s.show_grid ? key_context::grid : key_context::no_grid, action))
    return session_apply(s, action);
  return window_request::redraw;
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
