// One studio session, without a window: the files, the keys being edited and their document,
// the play state, the grid's cursor, selection and entry, and what the status line says. It
// changes only through actions (studio_actions.h), given as such or as keys pressed through the
// binding table; what needs the window's GL (building a shader, setting the picture up at
// another scale) comes back as a request that the window carries out.
//
//   studio_session s{options};
//   session_read_files(s, error);          before the window: an error ends the studio (2)
//   ... window, picture, sound ...
//   s.play = studio_play_from(options, device);
//   each loop: session_press(s, key) per key, or session_apply(s, action); then carry out the
//              request; session_apply(s, {studio_action::close}) on a close request;
//              session_check_files(s) now and then (a rebuild_shader request answered with
//              session_shader_built); session_sync(s) before drawing; s.quit ends
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "studio/key_bindings.h"
#include "studio/key_document.h"
#include "studio/key_editor.h"
#include "studio/studio_actions.h"
#include "studio/studio_files.h"
#include "studio/studio_options.h"
#include "studio/studio_play.h"
#include "studio/studio_song.h"
#include "tracks/eval_tracks.h"

struct studio_session {
  explicit studio_session(studio_options given);

  studio_options options;
  watched_file keys_file, shader_file;
  studio::key_document document;
  studio::key_editor editor;
  std::string shader_text;                 // the last shader text that built
  std::optional<std::string> shader_candidate;  // a changed shader, until the window has built it
  // What the picture and the grid draw from, packed from the editor's keys.
  track_cursor picture_tracks, grid_tracks;
  unsigned packed_revision = 0;
  std::string keys_error, shader_error;    // a file's error, until it is mended
  std::string message;                     // the last thing done or refused
  bool disk_changed = false;               // the keys file changed outside while modified
  bool overwrite_armed = false;            // the next Ctrl+S overwrites that change
  bool quit_armed = false;                 // the next Escape quits without saving
  bool quit = false;
  studio_play play;
  int column = 0;                          // the cursor's column in the grid
  std::optional<studio::cell_block> selection;
  int anchor_column = 0, anchor_row = 0;   // where the selection began
  struct typed {
    entry_kind kind;
    std::string text;
  };
  std::optional<typed> entry;              // a value, a row, a bookmark's text, ... being typed
  bool show_grid = true;
  bool compact = false;                    // every track's column narrow
  std::array<bool, show::kKeyframeTracks> folded{};  // by column: its group folded into its first column
  int scale = 1;                           // the picture at 1/scale of --size
  studio_song song;                        // the song file and the song played
};

// What the window is to do after an action or a look at the files.
enum class window_request : std::uint8_t {
  none,
  redraw,          // draw again
  rescale,         // set the picture up at picture_width × picture_height; failing ends the studio
  rebuild_shader,  // build shader_candidate at the picture's size, then session_shader_built
};

// The track in the cursor's column.
int cursor_track(const studio_session& s);
// Whether the grid shows the column (not folded away into its group's first column).
bool session_column_shown(const studio_session& s, int column);
// The value being typed into the cursor's cell, or null (other entries show in the status line).
const std::string* session_cell_entry(const studio_session& s);
int picture_width(const studio_session& s);
int picture_height(const studio_session& s);
// The shader file's name, for its errors.
std::string shader_name(const studio_session& s);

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
// One key pressed, through the binding table: a value being typed takes its own keys first, and
// any other key without Ctrl or Alt ends it before doing its own.
window_request session_press(studio_session& s, const key_press& press);
// After edits: the packed keys and the text kept for a signal.
void session_sync(studio_session& s);

bool session_modified(const studio_session& s);
std::string session_error(const studio_session& s);
std::string session_title(studio_session& s);
std::string session_status(const studio_session& s, float fps);
