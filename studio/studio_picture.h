// The show's picture in the studio: the show's passes at the picture's size, built from the
// author's shader, drawn from a uniform block and put letterboxed into the window's top area.
#pragma once
#include <string>
#include <string_view>

#include "tracks/uniform_block.h"

// Sets the passes up at width×height and builds `shader_text` for that size; false with one
// line naming `shader_path` when it does not build.
bool picture_setup(int width, int height, const std::string& shader_text, const std::string& shader_path,
                   std::string& error);
// Builds another shader text at the size set up; false (with one line naming `shader_name`, as
// visuals/shader_file.h words it) keeps the program in use.
bool picture_rebuild(const std::string& shader_text, std::string_view shader_name, int width, int height,
                     std::string& error);
// Draws the frame of `block` and blits it into the window's top `area_height` rows; the
// passes are run only when what the picture shows changed since the last call (the block, the
// sizes, the program built), otherwise the last picture is blitted again. True when they ran.
bool picture_draw(const uniform_block& block, int width, int height, int window_width, int window_height,
                  int area_height);
