// An independent CPU evaluation of the scene pass in single precision, written from the
// formulas of the height field, the march and the shading, for checking the GPU's pixels.
#pragma once

#include <cstdint>

namespace scene_model {

// The credit image as the GPU sees it: RGBA8, rows bottom-up; read with linear filtering and
// clamp-to-edge like the credit sampler.
struct credit_image {
  const std::uint8_t* rgba;
  int width;
  int height;
};

struct pixel {
  float r, g, b;  // the colour before dithering and before the 8-bit store
  float m;        // the marched distance
};

// The scene pass for the pixel whose centre is (x, y) in window coordinates of a
// width×height picture, with the 33-slot uniform block. Ignores the scanline jitter (slot 30
// must be 0) and the dithering.
pixel scene_pixel(const float* slot, const credit_image& credit, float x, float y, int width, int height);

}  // namespace scene_model
