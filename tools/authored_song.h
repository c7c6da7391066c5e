// The song an author gives introtool with --song FILE in place of the built-in one.
//
//   authored_song song;
//   if (const int code = authored_song_read(song_path, song)) return code;
//   vx::begin_show_song(song.song());
#pragma once
#include <optional>
#include <string>

#include "synth/song.h"
#include "synth/song_text.h"

struct authored_song {
  std::optional<song_text::song_file> file;  // empty: the built-in song
  std::string path;                           // the file's path, as given

  // The song to play; it views `file`, so it is valid while this authored_song lives unmoved.
  vx::song song() const { return file ? file->song() : vx::builtin_song(); }
};

// Checks the song's render in the sound buffer (synth/render_check.h): returns 0, with the warning
// line printed if it goes beyond full scale (`clipped` says what becomes of that), or prints one
// line, naming the row, instrument and unit where it stops being finite, and returns 1.
int authored_song_check_render(const authored_song& song, const char* clipped);

// What a command that renders the whole song does with a render that goes wrong, for its help.
inline constexpr const char* kRenderCheckHelp =
    " A song whose sound is not finite (NaN or infinite) somewhere is refused in one line naming the first such row "
    "and the instrument and unit that made it, and nothing is written (exit 1); one that goes beyond full scale is "
    "used, with one warning line naming its peak and the first row beyond.";

// What --song does, for the help of each command that takes it.
inline constexpr const char* kSongOptionHelp =
    "the song from FILE (as synth/song.txt) instead of the built-in one; one whose instruments or delay lengths "
    "differ renders on the synthesizer's generic fast path, several times slower (seconds for the whole song)";

// Reads and checks the song file at `path` (a null path keeps the built-in song). Returns 0, or
// prints one line, "FILE:LINE: what is wrong", and returns 2.
int authored_song_read(const char* path, authored_song& song);

