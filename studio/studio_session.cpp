// The studio's session: actions carried out as edits, moves, saves and reloads, and what the
// status line and the title say.
#include "studio/studio_session.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/show_constants.h"
#include "studio/file_save.h"
#include "studio/song_instrument.h"
#include "studio/studio_title.h"
#include "studio/studio_unsaved.h"
#include "synth/song.h"
#include "tracks/slot_names.h"
#include "tracks/keys_text.h"
#include "visuals/shader_file.h"

namespace {

constexpr int kLastRow = show::kRows - 1;

// When the path has no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is
// returned.
std::string file_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Reads the keys file into the document and the editor; false (with keys_error) keeps them.
bool load_keys(studio_session& s) {
  std::string bytes, text, error;
  // A failure in either the file read or the parse leaves the document and the editor as they
  // were. Only the error is recorded.
  if (!watched_file_read(s.keys_file, bytes, text, error) || !s.document.read(text, s.keys_file.path, error)) {
    s.keys_error = error;
    s.message = error;
    return false;
  }
  // These bytes are what a later save compares the file on disk with, as for the song.
  s.keys_file.known = std::move(bytes);
  s.editor.replace(s.document.keys());
  s.editor.set_columns(s.document.columns());
  s.keys_error.clear();
  s.disk_changed = false;
  return true;
}

// The keys count as modified whenever the editor's state differs from the document's last read,
// whether that came from a load or a save.
bool keys_modified(const studio_session& s) { return s.editor.state() != s.document.keys(); }

// Reads the song file into the song document and the song editor; false with one line.
bool read_song_document(studio_session& s, std::string& error) {
  std::string bytes, text;
  if (!watched_file_read(s.song.file, bytes, text, error) || !s.song_doc.read(text, s.options.song_path, error))
    return false;
  s.song.file.known = std::move(bytes);  // what a save compares the file on disk with
  // The first read creates the song editor from the document. Later reads replace its cells in the
  // existing editor.
  if (s.song_edits)
    s.song_edits->replace(s.song_doc.cells());
  else
    s.song_edits.emplace(s.song_doc);
  // Setting song_heard to the current revision keeps session_sync from sending this state to be
  // heard again.
  s.song_heard = s.song_edits->revision();  // the re-renderer reads the file itself
  s.song_disk_changed = false;
  return true;
}

// Saves the song file; false when a change on disk holds the save back until a second Ctrl+S.
bool save_song(studio_session& s) {
  const std::string& path = s.options.song_path;
  const std::string text = s.song_doc.text_with(s.song_edits->state());
  std::string error;
  // Only changed_on_disk returns false. A failed save still returns true, so the caller goes on to
  // save the keys.
  switch (watched_file_save(s.song.file, text, error)) {
    case save_result::changed_on_disk:
      s.message = file_name(path) + " changed on disk: Ctrl+S again overwrites it";
      return false;
    case save_result::failed: s.message = "not saved: " + error; return true;
    case save_result::saved: break;
  }
  // Re-reading the written text makes the document's cells equal the editor's, so
  // session_song_modified turns false.
  s.song_doc.read(text, path, error);  // what was just written reads as the editor's cells
  // Empty text is what session_sync also passes when nothing is modified.
  studio_unsaved_keep(path, "");
  s.song_disk_changed = false;
  s.message = "saved " + path;
  return true;
}

void save_keys(studio_session& s) {
  const std::string text = s.document.text_with(s.editor.state());
  std::string error;
  switch (watched_file_save(s.keys_file, text, error)) {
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

// The cursor's column in the grid shown.
int view_column(const studio_session& s) { return s.show_song ? s.song_column : s.column; }

// Returns the selection when there is one. Otherwise it returns a one-cell block at the cursor's
// column and whole row.
cell_block cursor_block(const studio_session& s) {
  const int row = play_whole_row(s.play);
  return s.selection.value_or(cell_block{view_column(s), view_column(s), row, row});
}

std::string_view group_of_column(const studio_session& s, int column) {
  // The group is the track name's part before its first '#'. A name with no '#' has no group and
  // gives an empty view.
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
  // The anchor is taken only when a selection begins. Later selecting moves grow the block from
  // the same corner.
  if (selecting && !s.selection) {
    s.anchor_column = view_column(s);
    s.anchor_row = from_row;
  }
  if (s.show_song) {
    s.song_column = std::clamp(column, 0, show::kMusicTracks - 1);
    column = s.song_column;
  } else {
    // The direction of the move decides which way folded columns are skipped. For example, from
    // column 4 to a hidden column 5, the step is +1, so the cursor tries 6 next.
    const int step = column < s.column ? -1 : 1;
    column = std::clamp(column, 0, show::kKeyframeTracks - 1);
    while (column >= 0 && column < show::kKeyframeTracks && !session_column_shown(s, column)) column += step;
    // A walk that runs off either edge leaves the cursor in its current column.
    if (column < 0 || column >= show::kKeyframeTracks) column = s.column;
    s.column = column;
  }
  row = std::clamp(row, 0, kLastRow);
  // Seeking also happens when the row is unchanged but the play position is mid-row, so a move
  // onto the same row snaps playback to the row's start.
  if (row != from_row || play_row(s.play) != float(row)) play_seek_row(s.play, row);
  if (selecting)
    s.selection = cell_block{std::min(s.anchor_column, column), std::max(s.anchor_column, column),
                                     std::min(s.anchor_row, row), std::max(s.anchor_row, row)};
  else
    s.selection.reset();
}

void go_to_bookmark(studio_session& s, const bookmark& to) {
  move(s, s.column, to.row, false);
  s.message = "bookmark at row " + std::to_string(to.row) + (to.text.empty() ? "" : ": " + to.text);
}

void jump_to_bookmark(studio_session& s, bool forward) {
  // bookmark_beside looks from the whole row that keys act at. A null result means there is no
  // mark in that direction.
  const bookmark* to = bookmark_beside(s.editor.state(), play_whole_row(s.play), forward);
  if (!to) {
    s.message = forward ? "no bookmark after this row" : "no bookmark before this row";
    return;
  }
  go_to_bookmark(s, *to);
}

void jump_to_key(studio_session& s, bool forward) {
  // The key is searched only in the cursor's track, from the row keys act at.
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
  // Only 1 to 6 plain digits are accepted, so std::stoi cannot overflow an int. Signs, spaces and
  // empty text fail. For example, "0012" reads as 12.
  const bool digits = !text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) number = std::stoi(text);
  if (digits && number >= low && number <= high) return true;
  s.message = std::string(what) + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
              ", not '" + text + "'";
  return false;
}

// Sets a note typed into the cursor's cell of the song grid, and auditions it.
void set_note(studio_session& s, int code) {
  // The note is auditioned only when set_code accepted it and the code lies above kNoteHold. Hold
  // codes and codes at or below it are set silently.
  if (s.song_edits->set_code(s.song_column, play_whole_row(s.play), code, s.message) && code > vx::kNoteHold)
    studio_song_audition(s.song, s.song_column, code);
}

// Carries the entry out; false (the entry kept, the message saying why) when its text cannot be.
bool set_entry(studio_session& s) {
  // Every case that returns false keeps the entry and its text for correction. Only a case that
  // was carried out reaches the reset at the end.
  const int row = play_whole_row(s.play);
  const std::string& text = s.entry->text;
  std::string& m = s.message;
  switch (s.entry->kind) {
    case entry_kind::value: {
      if (s.show_song) {
        int code = 0;
        // In the song grid, a value entry is a note code from 0 to 255 rather than a key value.
        if (!typed_number(s, "a note code", 0, 255, code)) return false;
        set_note(s, code);
        break;
      }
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
      move(s, view_column(s), to, false);
      m = "row " + std::to_string(to);
      break;
    }
    case entry_kind::bookmark:
      if (!s.editor.set_bookmark(row, text, m)) return false;
      break;
    case entry_kind::bookmark_pick: {
      const std::vector<bookmark>& marks = s.editor.state().bookmarks;
      int pick = 0;
      // With no bookmarks, the pick closes with a message instead of asking for a number in an
      // empty range.
      if (marks.empty()) {
        m = "no bookmarks";
        break;
      }
      if (!typed_number(s, "a bookmark's number", 1, int(marks.size()), pick)) return false;
      go_to_bookmark(s, bookmark(marks[std::size_t(pick - 1)]));
      break;
    }
    case entry_kind::order: {
      int pattern = 0;
      if (!typed_number(s, "a pattern number", 0, 255, pattern)) return false;
      // The order entry sets the pattern for the pattern that holds the cursor's row, which is row
      // / kRowsPerPattern.
      s.song_edits->set_order(s.song_column, row / show::kRowsPerPattern, pattern, m);
      break;
    }
    case entry_kind::scale: s.editor.scale_values(cursor_block(s), text, m); break;
    case entry_kind::offset: s.editor.offset_values(cursor_block(s), text, m); break;
  }
  s.entry.reset();
  return true;
}

// This array is indexed by int(entry->kind), so its order must follow entry_kind's.
constexpr const char* kEntryWords[] = {"value", "go to row", "bookmark's text", "bookmark number", "scale by",
                                       "offset by", "pattern number"};

void open_entry(studio_session& s, entry_kind kind) {
  s.entry = studio_session::typed{kind, {}};
  // A bookmark entry on a row that already has a mark starts with that mark's text, so Enter keeps
  // or edits it.
  if (kind == entry_kind::bookmark)
    if (const bookmark* mark = bookmark_at(s.editor.state(), play_whole_row(s.play)))
      s.entry->text = mark->text;
  if (kind == entry_kind::bookmark_pick) s.message = bookmark_list(s);
}

// The keys (or the selection's) moved a row, the cursor and the selection with them.
void move_keys_and_cursor(studio_session& s, int rows) {
  // The cursor moves only when the editor moved the keys. A refused move leaves the cursor and the
  // selection where they are.
  if (!s.editor.move_keys(cursor_block(s), rows, s.message)) return;
  // The selection is saved first because the non-selecting move below resets it. It is then put
  // back shifted by `rows`, together with its anchor.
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
  // The folded flag is kept only at the group's first column, which stays shown while the rest of
  // the group hides.
  s.folded[std::size_t(first)] = !s.folded[std::size_t(first)];
  // If the cursor's column has just been hidden, the cursor moves to the group's first column.
  if (!session_column_shown(s, s.column)) s.column = first;
  s.message = group + (s.folded[std::size_t(first)] ? " folded" : " unfolded");
}

// The context of the keys pressed while nothing is typed: the grid shown, if any.
key_context grid_context(const studio_session& s) {
  return !s.show_grid ? key_context::no_grid : s.show_song ? key_context::song : key_context::grid;
}

// The context of the keys typed into the entry: a bookmark's text takes letters too.
key_context entry_context(const studio_session& s) {
  return s.entry->kind == entry_kind::bookmark ? key_context::naming : key_context::typing;
}

// Counts the editors' new steps into the one history.
void note_steps(studio_session& s) {
  // The history holds one char per step, 'k' for the keys editor and 's' for the song editor. A
  // call appends at most one char per editor whose revision moved since the last call. Any new
  // step clears redo.
  const unsigned song = s.song_edits ? s.song_edits->revision() : 0;
  if (s.editor.revision() != s.keys_seen) s.undo_steps += 'k';
  if (song != s.song_seen) s.undo_steps += 's';
  if (s.editor.revision() != s.keys_seen || song != s.song_seen) s.redo_steps.clear();
  s.keys_seen = s.editor.revision();
  s.song_seen = song;
}

// Undoes (or redoes) the history's last step in the editor it belongs to.
void step_back(studio_session& s, bool undo) {
  std::string& from = undo ? s.undo_steps : s.redo_steps;
  std::string& to = undo ? s.redo_steps : s.undo_steps;
  if (from.empty()) {
    s.message = undo ? "nothing to undo" : "nothing to redo";
    return;
  }
  // The step is popped even when the editor refused it. It moves to the other list only when the
  // editor did it.
  const char step = from.back();
  const bool done = step == 'k' ? (undo ? s.editor.undo(s.message) : s.editor.redo(s.message))
                                : (undo ? s.song_edits->undo(s.message) : s.song_edits->redo(s.message));
  from.pop_back();
  if (done) to += step;
  // The seen revisions are re-read so that the next note_steps does not count this undo or redo as
  // a new step.
  s.keys_seen = s.editor.revision();
  s.song_seen = s.song_edits ? s.song_edits->revision() : 0;
}

// The note code is (octave + 2) * 12 + semitone. For example, octave 4 with semitone 0 gives code
// 72.
void play_note(studio_session& s, int semitone) { set_note(s, (s.octave + 2) * 12 + semitone); }

}  // namespace

studio_session::studio_session(studio_options given, int song_rows)
    : options(std::move(given)), editor(key_state{}), song(song_rows) {
  keys_file.path = options.keys_path;
  shader_file.path = options.shader_path;
}

int session_cursor_track(const studio_session& s) { return s.document.columns()[std::size_t(s.column)]; }

bool session_column_shown(const studio_session& s, int column) {
  // A column is hidden only when it is not the first of its group and that first column is folded.
  if (column < 0 || column >= show::kKeyframeTracks) return false;
  const int first = group_start(s, column);
  return first == column || !s.folded[std::size_t(first)];
}

const std::string* session_cell_entry(const studio_session& s) {
  return s.entry && s.entry->kind == entry_kind::value ? &s.entry->text : nullptr;
}

bool session_moving(const studio_session& s) { return s.play.playing || s.keys_held; }
std::string session_shader_name(const studio_session& s) { return file_name(s.shader_file.path); }

bool session_read_keys(studio_session& s, std::string& error) {
  watched_file_changed(s.keys_file);
  if (!load_keys(s)) {
    error = s.keys_error;
    return false;
  }
  // A new editor built from the document replaces the old one and its history.
  s.editor = key_editor(s.document.keys());
  s.editor.set_columns(s.document.columns());
  s.packed_revision.reset();  // a new editor counts its revisions from 0 again
  s.message.clear();
  return true;
}

bool session_read_files(studio_session& s, std::string& error) {
  watched_file_changed(s.shader_file);
  // The files are read in order (keys, shader, song, song document), and reading stops at the
  // first failure, with its error.
  if (!session_read_keys(s, error) || !shader_file_read(s.shader_file.path, s.shader_text, error) ||
      !studio_song_read(s.song, s.options.song_path, error) || !read_song_document(s, error))
    return false;
  // Marking the loaded revisions as seen keeps loading from adding steps to the undo history.
  s.keys_seen = s.editor.revision();
  s.song_seen = s.song_edits->revision();
  return true;
}

window_request session_check_files(studio_session& s) {
  bool changed = watched_file_changed(s.keys_file);
  if (changed) {
    // Unmodified keys are reloaded from disk. Modified keys are kept, and the warning is given
    // once until a load or save clears disk_changed.
    if (!keys_modified(s)) {
      if (load_keys(s)) s.message = file_name(s.keys_file.path) + " reloaded";
    } else if (!s.disk_changed) {
      s.disk_changed = true;
      s.message = file_name(s.keys_file.path) + " changed on disk; the edits here are kept: Ctrl+S twice overwrites it";
    }
  }
  if (watched_file_changed(s.shader_file)) {
    changed = true;
    std::string text, error;
    // A shader that reads becomes a candidate for the window to build. The text in use changes
    // only in session_shader_built.
    if (shader_file_read(s.shader_file.path, text, error)) {
      s.shader_candidate = std::move(text);
    } else {
      s.shader_error = error;
      s.message = error;
    }
  }
  if (studio_song_check_file(s.song, s.message)) {
    changed = true;
    std::string error;
    // When the song has an error, its document is left as it is.
    if (!s.song.error.empty()) {
    } else if (!session_song_modified(s)) {
      if (!read_song_document(s, error)) s.message = error;
    } else if (!s.song_disk_changed) {
      s.song_disk_changed = true;
      s.message = file_name(s.options.song_path) + " changed on disk and plays; the edits here are kept: Ctrl+S twice overwrites it";
    }
  }
  note_steps(s);
  // A pending candidate takes precedence over a plain redraw, so the window builds it and then
  // reports back through session_shader_built.
  if (s.shader_candidate) return window_request::rebuild_shader;
  return changed ? window_request::redraw : window_request::none;
}

// Expects shader_candidate to be set. A failed build keeps the previous shader_text and records
// the error.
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

namespace {

window_request apply(studio_session& s, session_action action) {
  using enum studio_action;
  const int row = play_whole_row(s.play);
  const int arg = action.arg;
  std::string& m = s.message;
  // Any action other than close disarms the quit, so quitting without saving needs two closes in a
  // row.
  if (action.kind != close) s.quit_armed = false;
  switch (action.kind) {
    case move_rows: move(s, view_column(s), row + arg, false); break;
    case move_to_row: move(s, view_column(s), arg, false); break;
    case move_columns: move(s, view_column(s) + arg, row, false); break;
    case move_to_cell: move(s, action.column, arg, false); break;
    case jump_key: jump_to_key(s, arg > 0); break;
    case select_rows: move(s, view_column(s), row + arg, true); break;
    case select_to_row: move(s, view_column(s), arg, true); break;
    case select_columns: move(s, view_column(s) + arg, row, true); break;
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
    case copy: s.show_song ? s.song_edits->copy(cursor_block(s), m) : s.editor.copy(cursor_block(s), m); break;
    case cut: s.show_song ? s.song_edits->cut(cursor_block(s), m) : s.editor.cut(cursor_block(s), m); break;
    case paste: s.show_song ? s.song_edits->paste(s.song_column, row, m) : s.editor.paste(s.column, row, m); break;
    case undo: step_back(s, true); break;
    case redo: step_back(s, false); break;
    case save: {
      // The song when it has edits, the keys when they have (or when neither has).
      const bool song = session_song_modified(s), keys = keys_modified(s) || !song;
      std::string said;
      bool song_done = true;
      if (song) {
        song_done = save_song(s);
        said = m;
      }
      if (keys && song_done) {  // not while the song's overwrite waits for its second Ctrl+S
        save_keys(s);
        said += (said.empty() ? "" : "; ") + m;
      }
      m = said;
      break;
    }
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
      s.preview.fixed = arg;
      preview_choose(s.preview, session_moving(s));
      break;
    case close:
      if (!session_modified(s) || s.quit_armed) {
        s.quit = true;
        break;
      }
      s.quit_armed = true;
      m = "unsaved edits: Ctrl+S saves them, Escape again quits without saving";
      break;
    case toggle_song:
      s.show_song = !s.show_song;
      s.show_grid = true;
      s.selection.reset();
      m = s.show_song ? "song grid" : "tracks grid";
      break;
    case song_note: play_note(s, arg); break;
    case song_octave:
      s.octave = std::clamp(s.octave + arg, 0, 9);
      m = "octave " + std::to_string(s.octave);
      break;
    case song_hold: s.song_edits->set_code(s.song_column, row, vx::kNoteHold, m); break;
    case song_release: s.song_edits->set_code(s.song_column, row, vx::kNoteRelease, m); break;
    case song_transpose: s.song_edits->transpose(cursor_block(s), arg, m); break;
    case song_unique: s.song_edits->make_unique(s.song_column, row / show::kRowsPerPattern, m); break;
    case order_start: open_entry(s, entry_kind::order); break;
    case mute:
    case solo: {
      track_bits& bits = action.kind == mute ? s.muted : s.soloed;
      // Flips the song column's bit, and session_sync re-hears the song because listening_changed
      // is set.
      bits ^= track_bits(1u << s.song_column);
      s.listening_changed = true;
      m = s.song_doc.track_names()[std::size_t(s.song_column)] + ((bits >> s.song_column & 1) ? (action.kind == mute ? " muted" : " soloed") : (action.kind == mute ? " heard" : " not soloed"));
      break;
    }
    case set_operand:
    case drag_operand: {
      int unit = 0, byte = 0, value = 0;
      // Splits the action's argument into unit, byte and value for the song editor. A drag is
      // passed on as a flag.
      song_operand_of(arg, unit, byte, value);
      s.song_edits->set_operand(s.song_column, unit, byte, value, action.kind == drag_operand, m);
      break;
    }
  }
  // Every action asks for a redraw, whether or not it changed anything.
  return window_request::redraw;
}

}  // namespace

window_request session_apply(studio_session& s, session_action action) {
  note_steps(s);  // an entry carried out by the key before this action counts first
  const window_request request = apply(s, action);
  // Counts the steps made by this action itself.
  note_steps(s);
  return request;
}

const key_binding* session_binding(const studio_session& s, const key_press& press, session_action& action) {
  // While an entry is open, its own bindings are tried first, and the grid's bindings come after.
  if (s.entry)
    if (const key_binding* b = key_binding_find(press, entry_context(s), action)) return b;
  return key_binding_find(press, grid_context(s), action);
}

window_request session_press(studio_session& s, const key_press& press) {
  session_action action{studio_action::close};
  if (key_press_is_modifier(press)) return window_request::none;  // a modifier alone changes nothing
  bool carried_out = false;
  if (s.entry) {
    // A key bound in the entry's context acts on the entry directly.
    if (key_binding_find(press, entry_context(s), action)) return session_apply(s, action);
    // Any other key carries the entry out first (a value is set, never dropped), then does its
    // own; an entry that cannot be carried out stays, and the key waits.
    if (!set_entry(s)) return window_request::redraw;
    carried_out = true;
  }
  // Returns a redraw even for an unbound key when an entry was just carried out, because the entry
  // is gone from the screen.
  if (key_binding_find(press, grid_context(s), action)) return session_apply(s, action);
  return carried_out ? window_request::redraw : window_request::none;
}

void session_sync(studio_session& s) {
  // The song is heard again when its editor's revision or the mute and solo bits changed since the
  // last sync.
  if (s.song_edits && (s.song_edits->revision() != s.song_heard || s.listening_changed)) {
    s.song_heard = s.song_edits->revision();
    s.listening_changed = false;
    song_text::song_file edited;
    std::string error;
    if (s.song_doc.song_with(s.song_edits->state(), edited, error)) {  // the editor let no other in
      if (!song_silence_tracks(edited, track_bits_heard(s.muted, s.soloed)))
        s.message = "mute and solo need a pattern of releases: the song has 256 patterns and none";
      studio_song_hear(s.song, std::move(edited));
    }
    studio_unsaved_keep(s.options.song_path,
                        session_song_modified(s) ? s.song_doc.text_with(s.song_edits->state()) : std::string());
  }
  // packed_revision is reset by session_read_keys, so a new editor is always packed at least once.
  if (s.editor.revision() == s.packed_revision) return;
  s.packed_revision = s.editor.revision();
  // Both cursors start from the same packed block, one for the picture and one for the grid.
  const std::vector<std::uint8_t> block = key_state_pack(s.editor.state());
  s.picture_tracks = tracks::track_cursor(block);
  s.grid_tracks = tracks::track_cursor(block);
  studio_unsaved_keep(s.keys_file.path, keys_modified(s) ? s.document.text_with(s.editor.state()) : std::string());
}

bool session_song_modified(const studio_session& s) {
  return s.song_edits && s.song_edits->state() != s.song_doc.cells();
}

bool session_modified(const studio_session& s) { return keys_modified(s) || session_song_modified(s); }

std::string session_error(const studio_session& s) {
  std::string errors;
  // Joins the non-empty errors of the shader, the keys and the song with "; ".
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
  // Rendering shows only after a save has started a re-render.
  t.rendering = s.song.saves > 0 && s.song.songs.progress().rendering;
  if (s.options.title_counts) {
    t.pictures = s.pictures;
    t.first_row = s.first_row;
  }
  return studio_title(t);
}

std::string session_status(const studio_session& s, float fps) {
  const std::uint32_t position = play_position(s.play);
  char head[160];
  std::snprintf(head, sizeof head, "row %7.2f  %6.2f s  %5.1f fps  %s", double(tracks::row_position(position)),
                tracks::position_seconds(position), double(fps), s.play.playing ? "playing" : "paused ");
  std::string line = head;
  if (const std::string scale = preview_words(s.preview); !scale.empty()) line += "  " + scale;
  if (play_looping(s.play))
    line += "  loop " + std::to_string(int(s.play.loop_start)) + "-" + std::to_string(int(s.play.loop_end));
  if (session_modified(s)) line += "  modified";
  if (const std::string render = studio_song_progress(s.song); !render.empty()) line += "  " + render;
  const std::string error = session_error(s);
  // An error takes the place of the entry and the message on the status line.
  if (!error.empty()) return line + "  |  error: " + error;
  if (s.entry && s.entry->kind != entry_kind::value)
    line += "  |  " + std::string(kEntryWords[int(s.entry->kind)]) + ": " + s.entry->text + "_";
  // The message, unless the line says it already (a loop set is shown as the loop).
  if (!s.message.empty() && line.find(s.message) == std::string::npos) line += "  |  " + s.message;
  return line;
}
