// The studio's session: actions carried out as edits, moves, saves and reloads, and what the
// status line and the title say.
#include "studio/studio_session.h"

#include <algorithm>
#include <cstdio>

#include "common/show_constants.h"
#include "studio/key_save.h"
#include "studio/studio_title.h"
#include "studio/studio_unsaved.h"
#include "tracks/slot_names.h"
#include "tracks/keys_text.h"
#include "visuals/shader_file.h"

namespace {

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

void save_keys(studio_session& s) {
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

cell_block cursor_block(const studio_session& s) {
  const int row = play_whole_row(s.play);
  return s.selection.value_or(cell_block{s.column, s.column, row, row});
}

std::string_view group_of_column(const studio_session& s, int column) {
  const std::string_view name = tracks::kTrackNames[std::size_t(s.document.columns()[std::size_t(column)])];
  const std::size_t hash = name.find('#');
  return hash == std::string_view::npos ? std::string_view() : name.substr(0, hash);
}

// The first column of the group that `column` is in (itself when it has none).
int group_start(const studio_session& s, int column) {
  const std::string_view group = group_of_column(s, column);
  while (!group.empty() && column > 0 && group_of_column(s, column - 1) == group) --column;
  return column;
}

// Moves the cursor; with `selecting` the selection grows from where it began. A column folded
// away is passed over in the direction of the move.
void move(studio_session& s, int column, int row, bool selecting) {
  const int from_row = play_whole_row(s.play);
  if (selecting && !s.selection) {
    s.anchor_column = s.column;
    s.anchor_row = from_row;
  }
  const int step = column < s.column ? -1 : 1;
  column = std::clamp(column, 0, show::kKeyframeTracks - 1);
  while (column >= 0 && column < show::kKeyframeTracks && !session_column_shown(s, column)) column += step;
  if (column < 0 || column >= show::kKeyframeTracks) column = s.column;
  s.column = column;
  row = std::clamp(row, 0, kLastRow);
  if (row != from_row || play_row(s.play) != float(row)) play_seek_row(s.play, row);
  if (selecting)
    s.selection = cell_block{std::min(s.anchor_column, s.column), std::max(s.anchor_column, s.column),
                                     std::min(s.anchor_row, row), std::max(s.anchor_row, row)};
  else
    s.selection.reset();
}

void go_to_bookmark(studio_session& s, const bookmark& to) {
  move(s, s.column, to.row, false);
  s.message = "bookmark at row " + std::to_string(to.row) + (to.text.empty() ? "" : ": " + to.text);
}

void jump_to_bookmark(studio_session& s, bool forward) {
  const bookmark* to = bookmark_beside(s.editor.state(), play_whole_row(s.play), forward);
  if (!to) {
    s.message = forward ? "no bookmark after this row" : "no bookmark before this row";
    return;
  }
  go_to_bookmark(s, *to);
}

void jump_to_key(studio_session& s, bool forward) {
  const row_key* to = key_beside(s.editor.state(), session_cursor_track(s), play_whole_row(s.play), forward);
  const std::string track(tracks::kTrackNames[std::size_t(session_cursor_track(s))]);
  if (!to) {
    s.message = "no key of " + track + (forward ? " after this row" : " before this row");
    return;
  }
  move(s, s.column, to->row, false);
  s.message = track + " row " + std::to_string(to->row) + ": " + tracks::key_value_text(to->value) + " " +
              std::string(tracks::kCurveNames[to->curve]);
}

// The list of bookmarks, numbered for a pick.
std::string bookmark_list(const studio_session& s) {
  const std::vector<bookmark>& marks = s.editor.state().bookmarks;
  if (marks.empty()) return "no bookmarks";
  std::string list = "bookmarks:";
  for (std::size_t i = 0; i < marks.size(); ++i)
    list += " " + std::to_string(i + 1) + ") " + std::to_string(marks[i].row) +
            (marks[i].text.empty() ? "" : " " + marks[i].text);
  return list;
}

// A whole number typed (a row, a bookmark's number) from `low` to `high`; false with the message.
bool typed_number(studio_session& s, std::string_view what, int low, int high, int& number) {
  const std::string& text = s.entry->text;
  number = 0;
  const bool digits = !text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) number = std::stoi(text);
  if (digits && number >= low && number <= high) return true;
  s.message = std::string(what) + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
              ", not '" + text + "'";
  return false;
}

// Carries the entry out; false (the entry kept, the message saying why) when its text cannot be.
bool set_entry(studio_session& s) {
  const int row = play_whole_row(s.play);
  const std::string& text = s.entry->text;
  std::string& m = s.message;
  switch (s.entry->kind) {
    case entry_kind::value: {
      int steps = 0;
      if (const std::string error = tracks::key_value_steps(text, steps); !error.empty()) {
        m = error + ": Enter sets a plain decimal, Escape cancels";
        return false;
      }
      s.editor.set_value(session_cursor_track(s), row, steps, m);
      break;
    }
    case entry_kind::row: {
      int to = 0;
      if (!typed_number(s, "go to row", 0, kLastRow, to)) return false;
      move(s, s.column, to, false);
      m = "row " + std::to_string(to);
      break;
    }
    case entry_kind::bookmark:
      if (!s.editor.set_bookmark(row, text, m)) return false;
      break;
    case entry_kind::bookmark_pick: {
      const std::vector<bookmark>& marks = s.editor.state().bookmarks;
      int pick = 0;
      if (marks.empty()) {
        m = "no bookmarks";
        break;
      }
      if (!typed_number(s, "a bookmark's number", 1, int(marks.size()), pick)) return false;
      go_to_bookmark(s, bookmark(marks[std::size_t(pick - 1)]));
      break;
    }
    case entry_kind::scale: s.editor.scale_values(cursor_block(s), text, m); break;
    case entry_kind::offset: s.editor.offset_values(cursor_block(s), text, m); break;
  }
  s.entry.reset();
  return true;
}

constexpr const char* kEntryWords[] = {"value", "go to row", "bookmark's text", "bookmark number", "scale by",
                                       "offset by"};

void open_entry(studio_session& s, entry_kind kind) {
  s.entry = studio_session::typed{kind, {}};
  if (kind == entry_kind::bookmark)
    if (const bookmark* mark = bookmark_at(s.editor.state(), play_whole_row(s.play)))
      s.entry->text = mark->text;
  if (kind == entry_kind::bookmark_pick) s.message = bookmark_list(s);
}

// The keys (or the selection's) moved a row, the cursor and the selection with them.
void move_keys_and_cursor(studio_session& s, int rows) {
  if (!s.editor.move_keys(cursor_block(s), rows, s.message)) return;
  const std::optional<cell_block> selection = s.selection;
  move(s, s.column, play_whole_row(s.play) + rows, false);
  if (selection) {
    s.selection = cell_block{selection->first_column, selection->last_column, selection->first_row + rows,
                                     selection->last_row + rows};
    s.anchor_row += rows;
  }
}

// Folds the column's group into its first column, or unfolds it.
void fold(studio_session& s, int column) {
  const int first = group_start(s, column);
  const std::string group(group_of_column(s, first));
  if (group.empty()) {
    s.message = "no group to fold there";
    return;
  }
  s.folded[std::size_t(first)] = !s.folded[std::size_t(first)];
  if (!session_column_shown(s, s.column)) s.column = first;
  s.message = group + (s.folded[std::size_t(first)] ? " folded" : " unfolded");
}

// The context of the keys typed into the entry: a bookmark's text takes letters too.
key_context entry_context(const studio_session& s) {
  return s.entry->kind == entry_kind::bookmark ? key_context::naming : key_context::typing;
}

}  // namespace

