// Fitting the picture into the window with its aspect kept.
#include "driver/letterbox.h"

#include <cstdint>

letterbox_rect letterbox(int picture_width, int picture_height, int window_width, int window_height) {
  // Compare the aspects exactly: the picture is as wide as the window when it is relatively wider.
  const std::int64_t wide = std::int64_t(picture_width) * window_height;
  const std::int64_t tall = std::int64_t(window_width) * picture_height;
  int width = window_width, height = window_height;
  if (wide >= tall)
    height = int((std::int64_t(window_width) * picture_height + picture_width / 2) / picture_width);
  else
    width = int((std::int64_t(window_height) * picture_width + picture_height / 2) / picture_height);
  const int x0 = (window_width - width) / 2;
  const int y0 = (window_height - height) / 2;
  return {x0, y0, x0 + width, y0 + height};
}
