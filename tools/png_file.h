// Writing RGBA8 images as PNG files (opaque RGB, or RGBA where the alpha means something),
// through the output-file rules (all or nothing).
#pragma once

#include <cstdint>
#include <string>

// What the PNG keeps of the pixels' alpha. A presented frame is opaque, as the viewer sees it
// (its alpha is the blur amount, not coverage): `opaque` writes RGB only. `kept` writes RGBA.
enum class png_alpha { opaque, kept };

// Writes width×height RGBA8 pixels (rows top-down) to `path` as output_file.h describes. On
// failure returns false with `error` set to one line with the reason, and leaves nothing behind.
bool png_write(const std::string& path, int width, int height, const std::uint8_t* rgba, png_alpha alpha,
               std::string& error);
