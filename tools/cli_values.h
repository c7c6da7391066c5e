// Parsing of option values on introtool's command lines: whole texts only, nothing left over.
#pragma once

#include <string>

// The largest width or height accepted by --size.
inline constexpr int kMaxSide = 8192;

// "WxH" with each side 1 to kMaxSide, digits only.
bool parse_size(const std::string& text, int& width, int& height);
// A whole number from lo to hi, digits only.
bool parse_int(const std::string& text, int lo, int hi, int& out);
// A finite decimal number.
bool parse_double(const std::string& text, double& out);
