// The credit text's glyph bitmaps at a picture height, and the image the text leaves in a
// cleared framebuffer: the credit texture. The show draws the bitmaps with GL (credit.cpp); a
// platform without bitmap drawing uploads credit_bitmaps_image instead.
#pragma once
#include <cstdint>
#include <vector>

// One glyph as glBitmap takes it: rows bottom-up, (width + 7) / 8 bytes each, most significant
// bit leftmost.
struct credit_bitmap {
  int width;
  int rows;
  float xorig;
  float yorig;
  float advance;
  const std::uint8_t* bits;
};

// Glyph i of the text for a picture `height` rows tall: the built-in bitmap at 1080 rows,
// otherwise resampled (nearest neighbour) to the cell scaled by height / 1080. A resampled
// bitmap lives in `scratch` until the next call with it.
credit_bitmap credit_bitmap_at(int i, int height, std::vector<std::uint8_t>& scratch);

// What drawing the text from raster position (-1, 0), in white, leaves in a width×height RGBA8
// framebuffer cleared to zero: 255 in all four channels where a glyph bit is set, zero
// elsewhere; rows bottom-up, width × height × 4 bytes.
void credit_bitmaps_image(int width, int height, std::uint8_t* rgba);
