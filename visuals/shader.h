// The fragment shader of the show: one GLSL 4.30 text built into the executable, made ready to
// compile at a given resolution; the same for an author's copy of it.
#pragma once
#include <string>
#include <string_view>

// The source as built in, null-terminated, unchanged (not yet ready to compile).
extern const char* const shader;

// A shader text made ready to compile at width×height: the line "#pragma slot_names" replaced
// by the slots' #define lines (tracks/slot_names.h) and a #line that numbers the lines after them
// as in the text, and its one resolution constant set to that size.
std::string shader_source_from(std::string_view text, int width, int height);


// The built-in text made ready at width×height.
std::string shader_source_for(int width, int height);

// The first line of a driver's info log that reports an error (else its first line that is not
// blank), without surrounding blanks.
std::string shader_log_first_error(std::string_view log);

// The resolution constant as shader.glsl writes it; it occurs there exactly once.
inline constexpr std::string_view kShaderResolution = "vec2(1920, 1080)";
