// Option values on introtool's command lines, read by one strict decimal parser: the whole text
// and nothing else, in plain decimal notation. No spaces, no '+', no hexadecimal, and no NaN or
// infinity, since no value on these command lines has a meaning there: a row, a play position,
// a time, a size, a frame rate and a uniform slot of the show are all finite.
#pragma once

#include <string_view>

// The largest width or height accepted by --size.
inline constexpr int kMaxSide = 8192;

// What a number must be: whole numbers are digits only ("-" allowed before them); others may
// also have a fraction and an exponent ("-12.5e-3"). The value lies in [lo, hi].
struct cli_number_rule {
  double lo;
  double hi;
  bool whole;
};

// Reads `text` as a number under `rule`, rounded once to the type of `out`. A decimal too small
// for that type reads as 0 (or its nearest subnormal); one too large for it is out of range.
bool cli_parse_number(std::string_view text, const cli_number_rule& rule, double& out);
bool cli_parse_number(std::string_view text, const cli_number_rule& rule, float& out);
// A whole number in [lo, hi].
bool cli_parse_int(std::string_view text, int lo, int hi, int& out);
// "WxH" with each side a whole number from 1 to kMaxSide.
bool cli_parse_size(std::string_view text, int& width, int& height);
// Exactly `count` numbers under `rule`, separated by commas.
bool cli_parse_number_list(std::string_view text, const cli_number_rule& rule, int count, float* out);
