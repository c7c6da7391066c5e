// Where a picture lands in a window of another size: scaled to fill it with its aspect kept,
// centred, the rest left as black bars. The show, the studio and the web page place their
// pictures with it.
#pragma once

struct letterbox_rect {
  int x0, y0, x1, y1;  // lower-left corner inclusive, upper-right exclusive, in pixels
};

// The largest rectangle of the picture's aspect that fits a window_width × window_height
// window, centred in it.
letterbox_rect letterbox(int picture_width, int picture_height, int window_width, int window_height);
