// Reading an author's song file for introtool's commands.
#include "tools/authored_song.h"

#include <string>

#include "cli/cli_report.h"
#include "synth/render_check.h"
#include "synth/soundbuf.h"

// A null path returns 0 at once, leaving the built-in song.
int authored_song_read(const char* path, authored_song& song) {
  if (!path) return 0;
  std::string error;
  // The file is made empty before reading and reset on failure, so song() never views a half-read
  // file.
  song.file.emplace();
  song.path = path;
  if (song_text::read_song_file(path, *song.file, error)) return 0;
  song.file.reset();
  return cli_input_error(error);
}

int authored_song_check_render(const authored_song& song, const char* clipped) {
  // Only a song file supplies instrument names; the built-in song gets an empty span.
  const std::span<const std::string> names =
      song.file ? std::span<const std::string>(song.file->instrument_names) : std::span<const std::string>();
  const vx::render_verdict v =
      vx::check_render(song.song(), std::span<const float>(soundbuf, std::size_t(show::kSongFrames) * show::kChannels), names);
  const std::string prefix = song.file ? song.path + ": " : "";
  if (!v.error.empty()) return cli_failure(prefix + v.error);
  // A warning is printed but still returns 0.
  if (!v.warning.empty()) cli_warning(prefix + v.warning + "; " + clipped);
  return 0;
}
