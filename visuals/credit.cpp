// Draws the credit text with glBitmap from the glyphs built into the executable; at heights
// other than 1080 the glyphs are resampled to the scaled cell first.
#include "visuals/credit.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "visuals/credit_glyphs.h"

namespace {

bool bit_at(const std::uint8_t* rows, int stride, int x, int y) {
  return (rows[y * stride + x / 8] >> (7 - x % 8)) & 1;
}

// Nearest-neighbour resampling of one glyph bitmap to width × height pixels.
void resample(const credit_glyph& g, int width, int height, std::vector<std::uint8_t>& out) {
  const int src_stride = (g.width + 7) / 8;
  const int dst_stride = (width + 7) / 8;
  out.assign(std::size_t(dst_stride) * height, 0);
  const std::uint8_t* src = credit_bitmaps + g.offset;
  for (int y = 0; y < height; ++y) {
    const int sy = int((y + 0.5) * g.height / height);
    for (int x = 0; x < width; ++x) {
      const int sx = int((x + 0.5) * g.width / width);
      if (bit_at(src, src_stride, sx, sy)) out[y * dst_stride + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
  }
}

}  // namespace

void draw_credit(int height) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  if (height == show::kHeight) {
    for (const credit_glyph& g : credit_glyphs)
      glBitmap(g.width, g.height, g.xorig, g.yorig, g.advance, 0.0f, credit_bitmaps + g.offset);
  } else {
    const double scale = double(height) / show::kHeight;
    std::vector<std::uint8_t> scaled;
    for (const credit_glyph& g : credit_glyphs) {
      const int width = g.width ? std::max(1, int(std::lround(g.width * scale))) : 0;
      const int rows = g.height ? std::max(1, int(std::lround(g.height * scale))) : 0;
      resample(g, width, rows, scaled);
      glBitmap(width, rows, float(g.xorig * scale), float(g.yorig * scale),
               float(g.advance * scale), 0.0f, scaled.data());
    }
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
