// The credit text that start-up draws once into the framebuffer; the scene pass cuts it into
// the deepest zoom layer by sampling the credit texture.
#pragma once
#include "common/show_constants.h"

// The 18 bytes of the text; always used with show::kCreditLength, the terminator is not part of it.
inline constexpr char kCreditText[] = " morvetka & dulvar";
static_assert(sizeof(kCreditText) == show::kCreditLength + 1);

// Draws the text in white bitmaps from the current raster position, with the character cell
// scaled from 155 pixels by height / 1080. Needs a current GL compatibility context.
void credit_draw(int height);
