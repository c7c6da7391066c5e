// One studio session: the files, the keys being edited and their document, the play state, the
// grid's cursor, selection and entry, and what the status line says. Keys pressed become
// edits, moves and saves here.
//
//   studio_session s{options};
//   session_read_files(s, error);          before the window: an error ends the studio (2)
//   ... window, picture, sound ...
//   s.play = studio_play_from(options);
//   each loop: session_key(s, key, error) per key; session_close(s) on a close request;
//              session_check_files(s) now and then; session_sync(s) before drawing; s.quit ends
#pragma once
#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "studio/key_document.h"
#include "studio/key_editor.h"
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
  // What the picture and the grid draw from, packed from the editor's keys.
  track_cursor picture_tracks, grid_tracks;
  unsigned packed_revision = 0;
  std::string keys_error, shader_error;    // a file's error, until it is mended
  std::string message;                     // the last thing done or refused
  bool disk_changed = false;               // the keys file changed outside while modified
  bool quit_armed = false;                 // the next Escape quits without saving
  bool quit = false;
  studio_play play;
  int column = 0;                          // the cursor's column in the grid
  std::optional<studio::cell_block> selection;
  int anchor_column = 0, anchor_row = 0;   // where the selection began
  std::optional<std::string> entry;        // a value being typed
  bool show_grid = true;
  int scale = 1;                           // the picture at 1/scale of --size
  studio_song song;                        // the song file and the song played
};

// The track in the cursor's column.
int cursor_track(const studio_session& s);
int picture_width(const studio_session& s);
int picture_height(const studio_session& s);

// Reads the keys file and the shader, and starts rendering the song; false with one line.
bool session_read_files(studio_session& s, std::string& error);
// Reloads what changed on disk (not the keys over unsaved edits; a song by rendering it); true
// when any file changed, so that the picture and the status line are drawn again.
bool session_check_files(studio_session& s);
// One key press. False when it failed beyond repair (`error`: the picture at a new scale).
bool session_key(studio_session& s, const SDL_Keysym& key, std::string& error);
// Escape or closing the window: quits, or first asks when there are unsaved edits.
void session_close(studio_session& s);
// After edits: the packed keys and the text kept for a signal.
void session_sync(studio_session& s);

bool session_modified(const studio_session& s);
std::string session_error(const studio_session& s);
std::string session_title(studio_session& s);
std::string session_status(const studio_session& s, float fps);
