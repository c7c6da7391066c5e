// Drives the show's shader through the GL passes at a small size for the tests: set-up at a
// chosen size, the scene pass and the depth-of-field pass with chosen uniform blocks, and
// reading back the pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/show_constants.h"
#include "tracks/slot_names.h"
#include "tracks/uniform_block.h"

// An RGBA8 picture as GL reads it: rows bottom-up.
struct picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

// A block that gives a lit, coloured landscape of the henge and kaleidoscope patterns, with no
// scanline jitter; tests change the slots they are about.
uniform_block landscape_block();

// Opens the offscreen context (once) and sets the passes up at width×height. Returns the credit
// image, as set-up leaves it in the framebuffer.
picture setup_passes(int width, int height);
// The same with a fragment shader source of the test's own (null-terminated GLSL).
picture setup_passes_source(int width, int height, const char* source);
// The scene pass drawn with `block` as given.
picture draw_scene(const uniform_block& block);
// The scene pass drawn with `block` into a 32-bit float RGBA target of the same size, where
// nothing is clamped or quantised: four floats per pixel, rows bottom-up.
std::vector<float> draw_scene_float(const uniform_block& block);
// The depth-of-field pass over what the framebuffer holds now, with `block` as the scene pass
// saw it.
picture draw_depth_of_field(const uniform_block& block);
// Fills the framebuffer with one colour (0..1 per channel), or one rectangle of it.
void fill(float r, float g, float b, float a);
void fill_rect(int x, int y, int width, int height, float r, float g, float b, float a);
