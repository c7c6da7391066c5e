// Draws the credit text with glBitmap from the glyphs built into the executable, scaled to the
// picture height (credit_bitmaps.cpp).
#include "visuals/credit.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "visuals/credit_bitmaps.h"

void credit_draw(int height) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  std::vector<std::uint8_t> scratch;
  for (int i = 0; i < show::kCreditLength; ++i) {
    const credit_bitmap b = credit_bitmap_at(i, height, scratch);
    glBitmap(b.width, b.rows, b.xorig, b.yorig, b.advance, 0.0f, b.bits);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
