// Writing RGBA8 images as PNG files, all or nothing.
#pragma once

#include <cstdint>
#include <string>

// Writes width×height RGBA8 pixels (rows top-down) to `path` through a temporary file in the
// same folder that is renamed into place once complete. On failure returns false with `error`
// set, and neither `path` nor the temporary file is left behind.
bool write_png(const std::string& path, int width, int height, const std::uint8_t* rgba, std::string& error);
