// introtool studio's options, as read from its command line.
#pragma once
#include <string>

#include "cli/cli_command.h"

// introtool studio, one of introtool's commands (tools/commands.h lists them).
extern const cli_command kStudioCommand;

struct studio_options {
  std::string keys_path, shader_path, song_path;
  int width = 480, height = 270;  // the picture, --size
  float row = 0;                  // --row
  bool paused = false;
  bool has_loop = false;
  bool title_counts = false;      // --title-counts
  float loop_start = 0, loop_end = 0;
};

// Runs the studio on options read from its command line (kStudioCommand);
// returns the exit code.
int studio_run(const studio_options& options);
