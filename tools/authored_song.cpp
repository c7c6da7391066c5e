// Reading an author's song file for introtool's commands.
#include "tools/authored_song.h"

#include <string>

#include "cli/cli_report.h"

int read_authored_song(const char* path, authored_song& song) {
  if (!path) return 0;
  std::string error;
  song.file.emplace();
  if (song_text::read_song_file(path, *song.file, error)) return 0;
  song.file.reset();
  return cli_input_error(error);
}
