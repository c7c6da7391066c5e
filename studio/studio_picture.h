// The show's picture in the studio: the show's passes at --size, built from the author's
// shader made to draw at any of the preview's scales (preview_scale.h), drawn from a uniform
// block at the scale chosen and put letterboxed into the window's top area, left of the
// instrument panel when it shows.
//
//   picture_setup(width, height, text, path, error);   once the window is open
//   picture_rebuild(text, name, error);                 a changed shader
//   picture_draw(block, scale, ...) each frame
#pragma once
#include <string>
#include <string_view>

#include "tracks/uniform_block.h"

// Sets the passes up at width×height and builds `shader_text` for them; false with one line
// naming `shader_path` when it does not build.
bool picture_setup(int width, int height, const std::string& shader_text, const std::string& shader_path,
                   std::string& error);
// Builds another shader text at the size set up; false (with one line naming `shader_name`, as
// visuals/shader_file.h words it) keeps the program in use.
bool picture_rebuild(const std::string& shader_text, std::string_view shader_name, std::string& error);
// Draws the frame of `block` at 1/scale of the size set up (at least 1×1) and blits it into the
// window's top-left `area_width` × `area_height` pixels. The passes run only when what the picture shows changed since
// the last call (the block, the scale, the program built), otherwise the last picture is blitted
// again. Returns the milliseconds the passes took until their picture was finished when they
// ran, else a negative number.
double picture_draw(const uniform_block& block, int scale, int window_height, int area_width, int area_height);
