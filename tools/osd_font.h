// The studio's on-screen display font: the printable ASCII characters in fixed cells of 8-bit
// coverage, rows top-down, rendered from DejaVu Sans Mono at build time (osdfontgen).
#pragma once
#include <cstdint>

inline constexpr int kOsdFirstChar = 32;  // ' '
inline constexpr int kOsdGlyphs = 95;     // ' ' to '~'
inline constexpr int kOsdCellWidth = 8;
inline constexpr int kOsdCellHeight = 15;

extern const std::uint8_t osd_font[kOsdGlyphs][kOsdCellHeight][kOsdCellWidth];
