// Writing RGBA8 images as PNG files, through the output-file rules (all or nothing).
#pragma once

#include <cstdint>
#include <string>

// Writes width×height RGBA8 pixels (rows top-down) to `path` as output_file.h describes. On
// failure returns false with `error` set to one line with the reason, and leaves nothing behind.
bool write_png(const std::string& path, int width, int height, const std::uint8_t* rgba, std::string& error);
