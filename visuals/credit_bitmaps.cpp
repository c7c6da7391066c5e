// The credit glyphs scaled to a picture height, and their image rasterised as glBitmap does.
#include "visuals/credit_bitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/show_constants.h"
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
  const std::uint8_t* src = credit_glyphs_bitmaps + g.offset;
  for (int y = 0; y < height; ++y) {
    const int sy = int((y + 0.5) * g.height / height);
    for (int x = 0; x < width; ++x) {
      const int sx = int((x + 0.5) * g.width / width);
      if (bit_at(src, src_stride, sx, sy)) out[y * dst_stride + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
  }
}

}  // namespace

credit_bitmap credit_bitmap_at(int i, int height, std::vector<std::uint8_t>& scratch) {
  const credit_glyph& g = credit_glyphs[i];
  if (height == show::kHeight) return {g.width, g.height, g.xorig, g.yorig, g.advance, credit_glyphs_bitmaps + g.offset};
  const double scale = double(height) / show::kHeight;
  const int width = g.width ? std::max(1, int(std::lround(g.width * scale))) : 0;
  const int rows = g.height ? std::max(1, int(std::lround(g.height * scale))) : 0;
  resample(g, width, rows, scratch);
  return {width, rows, float(g.xorig * scale), float(g.yorig * scale), float(g.advance * scale), scratch.data()};
}

void credit_bitmaps_image(int width, int height, std::uint8_t* rgba) {
  std::memset(rgba, 0, std::size_t(width) * height * 4);
  // Raster position (-1, 0) in window coordinates; the pen moves by each glyph's advance. A
  // bitmap's lower left pixel lies at floor(pen - origin), with the small bias GL
  // implementations add so that a pen on a pixel edge stays on that pixel.
  float pen_x = 0.0f;
  const float pen_y = float(height) * 0.5f;
  constexpr float kBias = 0.0001f;
  std::vector<std::uint8_t> scratch;
  for (int i = 0; i < show::kCreditLength; ++i) {
    const credit_bitmap b = credit_bitmap_at(i, height, scratch);
    const int left = int(std::floor(pen_x + kBias - b.xorig));
    const int bottom = int(std::floor(pen_y + kBias - b.yorig));
    const int stride = (b.width + 7) / 8;
    for (int y = 0; y < b.rows; ++y) {
      const int py = bottom + y;
      if (py < 0 || py >= height) continue;
      for (int x = 0; x < b.width; ++x) {
        const int px = left + x;
        if (px < 0 || px >= width || !bit_at(b.bits, stride, x, y)) continue;
        std::memset(rgba + (std::size_t(py) * width + px) * 4, 0xFF, 4);
      }
    }
    pen_x += b.advance;
  }
}
