// The studio's window title, which tests read: "studio: row R playing" or "studio: row R paused"
// with R to two decimals, then " loop A-B" while a loop is set, " modified" while there are
// unsaved edits, " song N" once a saved song plays (the song the studio opened with is 1,
// each good save the next number), " rendering" while a saved song renders, and " error: TEXT"
// while a file has an error; with --title-counts, last, " pictures N first R heard S": the
// pictures computed so far, the row of the first frame presented (-1.00 before it) and the song
// heard (as ` song N` counts them, 0 before the first is handed over).
#pragma once
#include <string>

struct studio_title_state {
  float row = 0;
  bool playing = false;
  bool looping = false;
  float loop_start = 0, loop_end = 0;
  bool modified = false;
  int song = 0;            // the song played
  bool rendering = false;  // a saved song renders
  std::string error;  // empty: no file has an error
  int pictures = -1;  // -1: not counted
  float first_row = -1;
};

std::string studio_title(const studio_title_state& state);
