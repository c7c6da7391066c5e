// The studio's on-screen display: row, time, frame rate, the 28 track values by name, the sync
// record and the last reload message, drawn over the window's top left corner.
#pragma once
#include <string>
#include <vector>

#include "tracks/uniform_block.h"

struct studio_osd_lines {
  float row = 0, seconds = 0, fps = 0;
  uniform_block block{};
  std::string message;
};

// The display's text, one string per line.
std::vector<std::string> studio_osd_text(const studio_osd_lines& lines);

// Draws the text with the built-in font into the window's default framebuffer (bound for
// drawing), blended over a dark band. Leaves no program in use.
void studio_osd_draw(const studio_osd_lines& lines, int window_width, int window_height);
