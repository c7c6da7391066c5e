// The credit text's glyphs as monochrome bitmaps, generated at build time from DejaVu Sans with
// a 155-pixel character cell (glyphgen.cpp): one entry per byte of the text, in text order.
#pragma once
#include <cstdint>

#include "common/show_constants.h"

struct credit_glyph {
  int width;          // bitmap width in pixels
  int height;         // bitmap height in pixels (rows)
  float xorig;        // bitmap origin relative to the pen, as glBitmap takes it
  float yorig;
  float advance;      // pen advance in pixels
  int offset;         // first byte of the bitmap in credit_glyphs_bitmaps
};

// Rows bottom-up, each (width + 7) / 8 bytes, most significant bit leftmost: glBitmap's layout
// with an unpack alignment of 1.
extern const credit_glyph credit_glyphs[show::kCreditLength];
extern const std::uint8_t credit_glyphs_bitmaps[];
