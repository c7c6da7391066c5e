// introtool studio's command line: its options, their checks and its --help.
#pragma once
#include <optional>
#include <string>

struct studio_options {
  std::string keys_path, shader_path, song_path;
  int width = 480, height = 270;  // the picture, --size
  float row = 0;                  // --row
  bool paused = false;
  bool has_loop = false;
  float loop_start = 0, loop_end = 0;
};

// Reads the command line after "studio". Empty when the studio is to run; otherwise the exit
// code to leave with (0 after --help, 2 after a one-line refusal).
std::optional<int> studio_options_read(int argc, char** argv, studio_options& options);
