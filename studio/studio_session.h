// One studio session, without a window: the files, the keys being edited and their document,
// the play state, the grid's cursor, selection and entry, and what the status line says. It
// changes only through actions (studio_actions.h), given as such or as keys pressed through the
// binding table; what needs the window's GL (building a shader) comes back as a request that the
// window carries out. The picture's scale is chosen here (preview_scale.h), drawn by the window.
//
//   studio_session s{options};
//   session_read_files(s, error);          before the window: an error ends the studio (2)
//   ... window, picture, sound ...
//   s.play = studio_play_from(options, device);
//   each loop: session_press(s, key) per key, or session_apply(s, action); then carry out the
//              request; session_apply(s, {studio_action::close}) on a close request;
//              session_check_files(s) now and then (a rebuild_shader request answered with
//              session_shader_built); session_sync(s) before drawing, then
//              preview_choose(s.preview, session_moving(s)) for the picture's scale; s.quit ends
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "studio/key_bindings.h"
#include "studio/key_document.h"
#include "studio/key_editor.h"
#include "studio/preview_scale.h"
#include "studio/studio_actions.h"
#include "studio/studio_files.h"
#include "studio/studio_options.h"
#include "studio/studio_play.h"
#include "studio/song_document.h"
#include "studio/song_editor.h"
#include "studio/song_view.h"
#include "studio/studio_song.h"
#include "tracks/eval_tracks.h"

struct studio_session {
  // `song_rows`: how many rows of each song are rendered (the whole song unless a test asks less).
  explicit studio_session(studio_options given, int song_rows = show::kRows);

  studio_options options;
  watched_file keys_file, shader_file;
  key_document document;
  key_editor editor;
  std::string shader_text;                 // the last shader text that built
  std::optional<std::string> shader_candidate;  // a changed shader, until the window has built it
  // What the picture and the grid draw from, packed from the editor's keys.
  tracks::track_cursor picture_tracks, grid_tracks;
  std::optional<unsigned> packed_revision;  // the editor's revision packed; none: not yet
  std::string keys_error, shader_error;    // a file's error, until it is mended
  std::string message;                     // the last thing done or refused
  bool disk_changed = false;               // the keys file changed outside while modified
  bool quit_armed = false;                 // the next Escape quits without saving
  bool quit = false;
  studio_play play;
  int column = 0;                          // the cursor's column in the grid
  std::optional<cell_block> selection;
  int anchor_column = 0, anchor_row = 0;   // where the selection began
  struct typed {
    entry_kind kind;
    std::string text;
  };
  std::optional<typed> entry;              // a value, a row, a bookmark's text, ... being typed
  bool show_grid = true;
  int grid_first_column = 0;               // the first of the columns shown the grid shows
  int song_first_column = 0;               // the first music track the song grid shows
  bool compact = false;                    // every track's column narrow
  std::array<bool, show::kKeyframeTracks> folded{};  // by column: its group folded into its first column
  preview_scale preview;                   // the picture's scale, chosen or fixed
  bool keys_held = false;                  // a key is held down: its presses repeat
  // What the window reports, for the title under --title-counts: the pictures computed, the row
  // of the first frame presented.
  int pictures = 0;
  float first_row = -1;
  studio_song song;                        // the song file and the song played
  // The song being edited: its file's text kept line by line, the edits, the song grid.
  song_document song_doc;
  std::optional<song_editor> song_edits;   // once the song file is read
  unsigned song_heard = 0;                 // the song editor's revision last handed to be heard
  bool show_song = false;                  // the song grid in place of the tracks grid
  int song_column = 0;                     // the cursor's music track in the song grid
  int octave = 2;                          // the piano's lower octave (C-2 is note 48)
  // Listening only, never saved or exported: the music tracks muted and soloed (bit t: track t).
  track_bits muted = 0, soloed = 0;
  bool listening_changed = false;          // to be heard anew
  bool song_disk_changed = false;          // the song file changed outside while modified
  // The one undo history over both editors: which one each step belongs to ('k' keys, 's' song).
  std::string undo_steps, redo_steps;
  unsigned keys_seen = 0, song_seen = 0;   // the editors' revisions the history has counted
};

// What the window is to do after an action or a look at the files.
enum class window_request : std::uint8_t {
  none,
  redraw,          // draw again
  rebuild_shader,  // build shader_candidate at the picture's size, then session_shader_built
};

// The track in the cursor's column.
int session_cursor_track(const studio_session& s);
// Whether the grid shows the column (not folded away into its group's first column).
bool session_column_shown(const studio_session& s, int column);
// The value being typed into the cursor's cell, or null (other entries show in the status line).
const std::string* session_cell_entry(const studio_session& s);
// Whether the picture is to keep up with something moving: playing, or a key held down.
bool session_moving(const studio_session& s);
// The shader file's name, for its errors.
std::string session_shader_name(const studio_session& s);

// Reads the keys file and the shader, and starts rendering the song; false with one line.
bool session_read_files(studio_session& s, std::string& error);
// Reads the keys file alone (session_read_files' first step); false with one line.
bool session_read_keys(studio_session& s, std::string& error);
// Reloads what changed on disk (not the keys over unsaved edits; a song by rendering it):
// redraw when any file changed, rebuild_shader when the shader did.
window_request session_check_files(studio_session& s);
// The window's answer to rebuild_shader: empty `error` when the candidate built.
void session_shader_built(studio_session& s, const std::string& error);

// One action.
window_request session_apply(studio_session& s, session_action action);
// The binding a key pressed takes now (null: none), with its action: a value being typed takes
// its own keys first.
const key_binding* session_binding(const studio_session& s, const key_press& press, session_action& action);
// One key pressed, through session_binding; while something is typed, a key that is not the
// entry's carries the entry out first (a value is set, never dropped), then does its own; an
// entry that cannot be carried out stays, and the key does nothing. A modifier alone does nothing.
window_request session_press(studio_session& s, const key_press& press);
// After edits: the packed keys and the text kept for a signal.
void session_sync(studio_session& s);

bool session_modified(const studio_session& s);
bool session_song_modified(const studio_session& s);
std::string session_error(const studio_session& s);
std::string session_title(studio_session& s);
std::string session_status(const studio_session& s, float fps);
