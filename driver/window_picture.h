// Putting a picture into the window: the picture framebuffer's lower-left corner blitted into the
// window's default framebuffer, letterboxed with its aspect kept, and the window made opaque.
// The show presents this way, and so does the studio, which draws its display in between:
//
//   window_picture_blit(...);    the picture, on black bars
//   ... anything drawn over it
//   window_picture_opaque();     alpha 1 everywhere; then swap the window
#pragma once

// Reads from the bound read framebuffer; leaves the default framebuffer bound for drawing.
// `linear` filters when scaling; otherwise each picture pixel becomes a block.
void window_picture_blit(int picture_width, int picture_height, int window_width, int window_height, bool linear);

// The same into the window's top-left `area_width` × `area_height` pixels (the studio's picture
// above its grid and beside its instrument panel).
void window_picture_blit_top(int picture_width, int picture_height, int window_height, int area_width, int area_height,
                             bool linear);

// The picture's alpha is its blur amount, not a transparency: the window stays opaque.
void window_picture_opaque();
