// The song the studio plays: the song file, checked on each save and rendered by the
// re-renderer while the old song plays on, and what the grid, the picture and the status line
// show of the song handed over (each row's peak, the sync values, a render's progress).
//
//   studio_song song;
//   studio_song_read(song, path, error);   before the window: an error ends the studio (2)
//   each loop: studio_song_check_file(song, message) now and then;
//              studio_song_follow(song, row) before drawing
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/show_constants.h"
#include "studio/studio_files.h"
#include "synth/song_rerender.h"

struct studio_song {
  // `rows`: how many rows of each song are rendered (the whole song unless a test asks less).
  explicit studio_song(int rows = show::kRows) : songs(rows) {}

  watched_file file;
  song_rerender songs;  // renders on its own thread; the sound and the picture read through it
  std::string error;    // the file's error, until it is mended
  int saves = 0;        // good saves since the studio began
  // Each row's peak sample in the song handed over, and what they were taken from.
  std::vector<float> levels = std::vector<float>(show::kRows, 0.0f);
  int levels_song = 0;
  bool levels_whole = false;  // taken after the song's render had ended
};

// Reads, checks and starts rendering the song file at `path`; false with one line.
bool studio_song_read(studio_song& song, const std::string& path, std::string& error);
// Looks at the song file: after a save, a good song starts rendering and a broken one sets
// `error`. True when the file changed (`message` then says what became of it).
bool studio_song_check_file(studio_song& song, std::string& message);
// Hears an edited song (checked) at once: rendered like a saved one, from the first row it changes.
void studio_song_hear(studio_song& song, song_text::song_file edited);
// Plays note `code` of music track `track`'s instrument alone at once, over the song, for
// listening only (song_rerender::audition).
void studio_song_audition(studio_song& song, int track, int code);
// Tells the re-renderer the row played and takes the levels again when another song has been
// handed over or its render has ended. True when the levels changed.
bool studio_song_follow(studio_song& song, int row);

// The song played: 1 for the one the studio opened with, 2 for the first good save, and so
// on (a save overtaken by another before it was handed over is never played); 0 before any.
int studio_song_playing(studio_song& song);
// The sync record under the play position (bytes) in the song handed over; zeros before any.
void studio_song_sync_record(studio_song& song, std::uint32_t position, float* out);
// "song rendered to row R of ROWS (from row F), preview playing" (or "exact playing": what is
// heard, a parameter edit's preview or an exact render) while a render runs, "song not played:
// row R: ..." when the latest song gave a sample that is not finite, else empty.
std::string studio_song_progress(const studio_song& song);