studio_session::studio_session(studio_options given, int song_rows)
    : options(std::move(given)), editor(key_state{}), song(song_rows) {
  keys_file.path = options.keys_path;
  shader_file.path = options.shader_path;
}

int session_cursor_track(const studio_session& s) { return s.document.columns()[std::size_t(s.column)]; }

bool session_column_shown(const studio_session& s, int column) {
  if (column < 0 || column >= show::kKeyframeTracks) return false;
  const int first = group_start(s, column);
  return first == column || !s.folded[std::size_t(first)];
}

const std::string* session_cell_entry(const studio_session& s) {
  return s.entry && s.entry->kind == entry_kind::value ? &s.entry->text : nullptr;
}

int session_picture_width(const studio_session& s) { return std::max(1, s.options.width / s.scale); }
int session_picture_height(const studio_session& s) { return std::max(1, s.options.height / s.scale); }
std::string session_shader_name(const studio_session& s) { return file_name(s.shader_file.path); }

bool session_read_keys(studio_session& s, std::string& error) {
  watched_file_changed(s.keys_file);
  if (!load_keys(s)) {
    error = s.keys_error;
    return false;
  }
  s.editor = key_editor(s.document.keys());
  s.editor.set_columns(s.document.columns());
  s.packed_revision.reset();  // a new editor counts its revisions from 0 again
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
    s.message = session_shader_name(s) + " reloaded";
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
    case move_to_cell: move(s, action.column, arg, false); break;
    case jump_key: jump_to_key(s, arg > 0); break;
    case select_rows: move(s, s.column, row + arg, true); break;
    case select_to_row: move(s, s.column, arg, true); break;
    case select_columns: move(s, s.column + arg, row, true); break;
    case select_to_cell: move(s, action.column, arg, true); break;
    case entry_start: s.entry = studio_session::typed{entry_kind::value, std::string(1, char(arg))}; break;
    case entry_open: open_entry(s, entry_kind(arg)); break;
    case entry_type:
      if (s.entry) s.entry->text += char(arg);
      break;
    case entry_erase:
      if (s.entry && !s.entry->text.empty()) s.entry->text.pop_back();
      break;
    case entry_set:
      if (s.entry) set_entry(s);
      break;
    case entry_cancel:
      if (s.entry) m = std::string(kEntryWords[int(s.entry->kind)]) + " cancelled";
      s.entry.reset();
      break;
    case insert_row: s.editor.insert_row(cursor_block(s), m); break;
    case delete_row: s.editor.delete_row(cursor_block(s), m); break;
    case move_keys: move_keys_and_cursor(s, arg); break;
    case toggle_compact:
      s.compact = !s.compact;
      m = s.compact ? "compact grid" : "full grid";
      break;
    case fold_group: fold(s, std::clamp(action.column, 0, show::kKeyframeTracks - 1)); break;
    case next_curve: s.editor.next_curve(session_cursor_track(s), row, m); break;
    case remove_key: s.editor.remove(session_cursor_track(s), row, m); break;
    case nudge: s.editor.nudge(session_cursor_track(s), row, arg, m); break;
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

const key_binding* session_binding(const studio_session& s, const key_press& press, session_action& action) {
  if (s.entry)
    if (const key_binding* b = key_binding_find(press, entry_context(s), action)) return b;
  return key_binding_find(press, s.show_grid ? key_context::grid : key_context::no_grid, action);
}

window_request session_press(studio_session& s, const key_press& press) {
  session_action action{studio_action::close};
  if (key_press_is_modifier(press)) return window_request::none;  // a modifier alone changes nothing
  bool carried_out = false;
  if (s.entry) {
    if (key_binding_find(press, entry_context(s), action)) return session_apply(s, action);
    // Any other key carries the entry out first (a value is set, never dropped), then does its
    // own; an entry that cannot be carried out stays, and the key waits.
    if (!set_entry(s)) return window_request::redraw;
    carried_out = true;
  }
  if (key_binding_find(press, s.show_grid ? key_context::grid : key_context::no_grid, action))
    return session_apply(s, action);
  return carried_out ? window_request::redraw : window_request::none;
}

void session_sync(studio_session& s) {
  if (s.editor.revision() == s.packed_revision) return;
  s.packed_revision = s.editor.revision();
  const std::vector<std::uint8_t> block = key_state_pack(s.editor.state());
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
  if (s.entry && s.entry->kind != entry_kind::value)
    line += "  |  " + std::string(kEntryWords[int(s.entry->kind)]) + ": " + s.entry->text + "_";
  // The message, unless the line says it already (a loop set is shown as the loop).
  if (!s.message.empty() && line.find(s.message) == std::string::npos) line += "  |  " + s.message;
  return line;
}
