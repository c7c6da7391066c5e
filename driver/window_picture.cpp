// Putting a picture into the window, letterboxed and opaque.
#define GL_GLEXT_PROTOTYPES 1
#include "driver/window_picture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "driver/letterbox.h"

void window_picture_blit(int picture_width, int picture_height, int window_width, int window_height, bool linear) {
  // The area is the whole window here, so window_height − area_height is 0 and the picture is
  // letterboxed into the full window.
  window_picture_blit_top(picture_width, picture_height, window_height, window_width, window_height, linear);
}

void window_picture_blit_top(int picture_width, int picture_height, int window_height, int area_width, int area_height,
                             bool linear) {
  letterbox_rect to = letterbox(picture_width, picture_height, area_width, area_height);
  // letterbox works in the area's own coordinates; a 1000-pixel-high window with a 700-pixel area
  // shifts both edges up by 300, which places the area at the window's top.
  to.y0 += window_height - area_height;  // GL's rows count from the bottom
  to.y1 += window_height - area_height;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlitFramebuffer(0, 0, picture_width, picture_height, to.x0, to.y0, to.x1, to.y1, GL_COLOR_BUFFER_BIT,
                    linear ? GL_LINEAR : GL_NEAREST);
}

void window_picture_opaque() {
  // Only alpha is cleared, to the clear colour's alpha, which window_picture_blit_top left at 1;
  // the colours drawn stay.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
